#!/usr/bin/env bash
# Runs a command on an X display of its own: a fresh Xvfb, so that the pointer it moves and the
# windows it opens meet no other test. With --window-manager twm, twm manages that display first.
# Usage: on-own-display.sh [--window-manager twm] COMMAND [ARGS...]
set -euo pipefail

window_manager=""
if [ "${1:-}" = "--window-manager" ]; then window_manager=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [--window-manager twm] COMMAND [ARGS...]" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the descriptor it is given.
mkfifo "$work/display"
# -noreset: like a desktop, which other clients keep alive, the server keeps its state when this
# program's last connection closes.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
read -r number <"$work/display" || { cat "$work/xvfb.log" >&2; exit 2; }
export DISPLAY=:$number

case $window_manager in
  "") ;;
  twm)
    # Places new windows by itself (no click asked for) where they ask to be. Its fonts are the
    # server's built-in "fixed": twm's default, "variable", would need a font package.
    cat >"$work/twmrc" <<'RC'
RandomPlacement
UsePPosition "on"
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
RC
    twm -display "$DISPLAY" -f "$work/twmrc" >"$work/wm.log" 2>&1 &
    pids+=($!)
    sleep 1
    kill -0 "${pids[-1]}" 2>/dev/null || { cat "$work/wm.log" >&2; exit 2; }
    ;;
  *) echo "$0: unknown window manager $window_manager" >&2; exit 2 ;;
esac

"$@"
