# Sourced by the test legs, which define say. Fetches packages of Debian 12's
# bookworm-backports suite into a build folder without touching the machine's
# apt: a private sources list, package lists and cache under BUILD/backports,
# the archive's address copied from the machine's own Debian entry (never
# written anywhere but that private list). Nothing is installed: binary
# packages are unpacked with dpkg -x, sources are only downloaded.

# The first Debian archive address in apt's own sources, either format.
backports_archive() {
  local file uri
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ /debian\/?$/ && $i !~ /security/) { print $i; exit } }' "$file")
    [ -n "$uri" ] && { echo "$uri"; return 0; }
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\// && $i ~ /debian\/?$/) { print $i; exit } }' "$file")
    [ -n "$uri" ] && { echo "$uri"; return 0; }
  done
  return 1
}

# BUILD as an absolute path: apt reads a relative Dir:: option under its own
# folders, and the functions below change folder before calling apt.
backports_build() {
  realpath -m "$1"
}

# backports_apt BUILD COMMAND ARGUMENT...: apt-get (or apt-cache, for the
# commands policy, madison and showsrc) on the private state of BUILD, with
# the package lists read once per build folder.
backports_apt() {
  local build state uri
  build=$(backports_build "$1")
  shift
  state="$build/backports/apt"
  local options=(
    -o "Dir::Etc::sourcelist=$state/sources.list" -o Dir::Etc::sourceparts=/dev/null
    -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache"
    -o Dir::State::status=/dev/null -o APT::Sandbox::User=root
    -o APT::Architectures::=amd64 -o APT::Architectures::=arm64
  )
  if [ ! -f "$state/lists/.complete" ]; then
    uri=$(backports_archive) || { say "FAILED: no Debian archive entry in apt's sources"; return 1; }
    mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    printf 'deb [arch=amd64,arm64 signed-by=%s] %s bookworm-backports main\ndeb-src [signed-by=%s] %s bookworm-backports main\n' \
      "$keyring" "$uri" "$keyring" "$uri" >"$state/sources.list"
    apt-get "${options[@]}" -qq update >"$state/update.log" 2>&1 ||
      { cat "$state/update.log"; say "FAILED: cannot read bookworm-backports' package lists"; return 1; }
    touch "$state/lists/.complete"
  fi
  case $1 in
    policy | madison | showsrc) apt-cache "${options[@]}" "$@" ;;
    *) apt-get "${options[@]}" "$@" ;;
  esac
}

# backports_version BUILD PACKAGE: the version bookworm-backports holds.
backports_version() {
  backports_apt "$1" madison "$2" | awk -F' [|] ' 'NR == 1 { print $2 }'
}

# backports_unpack BUILD ROOT PACKAGE:ARCH=VERSION...: downloads the packages
# and unpacks each into the folder ROOT, once (ROOT/.complete says it is done).
backports_unpack() {
  local build root downloads
  build=$(backports_build "$1")
  root=$(backports_build "$2")
  shift 2
  [ -f "$root/.complete" ] && return 0
  downloads="$build/backports/downloads"
  mkdir -p "$downloads" "$root"
  (cd "$downloads" && backports_apt "$build" -qq download "$@") >"$downloads/download.log" 2>&1 ||
    { cat "$downloads/download.log"; say "FAILED: cannot download $*"; return 1; }
  local package name arch version
  for package in "$@"; do
    name=${package%%[:=]*}
    version=${package#*=}
    arch=all
    [[ $package == *:* ]] && { arch=${package#*:}; arch=${arch%%=*}; }
    dpkg -x "$downloads/${name}_${version//:/%3a}_${arch}.deb" "$root" ||
      { say "FAILED: cannot unpack $package"; return 1; }
  done
  touch "$root/.complete"
}

# backports_source BUILD PACKAGE=VERSION: downloads the upstream tarball of a
# source package into BUILD/backports/source and prints its path. apt checks
# it against the archive's signed index.
backports_source() {
  local build folder tarball
  build=$(backports_build "$1")
  folder="$build/backports/source"
  mkdir -p "$folder"
  tarball=$(find "$folder" -maxdepth 1 -name "${2%%=*}_*.orig.tar.*" | head -n 1)
  if [ -z "$tarball" ]; then
    # The Debian part of a backport may be missing from the archive; the
    # upstream tarball is all a build here needs.
    (cd "$folder" && backports_apt "$build" -qq source --download-only "$2") >"$folder/source.log" 2>&1 || true
    tarball=$(find "$folder" -maxdepth 1 -name "${2%%=*}_*.orig.tar.*" | head -n 1)
    [ -n "$tarball" ] || { cat "$folder/source.log"; say "FAILED: cannot download the source of $2"; return 1; }
  fi
  echo "$tarball"
}

# backports_pd BUILD ARCH: Pd 0.55 from bookworm-backports for ARCH (amd64 or
# arm64), float and double precision, with its headers, unpacked once; prints
# the root folder, whose usr/lib/puredata/bin holds pd and pd64 and whose
# usr/include/pd holds the headers.
backports_pd() {
  local build arch=$2 version root
  build=$(backports_build "$1")
  version=$(backports_version "$build" puredata-core) || return 1
  [ -n "$version" ] || { say "FAILED: bookworm-backports has no puredata-core"; return 1; }
  root="$build/backports/pd-${version%%+*}-$arch"
  backports_unpack "$build" "$root" "puredata-core:$arch=$version" "puredata64-core:$arch=$version" \
    "puredata-dev=$version" >&2 || return 1
  echo "$root"
}
