#!/usr/bin/env bash
# Configures and builds one of the configurations named in CMakePresets.json.
#
#   scripts/build.sh [PRESET] [--target NAME...]
#
# PRESET is default (Release with the system's compiler, into ./build), clang-libcxx, asan or tsan.
# Without --target everything the configuration has is built. ccache is used when it is there.
# Environment: ZINTRA_JOBS (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=default
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then preset=$1; shift; fi

# shellcheck source=lib/build-settings.sh
. "$root/scripts/lib/build-settings.sh"
cd "$root"
"${locked[@]}" cmake --preset "$preset" "${launcher[@]}" >&2
"${locked[@]}" cmake --build --preset "$preset" -j "$jobs" "$@" >&2
