#!/usr/bin/env bash
# Sets everything up, then builds and runs the whole test suite in two configurations: the default
# one (the system's GCC and libstdc++) and clang 16 with libc++, the standard library of Apple's
# toolchain, so that nothing that only libstdc++ has gets in. Then builds the kernels and the effect
# units with their tests for arm64 and runs them under emulation, and ends by fuzzing the two parsers
# of outside bytes (the state parser and the renderer's audio-file reading) for about two minutes in
# all. Exit status 0 means all passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=lib/build-settings.sh
. "$root/scripts/lib/build-settings.sh"

"$root/scripts/setup.sh"
# shellcheck source=lib/virtual-display.sh
. "$root/scripts/lib/virtual-display.sh"

for preset in default clang-libcxx; do
  echo "test: the $preset configuration" >&2
  "$root/scripts/build.sh" "$preset"
  # GUI tests need an X display; run the suite inside a private virtual one.
  on_virtual_display ctest --preset "$preset" -j "$jobs"
done

# The arm64 build of the kernels and units, its tests run under qemu-aarch64: the same bits as here.
echo "test: the kernels and effect units on arm64, emulated" >&2
"$root/scripts/test-arm64.sh"

# A bounded fuzzing run of both fuzz targets (about two minutes in all; their clang ASan+UBSan build
# lives beside the others in build-asan).
"$root/scripts/fuzz.sh"
