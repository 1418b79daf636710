#!/usr/bin/env bash
# Peak resident memory of zintra-render over a long file: by default an hour of stereo 48 kHz
# 16-bit audio, rendered to 32-bit float. The renderer streams, so the figure should not grow with
# the file's length; the shorter run printed beside it shows that.
#
#   bench/render-memory.sh [MINUTES]     (default 60)
#
# Needs the default build (scripts/build.sh default --target zintra-render) and sox; the files go
# to a temporary folder and are removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
render=$root/build/tools/render/zintra-render
minutes=${1:-60}
[ -x "$render" ] || { echo "build zintra-render first: scripts/build.sh default --target zintra-render" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# peak COMMAND...: runs it and prints its peak resident memory in MB.
peak() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print("%.1f" % (resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))' "$@"
}

for length in 1 "$minutes"; do
  sox -n -r 48000 -c 2 -b 16 "$work/in.wav" synth "$((length * 60))" sine 220 sine 331 vol 0.5
  start=$SECONDS
  mb=$(peak "$render" "$work/in.wav" --saturation 12 --dry-wet 0.8 -o "$work/out.wav")
  echo "$length min stereo 48 kHz: peak resident $mb MB, $((SECONDS - start)) s, output $(($(stat -c %s "$work/out.wav") / 1048576)) MB"
  rm -f "$work/in.wav" "$work/out.wav"
done
