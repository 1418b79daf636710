#!/usr/bin/env bash
# Downloads the VST3 SDK's sources once and unpacks them into a cache outside the repository.
# Prints the source tree's path; when it is already there, does nothing else. The validator and the
# tests' own VST3 host are built from this tree.
#
# The sources are the upstream tarballs of Debian trixie's source package `vst3sdk` (pinned by
# SHA256 below). The system's apt configuration is never touched: a private one under the cache
# names trixie's source index, and apt's own apt-helper downloads and checks each tarball against
# the hash apt lists for it. Nothing from trixie is installed.
#
# Environment:
#   ZINTRA_CACHE   cache root (default ~/.cache/zintra)
#   DEBIAN_MIRROR  archive address (default: the one the system's apt sources use for this release)
set -euo pipefail

# The Debian release whose source package is pinned below.
SUITE=trixie
UPSTREAM=3.7.10.14+~4.13.3
PREFERRED_VERSION=$UPSTREAM-4
# Only these upstream components are needed; vstgui4 and the Debian packaging are not.
declare -A SHA256=(
  [orig]=0c9fa7b578f8549d6ce6efeb427e9c7df8ca0e018bea13a523b78bb167663b81
  [orig-base]=b9eb5c1e57ca2ef6b2560dd0e13822dd5a51e437b8f5a6c421b099d621d2bffb
  [orig-cmake]=f4699e910a67e585d7d177b2a48f6aa43706b3f073c8e454615f094484374349
  [orig-pluginterfaces]=fd426c6b26ef93fdfdc8aef7e9b836c1bf43f25b8a1ef4c0642a41fb9250ab8a
  [orig-public-sdk]=ca1f70406b36f0763c799085c67deed5befc69514cc2b9cacb804512e95db335
)
# Directory each component unpacks into, relative to the SDK's top level.
declare -A SUBDIR=(
  [orig]=. [orig-base]=base [orig-cmake]=cmake [orig-pluginterfaces]=pluginterfaces [orig-public-sdk]=public.sdk
)

say() { echo "fetch-vst3-sdk: $*" >&2; }
die() { say "$*"; exit 2; }

cache=${ZINTRA_CACHE:-$HOME/.cache/zintra}
tree=$cache/vst3sdk-$UPSTREAM
if [ -f "$tree/.zintra-unpacked" ]; then echo "$tree"; exit 0; fi

mkdir -p "$cache"
exec 9>"$cache/.vst3sdk.lock"
flock 9
if [ -f "$tree/.zintra-unpacked" ]; then echo "$tree"; exit 0; fi   # unpacked by a concurrent run

downloads=$cache/vst3sdk-downloads
mkdir -p "$downloads"
tarball_path() { echo "$downloads/vst3sdk_$UPSTREAM.$1.tar.gz"; }
have_tarball() { echo "${SHA256[$1]}  $(tarball_path "$1")" | sha256sum -c --status 2>/dev/null; }

missing=()
for comp in "${!SHA256[@]}"; do have_tarball "$comp" || missing+=("$comp"); done

if [ ${#missing[@]} -gt 0 ]; then
  # shellcheck source=lib/debian-sources.sh
  . "$(dirname "$0")/lib/debian-sources.sh"
  aptdir=$cache/vst3sdk-apt
  files=$(debian_source_files "$aptdir" "$SUITE" vst3sdk "$UPSTREAM" "$PREFERRED_VERSION") || die "cannot list vst3sdk's files"
  for comp in "${missing[@]}"; do
    file=$(basename "$(tarball_path "$comp")")
    line=$(grep -F " $file " <<<"$files") || die "vst3sdk lists no $file"
    read -r uri _ size hash <<<"$line"
    [ "$hash" = "SHA256:${SHA256[$comp]}" ] || die "unexpected hash for $file: $hash"
    say "downloading $file ($size bytes)"
    debian_download "$aptdir" "$uri" "$(tarball_path "$comp")" "$hash" || die "download of $file failed"
  done
  rm -rf "$aptdir"
fi

rm -rf "$tree"
mkdir -p "$tree"
for comp in "${!SHA256[@]}"; do
  mkdir -p "$tree/${SUBDIR[$comp]}"
  tar -xzf "$(tarball_path "$comp")" -C "$tree/${SUBDIR[$comp]}" --strip-components=1
done
touch "$tree/.zintra-unpacked"
echo "$tree"
