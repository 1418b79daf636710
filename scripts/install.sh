#!/usr/bin/env bash
# Sets everything up, builds the plug-in and installs the bundle for VST3 hosts in ~/.vst3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZINTRA_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
"$root/scripts/build.sh" >&2

bundle=$(find "$build/Zintra_artefacts" -maxdepth 3 -type d -name Zintra.vst3 | head -n 1)
[ -n "$bundle" ] || { echo "install: no Zintra.vst3 in $build" >&2; exit 1; }
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Zintra.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Zintra.vst3"
