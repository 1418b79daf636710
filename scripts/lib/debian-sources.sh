# Sourced by the fetch scripts: lists the files of a source package of a given Debian release through
# a private apt configuration, without touching the system's apt setup and without installing
# anything from that release. apt's own apt-helper then downloads each file and checks it against the
# listed hash.
#
#   debian_source_files DIR SUITE PACKAGE UPSTREAM [PREFERRED_VERSION]
#       prints "URI FILE SIZE SHA256:HASH" for each file of the newest Debian revision UPSTREAM-*
#       of PACKAGE in SUITE (such as trixie), or PREFERRED_VERSION when SUITE has it; DIR holds the
#       private apt state.
#   debian_download DIR URI FILE_PATH HASH
#       downloads URI to FILE_PATH, checked against HASH ("SHA256:...").
# Environment: DEBIAN_MIRROR overrides the archive address the system's apt sources use.

_debian_apt_options() {
  local dir=$1
  apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$dir/sources"
               -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache"
               -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
  if [ "$(id -u)" = 0 ]; then apt_options+=(-o "APT::Sandbox::User=root"); fi
}

debian_source_files() {
  local dir=$1 suite=$2 package=$3 upstream=$4 preferred=${5:-}
  local mirror=${DEBIAN_MIRROR:-}
  if [ -z "$mirror" ]; then
    local codename
    codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release | tr -d '"')
    # shellcheck disable=SC2016 # $(...) is apt's own format syntax
    mirror=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' |
             awk -v c="$codename" '$1 == c && u == "" { u = $2 } END { print u }')
    [ -n "$mirror" ] || { echo "cannot tell the Debian archive address; set DEBIAN_MIRROR" >&2; return 2; }
  fi

  rm -rf "$dir"
  mkdir -p "$dir/sources" "$dir/lists/partial" "$dir/cache/archives/partial"
  cat >"$dir/sources/$suite-src.sources" <<SRC
Types: deb-src
URIs: $mirror
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  _debian_apt_options "$dir"
  apt-get "${apt_options[@]}" -qq update || { echo "cannot read $suite's source index from $mirror" >&2; return 2; }

  # Every Debian revision of one upstream release carries the same upstream tarballs; never take another release.
  local versions version
  versions=$(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | grep -F "$upstream-" | sort -V || true)
  if [ -n "$preferred" ] && grep -qxF "$preferred" <<<"$versions"; then version=$preferred
  else version=$(tail -n 1 <<<"$versions"); fi
  [ -n "$version" ] || { echo "$package $upstream-* is not in $suite" >&2; return 2; }
  echo "$package $version" >&2
  apt-get "${apt_options[@]}" -qq source --print-uris "$package=$version" | tr -d "'"
}

debian_download() {
  local dir=$1 uri=$2 path=$3 hash=$4
  _debian_apt_options "$dir"
  /usr/lib/apt/apt-helper "${apt_options[@]}" download-file "$uri" "$path.part" "$hash" >&2 && mv "$path.part" "$path"
}
