#!/usr/bin/env bash
# Runs the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# concurrency test under ThreadSanitizer. Both builds use clang and live beside the normal one.
# Exit status 0 means both passed with no sanitizer report.
#
#   scripts/sanitize.sh            both
#   scripts/sanitize.sh address    only the ASan+UBSan suite (it also builds the fuzz target)
#   scripts/sanitize.sh thread     only the TSan concurrency test
#
# Environment: ZINTRA_ASAN_BUILD_DIR (default: build-asan), ZINTRA_TSAN_BUILD_DIR (default:
# build-tsan), ZINTRA_JOBS (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
asan_build=${ZINTRA_ASAN_BUILD_DIR:-$root/build-asan}
tsan_build=${ZINTRA_TSAN_BUILD_DIR:-$root/build-tsan}
jobs=${ZINTRA_JOBS:-$(nproc)}
which=${1:-both}

case "$which" in
  both|address|thread) ;;
  *) echo "usage: $0 [address|thread]" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh"

# shellcheck source=lib/sanitized-build.sh
. "$root/scripts/lib/sanitized-build.sh"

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
  timed "ASan+UBSan configure" configure_sanitized "$asan_build" address
  timed "ASan+UBSan build" flock "$build_lock" cmake --build "$asan_build" -j "$jobs"
  timed "ASan+UBSan tests" xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --test-dir "$asan_build" --output-on-failure -j "$jobs"
fi

if [ "$which" != address ]; then
  timed "TSan configure" configure_sanitized "$tsan_build" thread
  timed "TSan build" flock "$build_lock" cmake --build "$tsan_build" -j "$jobs" --target zintra_concurrency_tests
  timed "TSan concurrency test" xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --test-dir "$tsan_build" --output-on-failure -R '^Concurrency\.'
fi
