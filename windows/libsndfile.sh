#!/usr/bin/env bash
# Builds libsndfile for 64-bit Windows, once, from Debian's own source package
# of the version the native renderer links, so that both renderers write the
# same bytes:
#   windows/libsndfile.sh PREFIX
# A static, WAV-only library (no FLAC, Vorbis, Opus or MPEG) with its header
# and pkg-config file lands in PREFIX. A stamp in PREFIX names the version, the
# options and the digests of this script and of the toolchain file; while they
# stay the same, a later run does nothing.
#
# Where apt has no deb-src entry yet, one is added for each Debian suite the
# machine installs from (this needs root), and the package lists are updated.
# Exits 2, having said what is missing, when the source cannot be had without
# root.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "${1:?usage: $0 PREFIX}")
work="$prefix.work"
say() { echo "libsndfile: $*"; }

version=$(dpkg-query -W -f='${source:Version}' "libsndfile1-dev:$(dpkg --print-architecture)" 2>/dev/null || true)
if [ -z "$version" ]; then
  say "FAILED: libsndfile1-dev is not installed; the native renderer needs it"
  exit 1
fi

options=(
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_C_FLAGS=-ffp-contract=off
  -DBUILD_SHARED_LIBS=OFF
  -DENABLE_EXTERNAL_LIBS=OFF
  -DENABLE_MPEG=OFF
  -DBUILD_PROGRAMS=OFF
  -DBUILD_EXAMPLES=OFF
  -DBUILD_TESTING=OFF
  -DENABLE_CPACK=OFF
  -DINSTALL_MANPAGES=OFF
  -DBUILD_REGTEST=OFF
)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
stamp="$prefix/lanepick-build-stamp"
wanted=$(printf '%s\n' "libsndfile $version" "${options[@]}" && sha256sum "$0" "$toolchain" | cut -d ' ' -f 1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi

# Whether apt knows the source of exactly this version.
source_known() {
  apt-cache showsrc libsndfile 2>/dev/null | grep -qx "Version: $version"
}

# A deb-src twin of every Debian archive entry apt installs from, in both of
# apt's formats. The file is written whole each time: running again adds
# nothing.
deb_src_entries() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    [ "$(basename "$file")" = lanepick-deb-src.sources ] && continue
    awk -v RS= -v ORS='\n\n' '
      /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Enabled:[ \t]*no/ {
        out = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
          if (lines[i] !~ /^#/) out = out lines[i] "\n"
        }
        printf "%s\n", out
      }' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '$1 == "deb" && /debian/ { $1 = "deb-src"; print; print "" }' "$file"
  done
}

if ! source_known; then
  if [ "$(id -u)" != 0 ]; then
    say "apt has no source of libsndfile $version; as root this script adds a deb-src entry for it"
    exit 2
  fi
  entries=$(deb_src_entries)
  if [ -z "$entries" ]; then
    say "FAILED: no Debian archive entry in apt's sources to add a deb-src twin of"
    exit 1
  fi
  say "adding deb-src entries for apt's Debian suites and updating the package lists"
  printf '%s\n' "$entries" >/etc/apt/sources.list.d/lanepick-deb-src.sources
  apt-get update -qq
  if ! source_known; then
    say "FAILED: no source of libsndfile $version in Debian's archive"
    exit 1
  fi
fi

rm -rf "$work" "$prefix"
mkdir -p "$work"
say "fetching Debian's source of libsndfile $version"
# apt checks the files against the archive's signed index.
(cd "$work" && apt-get source -qq "libsndfile=$version" >"$work/source.log" 2>&1) ||
  { cat "$work/source.log"; say "FAILED: apt-get source libsndfile=$version"; exit 1; }
source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libsndfile-*' | head -n 1)
[ -n "$source" ] || { say "FAILED: no source folder unpacked in $work"; exit 1; }

say "building it for Windows"
cmake -S "$source" -B "$work/build" --toolchain "$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; say "FAILED: configure"; exit 1; }
cmake --build "$work/build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >"$work/build.log" 2>&1 ||
  { tail -n 50 "$work/build.log"; say "FAILED: build"; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; say "FAILED: install"; exit 1; }

# Only the library, its header and its package files stay: the cache is the prefix.
rm -rf "$prefix/share"
printf '%s\n' "$wanted" >"$stamp"
rm -rf "$work"
say "built into $prefix"
