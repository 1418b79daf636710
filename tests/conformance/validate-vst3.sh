#!/usr/bin/env bash
# Runs the VST3 SDK's plug-in validator on a bundle and decides pass or fail from its report.
# Usage: validate-vst3.sh BUNDLE.vst3 [-e]      (-e: the validator's extensive mode)
#
# The validator's exit status alone says too little: it is 0 when a suite name matches nothing,
# and a test whose setup fails counts as neither passed nor failed. So this reads the report and
# passes only when at least one test passed, no test failed to set up or tear down, and the one
# failed test is the accepted one below. A crash (exit 128+N) or an unloadable module fails.
#
# Accepted failure: "Programlist 000->Program 000: has no name". The plug-in has a single
# program whose name is empty on purpose; hosts and stored projects may rely on that name.
#
# Builds the validator first if it is not cached yet (see fetch-vst3-validator.sh).
set -uo pipefail

ACCEPTED_TEST="Scan Programs"
ACCEPTED_ERROR="ERROR: Programlist 000->Program 000: has no name!!!"

scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
usage() { echo "usage: $0 BUNDLE.vst3 [-e]" >&2; exit 2; }

bundle=""
options=()
mode=normal
for arg in "$@"; do
  case $arg in
    -e) options=(-e); mode=extensive ;;
    -*) usage ;;
    *) [ -z "$bundle" ] || usage; bundle=$arg ;;
  esac
done
[ -n "$bundle" ] || usage
say() { echo "validate-vst3 ($mode): $*"; }
fail() { say "FAIL: $*"; exit 1; }

[ -d "$bundle" ] || fail "no bundle at $bundle"
# The validator names the module after the path's last component, so "x/.." must become the bundle's own name.
bundle=$(cd "$bundle" && pwd -P)
validator=$("$scripts/fetch-vst3-validator.sh") || fail "could not build the validator"

report=$(mktemp)
trap 'rm -f "$report"' EXIT
# A sanitized bundle needs the sanitizer's runtime preloaded into the validator (ZINTRA_VALIDATOR_PRELOAD).
env ${ZINTRA_VALIDATOR_PRELOAD:+LD_PRELOAD="$ZINTRA_VALIDATOR_PRELOAD"} "$validator" "${options[@]}" "$bundle" >"$report" 2>&1
status=$?

# On any failure the whole report goes to the output first, so the verdict is the last line.
reject() { cat "$report"; echo; fail "$*"; }

grep -q '^Invalid Module!' "$report" && reject "the validator cannot load the module"
[ "$status" -gt 128 ] && [ "$status" -ne 255 ] &&
  reject "the validator crashed (exit $status, signal $((status - 128)))"

result=$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed$' "$report" | tail -n 1)
[ -n "$result" ] || reject "no \"Result:\" line in the report (exit $status)"
read -r _ passed _ _ failed _ _ <<<"$result"

setup_failures=$(grep -c '^Failed to setup test!' "$report")
teardown_failures=$(grep -c '^Failed to teardown test!' "$report")

# Each failed test as "name<TAB>its error lines joined by <TAB>".
failed_tests=$(awk '
  /^\[Succeeded\]$/        { name = ""; next }
  /^\[XXXXXXX Failed\]$/   { print name errors; name = ""; next }
  /^\[.*\]$/               { name = substr($0, 2, length($0) - 2); errors = ""; next }
  /^ERROR: /               { errors = errors "\t" $0 }
' "$report")
describe() { sed 's/^/[/; s/\t/] /; s/\t/ | /g' <<<"$1" | paste -sd ';' | sed 's/;/; /g'; }
failed_blocks=$(grep -c '^\[XXXXXXX Failed\]$' "$report")

say "$passed tests passed, $failed tests failed, $setup_failures failed to set up, $teardown_failures failed to tear down"

[ "$passed" -gt 0 ] || reject "no test passed"
[ "$setup_failures" -eq 0 ] || reject "$setup_failures test(s) failed to set up"
[ "$teardown_failures" -eq 0 ] || reject "$teardown_failures test(s) failed to tear down"
# A failure outside any test (such as a plug-in compatibility check) has no "Failed" block of its own.
[ "$failed" -eq "$failed_blocks" ] || reject "$failed failures counted but $failed_blocks failed tests reported"

case $failed in
  0) [ "$status" -eq 0 ] || reject "no test failed, yet the validator exited with $status" ;;
  1) [ "$failed_tests" = "$ACCEPTED_TEST"$'\t'"$ACCEPTED_ERROR" ] ||
       reject "unexpected failure: $(describe "$failed_tests")"
     [ "$status" -eq 255 ] || reject "one test failed, yet the validator exited with $status"
     say "accepted failure: [$ACCEPTED_TEST] ${ACCEPTED_ERROR#ERROR: }"
     say "(the plug-in's single program is unnamed on purpose; hosts and stored projects may rely on its empty name)" ;;
  *) reject "unexpected failures: $(describe "$failed_tests")" ;;
esac
say "PASS"
