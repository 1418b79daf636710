#!/usr/bin/env bash
# Downloads JUCE 8.0.6 from Debian trixie's source package `juce` (the upstream tarball only, pinned
# by its SHA256) and unpacks it into a cache outside the repository. Prints the tree's path.
#
# The system's apt configuration is never touched: a private one under the cache names trixie's
# source index, and apt's own apt-helper downloads and checks the tarball.
#
# The project's patches in patches/juce are then applied, in name order. The tree records which
# patches it carries (by their SHA256), so a changed or added patch gives a freshly unpacked tree.
#
# Environment:
#   ZINTRA_CACHE   where to keep the tree (default ~/.cache/zintra)
#   DEBIAN_MIRROR  archive address (default: the one the system's apt sources use for this release)
set -euo pipefail

# The Debian release whose source package is pinned below.
SUITE=trixie
UPSTREAM=8.0.6+ds
ORIG_FILE=juce_8.0.6+ds.orig.tar.xz
ORIG_SIZE=12786164
ORIG_SHA256=4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef

cache=${ZINTRA_CACHE:-$HOME/.cache/zintra}
tree=$cache/JUCE-8.0.6
patches=("$(cd "$(dirname "$0")/.." && pwd)"/patches/juce/*.patch)
marker=$tree/.zintra-patches-$(cat "${patches[@]}" | sha256sum | cut -c1-16)
if [ -f "$tree/CMakeLists.txt" ] && [ -f "$marker" ]; then echo "$tree"; exit 0; fi
mkdir -p "$cache"

# shellcheck source=lib/debian-sources.sh
. "$(dirname "$0")/lib/debian-sources.sh"
aptdir=$cache/apt
tarball=$cache/$ORIG_FILE
if ! echo "$ORIG_SHA256  $tarball" | sha256sum -c --status 2>/dev/null; then
  files=$(debian_source_files "$aptdir" "$SUITE" juce "$UPSTREAM")
  line=$(grep -F " $ORIG_FILE " <<<"$files") || { echo "fetch-juce: no $ORIG_FILE listed" >&2; exit 2; }
  read -r uri file size hash <<<"$line"
  [ "$size" = "$ORIG_SIZE" ] && [ "$hash" = "SHA256:$ORIG_SHA256" ] ||
    { echo "fetch-juce: unexpected size or hash for $file: $size $hash" >&2; exit 2; }
  echo "fetch-juce: downloading $file ($size bytes)" >&2
  debian_download "$aptdir" "$uri" "$tarball" "$hash"
fi
rm -rf "$aptdir"

rm -rf "$tree"
tar -xf "$tarball" -C "$cache"
for p in "${patches[@]}"; do
  patch -d "$tree" -p1 --forward --quiet <"$p" || { echo "fetch-juce: $(basename "$p") does not apply" >&2; exit 2; }
done
touch "$marker"
echo "$tree"
