#!/usr/bin/env bash
# Sets everything up, builds, runs the whole test suite, then fuzzes the state parser for about two
# minutes. Exit status 0 means all passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZINTRA_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

# GUI tests need an X display; run the suite inside a private virtual one.
xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# A bounded fuzzing run of the state parser (about two minutes; its clang ASan+UBSan build lives
# beside this one in build-asan).
"$root/scripts/fuzz.sh"
