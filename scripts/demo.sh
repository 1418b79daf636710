#!/usr/bin/env bash
# Sets everything up, builds only what the render needs (the plug-in's shared code and the offline
# renderer), and renders the built-in demo through the plug-in's processor.
# Prints the path of the rendered WAV file (48 kHz stereo, 32-bit float).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build

"$root/scripts/setup.sh"
"$root/scripts/build.sh" default --target zintra-render

mkdir -p "$build/demo"
# The processor reports each destroyed bit crusher on standard output; keep only the result's path.
"$build/tools/render/zintra-render" --demo -o "$build/demo/zintra-demo.wav" "$@" | grep -v '^BitCrusher Destructor$'
