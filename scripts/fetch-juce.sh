#!/usr/bin/env bash
# Takes JUCE from Debian's source package `juce` (the upstream tarball only, from the Debian release
# and with the size and SHA256 that lib/juce-release.env pins), unpacks it into a cache outside the
# repository and applies the project's patches (patches/juce) with lib/apply-juce-patches.cmake, the
# tool CMake uses on the JUCE it fetches itself. Prints the tree's path.
#
#   scripts/fetch-juce.sh          fetch or refresh the tree as needed, then print its path
#   scripts/fetch-juce.sh --path   only print where the tree is kept
#
# The system's apt configuration is never touched: a private one under the cache names the pinned
# release's source index, and apt's own apt-helper downloads and checks the tarball.
#
# The tree records the patch set it carries (a hash of the patches' diffs, so a change to a patch's
# header alone does not count) and is kept while that is the set in patches/juce and every patch
# is fully in it. Otherwise a fresh tree is unpacked and patched beside it, then takes its place; a
# file whose content stays the same keeps its time stamp, so a build recompiles only what a changed
# patch changes. When a patch does not apply, the tree in place stays as it was.
#
# Environment:
#   ZINTRA_CACHE   where to keep the tree (default ~/.cache/zintra)
#   DEBIAN_MIRROR  archive address (default: the one the system's apt sources use for this release)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
# shellcheck source=lib/juce-release.env
. "$here/lib/juce-release.env"
# shellcheck source=lib/cache.sh
. "$here/lib/cache.sh"

tree=$cache/JUCE-$JUCE_VERSION
case "${1:-}" in
  "") ;;
  --path) echo "$tree"; exit 0 ;;
  *) echo "usage: $0 [--path]" >&2; exit 2 ;;
esac

say() { echo "fetch-juce: $*" >&2; }
die() { say "$*"; exit 2; }

orig_file=juce_$JUCE_VERSION+ds.orig.tar.xz
tarball=$cache/$orig_file
apply_patches() { cmake -D "JUCE_TREE=$1" -D "MODE=${2:-apply}" -P "$here/lib/apply-juce-patches.cmake"; }

# The patch set, from each patch's first "--- " or "diff " line on, in the order they apply.
patches=("$root"/patches/juce/*.patch)
set_hash=$(for p in "${patches[@]}"; do sed -n '/^\(--- \|diff \)/,$p' "$p"; done | sha256sum | cut -c1-16)
marker=.zintra-patches-$set_hash
is_current() { [ -f "$tree/CMakeLists.txt" ] && [ -f "$tree/$marker" ] && apply_patches "$tree" check >/dev/null 2>&1; }

if is_current; then echo "$tree"; exit 0; fi
mkdir -p "$cache"
exec 9>"$cache/.juce.lock"
flock 9
if is_current; then echo "$tree"; exit 0; fi   # prepared by a concurrent run while this one waited

if ! echo "$JUCE_DEBIAN_ORIG_SHA256  $tarball" | sha256sum -c --status 2>/dev/null; then
  # shellcheck source=lib/debian-sources.sh
  . "$here/lib/debian-sources.sh"
  aptdir=$cache/apt
  files=$(debian_source_files "$aptdir" "$JUCE_DEBIAN_SUITE" juce "$JUCE_VERSION+ds") || die "cannot list juce's files"
  line=$(grep -F " $orig_file " <<<"$files") || die "no $orig_file listed"
  read -r uri file size hash <<<"$line"
  if [ "$size" != "$JUCE_DEBIAN_ORIG_SIZE" ] || [ "$hash" != "SHA256:$JUCE_DEBIAN_ORIG_SHA256" ]; then
    die "unexpected size or hash for $file: $size $hash"
  fi
  say "downloading $file ($size bytes)"
  debian_download "$aptdir" "$uri" "$tarball" "$hash" || die "download of $file failed"
  rm -rf "$aptdir"
fi

# Gives each file of the fresh tree ($2) whose time stamp differs from the one in place ($1) that
# file's time stamp when their contents are the same, and the present time when they are not (or
# the file is new): a build then sees as changed exactly the files whose content changed, even one
# that goes back to the tarball's content and time.
keep_times_of_unchanged_files() {
  local old=$1 new=$2 path
  LC_ALL=C comm -13 <(cd "$old" && find . -type f -printf '%T@ %p\n' | LC_ALL=C sort) \
                    <(cd "$new" && find . -type f -printf '%T@ %p\n' | LC_ALL=C sort) |
  while read -r _ path; do
    if [ -f "$old/$path" ] && cmp -s "$old/$path" "$new/$path"; then touch -r "$old/$path" "$new/$path"
    else touch "$new/$path"; fi
  done
}

stage=$(mktemp -d "$cache/.JUCE-$JUCE_VERSION.XXXXXX")
trap 'rm -rf "$stage"' EXIT
tar -xf "$tarball" -C "$stage"
fresh=$stage/JUCE-$JUCE_VERSION
[ -f "$fresh/CMakeLists.txt" ] || die "$orig_file holds no JUCE-$JUCE_VERSION"
apply_patches "$fresh" >&2 || die "the patches in patches/juce do not apply to JUCE $JUCE_VERSION; $tree is left as it was"
touch "$fresh/$marker"
if [ -d "$tree" ]; then
  keep_times_of_unchanged_files "$tree" "$fresh"
  mv "$tree" "$stage/previous"
fi
mv "$fresh" "$tree"
say "$tree carries the patches in patches/juce"
echo "$tree"
