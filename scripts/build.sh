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
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
cmake --build "$build" -j "$jobs"
