#!/usr/bin/env bash
# Sets everything up, builds the plug-in and installs the bundle where VST3 hosts look for it:
# ~/.vst3 on Linux, ~/Library/Audio/Plug-Ins/VST3 on macOS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build

case "$(uname -s)" in
  Darwin) destination=$HOME/Library/Audio/Plug-Ins/VST3 ;;
  *)
    "$root/scripts/setup.sh"
    destination=$HOME/.vst3
    ;;
esac

"$root/scripts/build.sh" default --target Zintra_VST3

bundle=$(find "$build/Zintra_artefacts" -maxdepth 3 -type d -name Zintra.vst3 | head -n 1)
[ -n "$bundle" ] || { echo "install: no Zintra.vst3 in $build" >&2; exit 1; }
mkdir -p "$destination"
rm -rf "$destination/Zintra.vst3"
cp -R "$bundle" "$destination/"
echo "Installed $destination/Zintra.vst3"
