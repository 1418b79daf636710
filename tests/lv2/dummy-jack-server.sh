# Sourced by the jalv tests, with $bundle set: a scratch folder ($work), a JACK server of the
# test's own under a name no other test or user shares (dummy driver, 48 kHz, blocks of 256), LV2
# hosts pointed at the bundle, and a cleanup that stops every process in $pids and removes $work
# however the test ends. fail() records a failure and goes on; the test ends with $failed.
# Usage: . dummy-jack-server.sh NAME "$@"   (the test's own arguments after the name)
#
# JACK keeps a registry of servers in /dev/shm, with room for a few, and a server that is killed
# keeps its place there. Where the test may (as root), it runs in a mount namespace of its own with
# a private /dev/shm, so its server and clients leave nothing in the system's.
if [ -z "${ZINTRA_PRIVATE_SHM:-}" ] && [ "$(id -u)" = 0 ] && command -v unshare >/dev/null; then
  export ZINTRA_PRIVATE_SHM=1
  shift
  exec unshare --mount bash -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec bash "$0" "$@"' "$0" "$@"
fi
work=$(mktemp -d)
server=$1-$$
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do timeout 10 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
LV2_PATH=$(dirname "$bundle"):/usr/lib/lv2
export LV2_PATH

jackd --no-realtime --name "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
timeout 15 jack_wait --server "$server" --wait --timeout 10 >/dev/null 2>&1 ||
  { cat "$work/jackd.log" >&2; echo "FAILED: the JACK server did not start" >&2; exit 1; }
