#!/usr/bin/env bash
# Downloads the VST3 SDK's sources once and unpacks them into a cache outside the repository.
# Prints the source tree's path; when it is already there, does nothing else. The validator and the
# tests' own VST3 host are built from this tree.
#
# The sources are the upstream tarballs of Debian's source package `vst3sdk`, from the Debian release
# and with the SHA256 hashes that lib/vst3sdk-release.sh pins. The system's apt configuration is
# never touched: a private one under the cache names that release's source index, and apt's own
# apt-helper downloads and checks each tarball against the hash apt lists for it. Nothing from that
# release is installed.
#
# Environment:
#   ZINTRA_CACHE   cache root (default ~/.cache/zintra)
#   DEBIAN_MIRROR  archive address (default: the one the system's apt sources use for this release)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/vst3sdk-release.sh
. "$here/lib/vst3sdk-release.sh"
# shellcheck source=lib/cache.sh
. "$here/lib/cache.sh"

# Directory each component unpacks into, relative to the SDK's top level.
declare -A SUBDIR=(
  [orig]=. [orig-base]=base [orig-cmake]=cmake [orig-pluginterfaces]=pluginterfaces [orig-public-sdk]=public.sdk
)

say() { echo "fetch-vst3-sdk: $*" >&2; }
die() { say "$*"; exit 2; }

tree=$cache/vst3sdk-$VST3SDK_UPSTREAM
if [ -f "$tree/.zintra-unpacked" ]; then echo "$tree"; exit 0; fi

mkdir -p "$cache"
exec 9>"$cache/.vst3sdk.lock"
flock 9
if [ -f "$tree/.zintra-unpacked" ]; then echo "$tree"; exit 0; fi   # unpacked by a concurrent run

downloads=$cache/vst3sdk-downloads
mkdir -p "$downloads"
tarball_path() { echo "$downloads/vst3sdk_$VST3SDK_UPSTREAM.$1.tar.gz"; }
have_tarball() { echo "${VST3SDK_SHA256[$1]}  $(tarball_path "$1")" | sha256sum -c --status 2>/dev/null; }

missing=()
for comp in "${!VST3SDK_SHA256[@]}"; do have_tarball "$comp" || missing+=("$comp"); done

if [ ${#missing[@]} -gt 0 ]; then
  # shellcheck source=lib/debian-sources.sh
  . "$here/lib/debian-sources.sh"
  aptdir=$cache/vst3sdk-apt
  files=$(debian_source_files "$aptdir" "$VST3SDK_SUITE" vst3sdk "$VST3SDK_UPSTREAM" "$VST3SDK_PREFERRED_VERSION") || die "cannot list vst3sdk's files"
  for comp in "${missing[@]}"; do
    file=$(basename "$(tarball_path "$comp")")
    line=$(grep -F " $file " <<<"$files") || die "vst3sdk lists no $file"
    read -r uri _ size hash <<<"$line"
    [ "$hash" = "SHA256:${VST3SDK_SHA256[$comp]}" ] || die "unexpected hash for $file: $hash"
    say "downloading $file ($size bytes)"
    debian_download "$aptdir" "$uri" "$(tarball_path "$comp")" "$hash" || die "download of $file failed"
  done
  rm -rf "$aptdir"
fi

rm -rf "$tree"
mkdir -p "$tree"
for comp in "${!VST3SDK_SHA256[@]}"; do
  mkdir -p "$tree/${SUBDIR[$comp]}"
  tar -xzf "$(tarball_path "$comp")" -C "$tree/${SUBDIR[$comp]}" --strip-components=1
done
touch "$tree/.zintra-unpacked"
echo "$tree"
