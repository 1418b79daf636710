#!/usr/bin/env bash
# Configures and builds everything (plug-in, tests, tools, benchmarks) into ./build.
# Environment: ZINTRA_BUILD_DIR (default: build), ZINTRA_JOBS (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZINTRA_BUILD_DIR:-$root/build}
jobs=${ZINTRA_JOBS:-$(nproc)}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout are hashed relative to it, so every clone shares the cache.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
cmake --build "$build" -j "$jobs"
