#!/usr/bin/env bash
# Builds Pd 0.55 for 64-bit Windows with mingw-w64, once, from the upstream
# tarball of Debian's bookworm-backports source of puredata, in both
# precisions:
#   windows/pd.sh BUILD_DIR    (the Windows leg's build folder)
# BUILD_DIR/pd/float holds float Pd, BUILD_DIR/pd/double pd64 (64-bit floats
# and samples): each has bin/ (pd.com, the console program; pd.dll, which
# externals link against; libwinpthread-1.dll, which pd.dll needs) and src/
# with Pd's headers. No audio or MIDI API but the system's MMIO (Pd runs with
# -nosound here), no GUI (-nogui). A stamp in BUILD_DIR/pd names the version
# and the digest of this script; while they stay the same, a later run does
# nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:?usage: $0 BUILD_DIR}")
pd="$build/pd"
say() { echo "Pd for Windows: $*"; }
. "$root/scripts/backports.sh"

version=$(backports_version "$build" puredata-core) || exit 1
[ -n "$version" ] || { say "FAILED: bookworm-backports has no puredata-core"; exit 1; }
stamp="$pd/lanepick-build-stamp"
wanted=$(printf '%s\n' "puredata $version" && sha256sum "$0" | cut -d ' ' -f 1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi
tarball=$(backports_source "$build" "puredata=$version") || exit 1

triple=x86_64-w64-mingw32
pthread_dll=/usr/$triple/lib/libwinpthread-1.dll
[ -f "$pthread_dll" ] || { say "FAILED: no $pthread_dll (Debian: g++-mingw-w64-x86-64-posix)"; exit 1; }
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
jobs=$(((jobs + 1) / 2))

# build_pd NAME FLOATSIZE: one precision into $pd/NAME. Pd's makefile builds
# in its source folder, so each precision has a copy of its own.
build_pd() {
  local name=$1 floatsize=$2 work="$pd/$1.work" src
  rm -rf "$work" "${pd:?}/$name"
  mkdir -p "$work"
  tar -xf "$tarball" -C "$work" --strip-components=1
  src="$work/src"
  local make=(make -C "$src" -f makefile.mingw "CC=$triple-gcc-posix" "CXX=$triple-g++-posix"
    "WINDRES=$triple-windres" "STRIP=$triple-strip --strip-unneeded"
    "ARCH_CFLAGS=-DPD -DPD_INTERNAL -DPD_FLOATSIZE=$floatsize -DWINVER=0x0502 -DUSEAPI_MMIO -mms-bitfields -DWISH=\"\\\"wish85.exe\\\"\""
    PASRC=s_audio_mmio.c ASIOSRC= PMSRC=s_midi_dummy.c)
  # pd.com links pd.a, the import library that building pd.dll writes.
  if ! { "${make[@]}" -j "$jobs" ../bin/pd.dll && "${make[@]}" ../bin/pd.com; } >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log"
    say "FAILED: building $name Pd"
    return 1
  fi
  mkdir -p "$pd/$name/bin" "$pd/$name/src"
  cp "$work/bin/pd.com" "$work/bin/pd.dll" "$pthread_dll" "$pd/$name/bin/"
  cp "$src"/*.h "$pd/$name/src/"
  cp "$work/LICENSE.txt" "$pd/$name/"
  rm -rf "$work"
}

say "building Pd $version for Windows, float and double precision"
rm -f "$stamp"
mkdir -p "$pd"
build_pd float 32 &
float_build=$!
status=0
build_pd double 64 || status=1
wait "$float_build" || status=1
[ "$status" = 0 ] || exit 1
printf '%s\n' "$wanted" >"$stamp"
say "built into $pd"
