#!/usr/bin/env bash
# The bundle's description, checked as LV2 tools read it:
#  - sord_validate with the LV2 schemas the system has (lv2-dev): lv2_validate feeds it every
#    vocabulary and schema file under /usr/lib/lv2 with the files given, and it checks the
#    description against their classes, domains and ranges. No error is allowed.
#  - lv2info (lilv) lists the plug-in with nothing on its error stream, by its name, its class, the
#    maker's name, e-mail and web address, and the UI.
# Usage: validate-lv2.sh BUNDLE_FOLDER PLUGIN_URI MAKER_EMAIL MAKER_WEBSITE
set -euo pipefail
bundle=$(cd "$1" && pwd) uri=$2 email=$3 website=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

shopt -s nullglob
ttl=("$bundle"/*.ttl)
[ ${#ttl[@]} -ge 3 ] || { echo "FAILED: no description in $bundle" >&2; exit 1; }
if lv2_validate "${ttl[@]}" >"$work/validate.out" 2>&1; then status=0; else status=$?; fi
cat "$work/validate.out"
[ "$status" = 0 ] || fail "lv2_validate exited with $status"
grep -q "Found 0 errors" "$work/validate.out" || fail "sord_validate found errors"
! grep -q "^error" "$work/validate.out" || fail "sord_validate reported errors"

# Only this bundle and the LV2 vocabularies: the folder that holds the bundle, then the system's.
LV2_PATH=$(dirname "$bundle"):/usr/lib/lv2 timeout 60 lv2info "$uri" >"$work/info.out" 2>"$work/info.err" ||
  fail "lv2info exited with $?"
sed -n '1,/Port 0:/p' "$work/info.out"
[ ! -s "$work/info.err" ] || { cat "$work/info.err" >&2; fail "lv2info wrote to its error stream"; }
expect() { grep -qE "^[[:space:]]*$1:[[:space:]]+$2\$" "$work/info.out" || fail "lv2info: no \"$1: $2\""; }
expect Name Zintra
expect Class Plugin
expect Author Orvane
expect "Author Email" "mailto:$email"
expect "Author Homepage" "$website"
# The required features, in whatever order lilv lists them.
for feature in urid#map options#options buf-size#boundedBlockLength; do
  sed -n '/Required Features:/,/Optional Features:/p' "$work/info.out" | grep -q "http://lv2plug.in/ns/ext/$feature\$" ||
    fail "lv2info: $feature is not a required feature"
done
grep -q "$uri:UI" "$work/info.out" || fail "lv2info lists no UI"
grep -q "ui#X11UI" "$work/info.out" || fail "lv2info: the UI is no X11 UI"

[ "$failed" = 0 ] && echo "validate-lv2: the description is valid and lv2info lists the plug-in cleanly"
exit "$failed"
