#!/usr/bin/env bash
# Configures and builds one of the configurations named in CMakePresets.json.
#
#   scripts/build.sh [PRESET] [--target NAME...]
#
# PRESET is default (Release with the system's compiler, into ./build), clang-libcxx, asan or tsan.
# Without --target everything the configuration has is built. ccache is used when it is there.
# Environment: ZINTRA_JOBS (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=default
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then preset=$1; shift; fi
jobs=${ZINTRA_JOBS:-$(nproc 2>/dev/null || sysctl -n hw.ncpu)}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout are hashed relative to it, so every clone shares the cache.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi

# Every build on this machine takes turns on one lock, so compiles never compete for the cores;
# configuring compiles JUCE's juceaide, so it does too.
locked=()
command -v flock >/dev/null && locked=(flock /tmp/zintra-build.lock)
cd "$root"
"${locked[@]}" cmake --preset "$preset" "${launcher[@]}" >&2
"${locked[@]}" cmake --build --preset "$preset" -j "$jobs" "$@" >&2
