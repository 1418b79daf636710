# Sourced by sanitize.sh and fuzz.sh: the one configuration of the clang sanitizer builds, so the
# two scripts share a build directory and its cache. Expects $root (the checkout).
#
#   configure_sanitized DIR address|thread

# Cached objects are found again from another checkout of the tree (paths taken relative to it).
sanitized_launcher=()
if command -v ccache >/dev/null; then
  sanitized_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi

# Every build on this machine takes turns on one lock; configuring compiles JUCE's juceaide, so it does too.
build_lock=/tmp/zintra-build.lock

configure_sanitized() {
  local dir=$1 sanitizer=$2
  flock "$build_lock" cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${sanitized_launcher[@]}" \
    -DZINTRA_SANITIZE="$sanitizer" -DZINTRA_BUILD_BENCHMARKS=OFF
}
