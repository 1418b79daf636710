# Sourced by the build scripts, with $root set to the checkout: what every build here shares.
#   launcher  CMake arguments that compile through ccache, when it is there
#   locked    the prefix that makes a command take its turn on the machine-wide build lock
#   jobs      how many compiles and tests run at once: ZINTRA_JOBS, or one per core
# Every build on this machine takes turns on one lock, so compiles never compete for the cores;
# configuring compiles JUCE's juceaide, so it does too.

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout are hashed relative to it, so every clone shares the cache.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi

locked=()
command -v flock >/dev/null && locked=(flock /tmp/zintra-build.lock)

jobs=${ZINTRA_JOBS:-$(nproc 2>/dev/null || sysctl -n hw.ncpu)}
