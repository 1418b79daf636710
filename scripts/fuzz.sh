#!/usr/bin/env bash
# Fuzzes the state parser (setStateInformation) with libFuzzer, starting from the seeds in
# fuzz/corpus and from what earlier runs kept. Exit status 0 means no input crashed, hung (over 10 s),
# leaked, or left a parameter non-finite or out of range.
#
#   scripts/fuzz.sh               about two minutes
#   scripts/fuzz.sh --seconds N   N seconds
#   scripts/fuzz.sh --long        until a million inputs have run
#
# The target is built in the ASan+UBSan build that scripts/sanitize.sh makes (the asan preset, in
# build-asan). What the fuzzer finds lands in build-asan/fuzz/artifacts; reproduce it with
# build-asan/fuzz/zintra_state_fuzzer FILE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-asan

limit=(-max_total_time=120)
case "${1:-}" in
  "") ;;
  --seconds) limit=(-max_total_time="${2:?--seconds needs a number}") ;;
  --long) limit=(-runs=1000000) ;;
  *) echo "usage: $0 [--seconds N | --long]" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh"

"$root/scripts/build.sh" asan --target zintra_state_fuzzer

work="$build/fuzz"
mkdir -p "$work/corpus" "$work/artifacts"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# New inputs go to the first corpus directory; the seeds are only read.
"$work/zintra_state_fuzzer" "${limit[@]}" \
  -dict="$root/fuzz/state.dict" -max_len=4096 -timeout=10 -rss_limit_mb=4096 -use_value_profile=1 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$root/fuzz/corpus"
