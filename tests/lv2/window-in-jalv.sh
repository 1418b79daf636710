#!/usr/bin/env bash
# The plug-in's own window in jalv.gtk3, a real LV2 host with no JUCE in it (Gtk 3, suil embeds the
# X11 UI), on the X display it is given (run it through tests/real-window/on-own-display.sh) and a
# JACK server of its own (dummy driver, blocks of 256). The host sets detune to its maximum on its
# command line, as a patch:Set message: the window opens inside jalv's, at the editor's size, with
# the red thumb at the right end of the pad. Then jalv is asked to quit (SIGINT, as Ctrl+C) and
# must exit with status 0 and no X or Gtk error; the server and every client are stopped at the
# end, whatever happens, and nothing waits longer than its timeout.
# Usage: window-in-jalv.sh BUNDLE_FOLDER PLUGIN_URI
set -euo pipefail
bundle=$(cd "$1" && pwd) uri=$2
[ -n "${DISPLAY:-}" ] || { echo "window-in-jalv: no X display" >&2; exit 2; }
# shellcheck source=dummy-jack-server.sh
. "$(dirname "$0")/dummy-jack-server.sh" zintra-lv2-window "$@"

timeout 60 jalv.gtk3 -n zintra -c zintra_detuneKnob=1 "$uri" >"$work/jalv.out" 2>"$work/jalv.err" &
jalv=$!
pids+=($jalv)

# The plug-in's window: the innermost 400 x 300 window inside the top-level window jalv names
# after the plug-in, made by another X client than jalv (the plug-in's own connection).
embedded="" toplevel=""
for _ in $(seq 300); do
  read -r toplevel embedded < <(xwininfo -root -tree 2>/dev/null | awk '
    /"Zintra": \("jalv.gtk3"/ { top = $1; inside = 1; next }
    inside && /^     0x/ { inside = 0 }
    inside && /\(has no name\): \(\)  400x300\+/ { last = $1 }
    END { print top, last }') || true
  [ -n "$embedded" ] && [ $((embedded >> 21)) != $((toplevel >> 21)) ] && break
  embedded=""
  sleep 0.1
done
xwininfo -root -tree | sed -n '/"Zintra"/,$p' | head -8
[ -n "$embedded" ] && echo "the plug-in's window $embedded is inside jalv's $toplevel" ||
  fail "no 400 x 300 window of the plug-in's inside jalv's window"
grep -q "^UI: *$uri:UI" "$work/jalv.err" "$work/jalv.out" 2>/dev/null || fail "jalv did not load the plug-in's own UI"

# Where the red thumb is drawn, once the window has settled: its left edge in the pad (a 350 x 250
# pad at 25, 25 in the window, thumbs 40 across), found by its exact colour on the screen.
if [ -n "$embedded" ]; then
  origin=$(xwininfo -id "$embedded" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
  left=""
  for _ in $(seq 20); do
    sleep 0.25
    left=$(/usr/bin/python3 - "$DISPLAY" $origin <<'PY'
import sys
from PIL import ImageGrab
display, x0, y0 = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
image = ImageGrab.grab(xdisplay=display).crop((x0, y0, x0 + 400, y0 + 300)).convert("RGB")
columns = [x for x in range(400) for y in range(300) if image.getpixel((x, y)) == (0xff, 0x96, 0x96)]
print(min(columns) - (40 - (max(columns) - min(columns) + 1)) // 2 - 25 if columns else "none")
PY
)
    [ "$left" = 310 ] && break
  done
  echo "the red thumb's left edge in the pad: $left (detune 1: 310)"
  [ "$left" != none ] && [ "$left" -ge 308 ] && [ "$left" -le 312 ] || fail "the red thumb is not where the host put detune"
fi

kill -INT "$jalv" 2>/dev/null || true
if timeout 15 tail --pid="$jalv" -f /dev/null; then
  if wait "$jalv"; then status=0; else status=$?; fi
  [ "$status" = 0 ] || fail "jalv.gtk3 exited with status $status"
else
  fail "jalv.gtk3 did not quit"
fi
grep -v "Destructor" "$work/jalv.out" | head -8
if grep -iE "error|critical|warning" "$work/jalv.err"; then fail "jalv.gtk3 reported the above"; fi
[ -z "$(xwininfo -root -tree | grep -F '"Zintra"')" ] || fail "the window is left on the display"

[ "$failed" = 0 ] && echo "window-in-jalv: the window opened in jalv.gtk3, showed the host's value and closed cleanly"
exit "$failed"
