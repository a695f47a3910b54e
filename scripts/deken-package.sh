#!/usr/bin/env bash
# The package that Pd's package manager (deken: Help > Find externals)
# installs:
#   scripts/deken-package.sh [BUILD_DIR]    (default build/default)
# Zips every folder of BUILD_DIR/package (lanepick~ and the variant's
# mcs.lanepick~ beside it) into BUILD_DIR/deken/
# lanepick~[vVERSION](PLATFORM)...(PLATFORM).dek, naming, in a fixed order,
# only the platforms whose externals lanepick~/ holds: the native build
# makes the Linux amd64 one, the aarch64 leg and the Windows leg put theirs
# beside it. Beside the .dek go its SHA-256 digest (.dek.sha256, the digest
# alone, as the package manager compares it) and the objects list it shows in
# its search (.dek.txt: each object and its description, a tab between).
# VERSION is the CMake project's. An external whose machine is not its
# name's stops the script.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/default}")
packages="$build/package"
out="$build/deken"
say() { echo "deken package: $*"; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] || { say "FAILED: no project version in $build/CMakeCache.txt; configure the build first"; exit 1; }
[ -d "$packages/lanepick~" ] || { say "FAILED: no Pd package folder $packages/lanepick~; build first"; exit 1; }

# The machine of an ELF or PE file: x86-64, aarch64, or what its header says.
machine() {
  local file=$1 magic offset code
  magic=$(od -An -tx1 -N4 "$file" | tr -d ' \n')
  if [ "$magic" = 7f454c46 ]; then
    code=$(od -An -tx1 -j18 -N2 "$file" | tr -d ' \n')
  elif [ "${magic:0:4}" = 4d5a ]; then
    offset=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' \n')
    code=$(od -An -tx1 -j$((offset + 4)) -N2 "$file" | tr -d ' \n')
  else
    echo unknown
    return
  fi
  case $code in
    3e00 | 6486) echo x86-64 ;;
    b700 | 64aa) echo aarch64 ;;
    *) echo "machine $code" ;;
  esac
}

# Each platform, in deken's notation, with its machine and the names Pd
# loads lanepick~ from there.
platforms=(
  "Linux-amd64-32 x86-64 lanepick~.linux-amd64-32.so lanepick~.l_amd64 lanepick~.pd_linux"
  "Linux-arm64-32 aarch64 lanepick~.linux-arm64-32.so lanepick~.l_arm64"
  "Windows-amd64-32 x86-64 lanepick~.windows-amd64-32.dll lanepick~.m_amd64 lanepick~.dll"
  "Linux-amd64-64 x86-64 lanepick~.linux-amd64-64.so"
  "Linux-arm64-64 aarch64 lanepick~.linux-arm64-64.so"
  "Windows-amd64-64 x86-64 lanepick~.windows-amd64-64.dll"
)
name="lanepick~[v$version]"
held=()
for entry in "${platforms[@]}"; do
  read -r platform wanted files <<<"$entry"
  found=
  for file in $files; do
    [ -f "$packages/lanepick~/$file" ] || continue
    got=$(machine "$packages/lanepick~/$file")
    [ "$got" = "$wanted" ] || { say "FAILED: lanepick~/$file is for $got, not $wanted"; exit 1; }
    found=$file
  done
  if [ -n "$found" ]; then
    name+="($platform)"
    held+=("$platform")
  fi
done
[ ${#held[@]} -gt 0 ] || { say "FAILED: lanepick~/ holds no external"; exit 1; }

folders=()
for folder in "$packages"/*/; do
  folders+=("$(basename "$folder")")
done

rm -rf "$out"
mkdir -p "$out"
dek="$out/$name.dek"
(cd "$packages" && find "${folders[@]}" -type f | LC_ALL=C sort | zip -q -X "$dek" -@)
sha256sum "$dek" | cut -d ' ' -f 1 >"$dek.sha256"
printf '%s\t%s\n' \
  "lanepick~" "routes one of N signal inputs, or none, to its output: switches at once or crossfades, by message or by a control signal sample by sample" \
  "mcs.lanepick~" "lanepick~ on one multichannel signal, whose channels are the inputs (Pd 0.54 and later)" \
  >"$dek.txt"

say "$dek"
say "platforms: ${held[*]}; folders: ${folders[*]}"
