#!/usr/bin/env bash
# Runs the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# concurrency test under ThreadSanitizer. Both builds use clang and live beside the normal one.
# Exit status 0 means both passed with no sanitizer report.
#
#   scripts/sanitize.sh            both
#   scripts/sanitize.sh address    only the ASan+UBSan suite (it also builds the two fuzz targets)
#   scripts/sanitize.sh thread     only the TSan concurrency test
#
# The builds are the asan and tsan presets (build-asan, build-tsan); the sanitizers' run-time options
# are in lib/sanitizer-options.env.
# Environment: ZINTRA_JOBS (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=lib/build-settings.sh
. "$root/scripts/lib/build-settings.sh"
which=${1:-both}

case "$which" in
  both|address|thread) ;;
  *) echo "usage: $0 [address|thread]" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh"

timed() {
  local label=$1; shift
  local start=$SECONDS
  "$@"
  echo "sanitize: $label took $((SECONDS - start)) s" >&2
}

# The sanitizers' run-time options (any report ends the program with an error), and the virtual X
# display the GUI tests run on.
set -a
# shellcheck source=lib/sanitizer-options.env
. "$root/scripts/lib/sanitizer-options.env"
set +a
# shellcheck source=lib/virtual-display.sh
. "$root/scripts/lib/virtual-display.sh"

if [ "$which" != thread ]; then
  timed "ASan+UBSan build" "$root/scripts/build.sh" asan
  timed "ASan+UBSan tests" on_virtual_display ctest --preset asan -j "$jobs"
fi

if [ "$which" != address ]; then
  timed "TSan build" "$root/scripts/build.sh" tsan --target zintra_concurrency_tests
  timed "TSan concurrency test" on_virtual_display ctest --preset tsan -R '^Concurrency\.'
fi
