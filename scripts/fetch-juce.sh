#!/usr/bin/env bash
# Downloads JUCE 8.0.6 from Debian trixie's source package `juce` (the upstream tarball only, pinned
# by its SHA256) and unpacks it into a cache outside the repository. Prints the tree's path.
#
# The system's apt configuration is never touched: a private one under the cache names trixie's
# source index, and apt's own apt-helper downloads and checks the tarball.
#
# Environment:
#   ZINTRA_CACHE   where to keep the tree (default ~/.cache/zintra)
#   DEBIAN_MIRROR  archive address (default: the one the system's apt sources use for this release)
set -euo pipefail

UPSTREAM=8.0.6+ds
ORIG_FILE=juce_8.0.6+ds.orig.tar.xz
ORIG_SIZE=12786164
ORIG_SHA256=4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef

cache=${ZINTRA_CACHE:-$HOME/.cache/zintra}
tree=$cache/JUCE-8.0.6
if [ -f "$tree/CMakeLists.txt" ] && [ -f "$tree/.zintra-unpacked" ]; then echo "$tree"; exit 0; fi
mkdir -p "$cache"

mirror=${DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release | tr -d '"')
  # shellcheck disable=SC2016 # $(...) is apt's own format syntax
  mirror=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' |
           awk -v c="$codename" '$1 == c && u == "" { u = $2 } END { print u }')
  [ -n "$mirror" ] || { echo "fetch-juce: cannot tell the Debian archive address; set DEBIAN_MIRROR" >&2; exit 2; }
fi

aptdir=$cache/apt
rm -rf "$aptdir"
mkdir -p "$aptdir/sources" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
cat >"$aptdir/sources/trixie-src.sources" <<SRC
Types: deb-src
URIs: $mirror
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$aptdir/sources"
      -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache"
      -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
[ "$(id -u)" = 0 ] && opts+=(-o "APT::Sandbox::User=root")

tarball=$cache/$ORIG_FILE
if ! echo "$ORIG_SHA256  $tarball" | sha256sum -c --status 2>/dev/null; then
  apt-get "${opts[@]}" -qq update
  # Any Debian revision of the pinned upstream release carries the same tarball; never take another release.
  version=$(apt-cache "${opts[@]}" showsrc juce | sed -n 's/^Version: //p' | grep -F "$UPSTREAM-" | sort -V | tail -n 1 || true)
  [ -n "$version" ] || { echo "fetch-juce: juce $UPSTREAM-* is not in trixie" >&2; exit 2; }
  line=$(apt-get "${opts[@]}" -qq source --print-uris "juce=$version" | grep -F "$ORIG_FILE")
  read -r uri file size hash <<<"$line"
  [ "$size" = "$ORIG_SIZE" ] && [ "$hash" = "SHA256:$ORIG_SHA256" ] ||
    { echo "fetch-juce: unexpected size or hash for $file: $size $hash" >&2; exit 2; }
  echo "fetch-juce: downloading $file ($size bytes) from juce $version" >&2
  /usr/lib/apt/apt-helper "${opts[@]}" download-file "${uri//\'/}" "$tarball.part" "$hash" >&2
  mv "$tarball.part" "$tarball"
fi
rm -rf "$aptdir"

rm -rf "$tree"
tar -xf "$tarball" -C "$cache"
touch "$tree/.zintra-unpacked"
echo "$tree"
