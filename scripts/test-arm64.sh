#!/usr/bin/env bash
# Builds the exact kernels and the effect units with their tests for arm64 (Debian's
# aarch64-linux-gnu cross compiler) into ./build-arm64, and runs the tests under qemu-aarch64: every
# kernel path there (scalar, NEON) must give the bits it gives on x86-64. The exhaustive proofs run
# sampled (every 4099th input); the full ones are left out, as under emulation they would take days.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# shellcheck source=lib/build-settings.sh
. "$root/scripts/lib/build-settings.sh"
"${locked[@]}" cmake -S tests/arm64 -B build-arm64 -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/Aarch64LinuxToolchain.cmake" "${launcher[@]}" >&2
"${locked[@]}" cmake --build build-arm64 -j "$jobs" >&2
ctest --test-dir build-arm64 --output-on-failure -LE exhaustive -j "$jobs"
