#!/usr/bin/env bash
# Fuzzes the two parsers of outside bytes with libFuzzer, one after the other, each starting from
# its seeds and from what earlier runs kept: the state parser (setStateInformation), and the
# renderer's audio-file reading (WAV, RF64, AIFF/AIFC, FLAC). Exit status 0 means no input crashed,
# hung (over 10 s), leaked, or broke the target's checks.
#
#   scripts/fuzz.sh               about two minutes, split evenly
#   scripts/fuzz.sh --seconds N   N seconds, split evenly
#   scripts/fuzz.sh --long        a million inputs each
#
# The targets are built in the ASan+UBSan build that scripts/sanitize.sh makes (the asan preset, in
# build-asan). What the fuzzer finds lands in build-asan/fuzz-runs/<target>/artifacts; reproduce it
# with build-asan/fuzz/<target> FILE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-asan

seconds=120
runs=()
case "${1:-}" in
  "") ;;
  --seconds) seconds=${2:?--seconds needs a number} ;;
  --long) runs=(-runs=1000000) ;;
  *) echo "usage: $0 [--seconds N | --long]" >&2; exit 2 ;;
esac
limit=(-max_total_time=$(( (seconds + 1) / 2 )))
[ ${#runs[@]} -eq 0 ] || limit=("${runs[@]}")

"$root/scripts/setup.sh"

"$root/scripts/build.sh" asan --target zintra_state_fuzzer zintra_audio_file_fuzzer

# The same sanitizer options as the suite's (scripts/sanitize.sh).
set -a
# shellcheck source=lib/sanitizer-options.env
. "$root/scripts/lib/sanitizer-options.env"
set +a

# fuzz TARGET SEEDS [OPTIONS...]: new inputs go to the first corpus directory; the seeds are only read.
fuzz() {
  local target=$1 seeds=$2; shift 2
  local work=$build/fuzz-runs/$target
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "fuzz: $target" >&2
  "$build/fuzz/$target" "${limit[@]}" "$@" -timeout=10 -rss_limit_mb=4096 -use_value_profile=1 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
}

fuzz zintra_state_fuzzer "$root/fuzz/corpus" -dict="$root/fuzz/state.dict" -max_len=4096
fuzz zintra_audio_file_fuzzer "$root/fuzz/audio-corpus" -dict="$root/fuzz/audio.dict" -max_len=65536
