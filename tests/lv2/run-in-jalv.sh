#!/usr/bin/env bash
# Zintra.lv2 in jalv, a real LV2 host (console, lilv, JACK), on a JACK server of its own: the dummy
# driver at 48 kHz in blocks of 256 (jalv offers LV2's bounded block length), under a server name
# no other test or user shares. A click from jack_metro goes in, the plug-in's output is recorded;
# two parameters are given on jalv's command line, which jalv sends as patch:Set messages. Passes
# when jalv instantiates the plug-in, makes its four audio ports, sends the two messages, puts
# sound out and exits with status 0 and no error; the server and every client are stopped at the
# end, whatever happens, and nothing waits longer than its timeout.
# Usage: run-in-jalv.sh BUNDLE_FOLDER PLUGIN_URI
set -euo pipefail
bundle=$(cd "$1" && pwd) uri=$2
# shellcheck source=dummy-jack-server.sh
. "$(dirname "$0")/dummy-jack-server.sh" zintra-lv2-test "$@"

jack_metro --name click --bpm 600 --frequency 440 --amplitude 0.5 --duration 50 >"$work/metro.log" 2>&1 &
pids+=($!)

# jalv reads commands from its standard input and quits at its end: a pipe held open here until
# the output is recorded.
mkfifo "$work/commands"
timeout 60 jalv -d -x -n zintra -c zintra_dryWetKnob=1 -c zintra_saturationKnob=40 "$uri" \
  <"$work/commands" >"$work/jalv.out" 2>"$work/jalv.err" &
jalv=$!
pids+=($jalv)
exec 3>"$work/commands"

for _ in $(seq 150); do
  [ "$(jack_lsp 2>/dev/null | grep -c '^zintra:audio_')" = 4 ] && break
  sleep 0.1
done
jack_lsp 2>/dev/null | grep '^zintra:' || true
[ "$(jack_lsp 2>/dev/null | grep -c '^zintra:audio_')" = 4 ] || fail "jalv made no four audio ports"
jack_connect click:600_bpm zintra:audio_in_1 && jack_connect click:600_bpm zintra:audio_in_2 || fail "cannot connect the click"
timeout 10 jack_rec -f "$work/out.wav" -d 1 zintra:audio_out_1 zintra:audio_out_2 >/dev/null 2>&1 || fail "nothing recorded"
exec 3>&-

if timeout 20 tail --pid="$jalv" -f /dev/null && wait "$jalv"; then status=0; else status=$?; fi
grep -v "Destructor" "$work/jalv.out" | sed -n '1,/^$/p'
[ "$status" = 0 ] || fail "jalv exited with status $status"
grep -q "^Block length: 256 frames" "$work/jalv.out" || fail "jalv ran no blocks of 256"
for parameter in dryWetKnob saturationKnob; do
  grep -q "patch:property <$uri:$parameter>" "$work/jalv.out" || fail "jalv sent no patch:Set for $parameter"
done
if grep -iE "error|warning|fail" "$work/jalv.err"; then fail "jalv reported the above"; fi
peak=$(sox "$work/out.wav" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')
echo "peak of the recorded output: ${peak:-none}"
awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.01) }' || fail "the output is silent"

[ "$failed" = 0 ] && echo "run-in-jalv: jalv ran the plug-in on JACK ($server), set its parameters and exited cleanly"
exit "$failed"
