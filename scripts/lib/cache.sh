# shellcheck shell=bash
# Sourced by the fetch scripts: where they keep what they download, unpack and build, outside the
# repository and shared by every checkout on the machine.
# Environment: ZINTRA_CACHE (default ~/.cache/zintra).
# shellcheck disable=SC2034 # used by the scripts that source this
cache=${ZINTRA_CACHE:-$HOME/.cache/zintra}
