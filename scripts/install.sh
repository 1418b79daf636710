#!/usr/bin/env bash
# Sets everything up, builds the plug-in and installs its bundles where hosts look for them: the VST3
# in ~/.vst3 on Linux, ~/Library/Audio/Plug-Ins/VST3 on macOS, and the LV2 beside it in ~/.lv2
# (~/Library/Audio/Plug-Ins/LV2 on macOS).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build

case "$(uname -s)" in
  Darwin)
    destination=$HOME/Library/Audio/Plug-Ins/VST3
    lv2_destination=$HOME/Library/Audio/Plug-Ins/LV2
    ;;
  *)
    "$root/scripts/setup.sh"
    destination=$HOME/.vst3
    lv2_destination=$HOME/.lv2
    ;;
esac

"$root/scripts/build.sh" default --target Zintra_VST3 Zintra_LV2

bundle=$(find "$build/Zintra_artefacts" -maxdepth 3 -type d -name Zintra.vst3 | head -n 1)
[ -n "$bundle" ] || { echo "install: no Zintra.vst3 in $build" >&2; exit 1; }
mkdir -p "$destination"
rm -rf "$destination/Zintra.vst3"
cp -R "$bundle" "$destination/"
echo "Installed $destination/Zintra.vst3"

lv2_bundle=$(find "$build/Zintra_artefacts" -maxdepth 3 -type d -name Zintra.lv2 | head -n 1)
[ -n "$lv2_bundle" ] || { echo "install: no Zintra.lv2 in $build" >&2; exit 1; }
mkdir -p "$lv2_destination"
rm -rf "$lv2_destination/Zintra.lv2"
cp -R "$lv2_bundle" "$lv2_destination/"
echo "Installed $lv2_destination/Zintra.lv2"
