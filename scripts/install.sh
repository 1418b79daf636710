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

# Copies one built bundle folder into its destination, replacing an earlier copy.
install_bundle() {
  local name=$1 to=$2 found
  found=$(find "$build/Zintra_artefacts" -maxdepth 3 -type d -name "$name" | head -n 1)
  [ -n "$found" ] || { echo "install: no $name in $build" >&2; exit 1; }
  mkdir -p "$to"
  rm -rf "${to:?}/$name"
  cp -R "$found" "$to/"
  echo "Installed $to/$name"
}

install_bundle Zintra.vst3 "$destination"
install_bundle Zintra.lv2 "$lv2_destination"
