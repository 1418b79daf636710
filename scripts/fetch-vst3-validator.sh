#!/usr/bin/env bash
# Builds the VST3 SDK's plug-in validator once and keeps the binary in a cache outside the
# repository. Prints the binary's path; when it is already cached, does nothing else.
#
# The sources come from fetch-vst3-sdk.sh (Debian's `vst3sdk`, pinned in lib/vst3sdk-release.sh).
#
# Environment:
#   ZINTRA_CACHE   cache root (default ~/.cache/zintra); the validator lives in vst3-validator/
#   ZINTRA_JOBS    compile jobs for the validator build (default 1)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
# shellcheck source=lib/vst3sdk-release.sh
. "$here/lib/vst3sdk-release.sh"
# shellcheck source=lib/cache.sh
. "$here/lib/cache.sh"
# Its build takes its turn on the machine-wide build lock, as every build here does.
# shellcheck source=lib/build-settings.sh
. "$here/lib/build-settings.sh"

say() { echo "fetch-vst3-validator: $*" >&2; }
die() { say "$*"; exit 2; }

dir=$cache/vst3-validator
bin=$dir/validator-$VST3SDK_UPSTREAM
if [ -x "$bin" ]; then echo "$bin"; exit 0; fi

mkdir -p "$dir"
exec 9>"$dir/.lock"
flock 9
if [ -x "$bin" ]; then echo "$bin"; exit 0; fi   # built by a concurrent run while this one waited

sdk=$("$here/fetch-vst3-sdk.sh") || die "cannot fetch the VST3 SDK's sources"
work=$dir/work
rm -rf "$work"
mkdir -p "$work"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
say "building the validator (log: $work/build.log)"
start=$SECONDS
{
  cmake -S "$sdk" -B "$work/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
    -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF -DSMTG_ADD_VST3_UTILITIES=OFF \
    -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF &&
  "${locked[@]}" cmake --build "$work/build" --target validator -j "${ZINTRA_JOBS:-1}"
} >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; die "build failed (log: $work/build.log)"; }

built=$(find "$work/build/bin" -type f -name validator -perm -u+x | head -n 1)
[ -n "$built" ] || die "the build made no validator binary (log: $work/build.log)"
cp "$built" "$bin.part"
mv "$bin.part" "$bin"
rm -rf "$work"
say "built the validator in $((SECONDS - start)) s"
echo "$bin"
