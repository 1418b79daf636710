#!/usr/bin/env bash
# Runs the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# concurrency test under ThreadSanitizer. Both builds use clang and live beside the normal one.
# Exit status 0 means both passed with no sanitizer report.
#
#   scripts/sanitize.sh            both
#   scripts/sanitize.sh address    only the ASan+UBSan suite (it also builds the fuzz target)
#   scripts/sanitize.sh thread     only the TSan concurrency test
#
# The builds are the asan and tsan presets (build-asan, build-tsan).
# Environment: ZINTRA_JOBS (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${ZINTRA_JOBS:-$(nproc)}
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

# Any report ends the program with an error; UBSan prints the stack of what it found.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

if [ "$which" != thread ]; then
  timed "ASan+UBSan build" "$root/scripts/build.sh" asan
  timed "ASan+UBSan tests" xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset asan -j "$jobs"
fi

if [ "$which" != address ]; then
  timed "TSan build" "$root/scripts/build.sh" tsan --target zintra_concurrency_tests
  timed "TSan concurrency test" xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset tsan -R '^Concurrency\.'
fi
