#!/usr/bin/env bash
# Assembles the Windows package: the module file the user puts where the host
# looks for modules, README.txt, the licence, the reference pages as HTML and
# text, the example scores, and the renderer with the stand-in host's two
# DLLs in a folder of its own (it finds the module in the folder above):
#   windows/package.sh [BUILD_DIR]    (default build/windows)
# The folder is BUILD_DIR/package/lanepick, made anew each time, and the same
# folder zipped is BUILD_DIR/package/lanepick-VERSION-windows-x64.zip, with
# the version the build was configured with. Text files have CRLF line ends.
# Needs groff, zip and Debian's python3-markdown (for /usr/bin/python3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/windows}")
bin="$build/bin"
packages="$build/package"
package="$packages/lanepick"

for file in lanepick~.qpl64 lanepick-render.exe QuorAPI.dll QuorAudio.dll; do
  if [ ! -f "$bin/$file" ]; then
    echo "package: no $bin/$file; build the windows preset first" >&2
    exit 1
  fi
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if [ -z "$version" ]; then
  echo "package: no project version in $build/CMakeCache.txt" >&2
  exit 1
fi
zipfile="$packages/lanepick-$version-windows-x64.zip"

crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }

rm -rf "$package" "$zipfile"
mkdir -p "$package/renderer" "$package/examples"
cp "$bin/lanepick~.qpl64" "$package/"
cp "$bin/lanepick-render.exe" "$bin/QuorAPI.dll" "$bin/QuorAudio.dll" "$package/renderer/"
cp "$root"/examples/*.score "$package/examples/"
# Manual pages the build made from docs/ (with the version filled in) are
# read in place of their sources.
made_pages=()
for page in "$build"/man/*.[1-9]; do
  [ -f "$page" ] && made_pages+=("$page")
done
/usr/bin/python3 "$root/windows/reference_pages.py" "$root/docs" "$package/docs" "${made_pages[@]}"
crlf "$root/LICENSE" "$package/LICENSE.txt"
if [ -f "$root/CHANGELOG.md" ]; then
  crlf "$root/CHANGELOG.md" "$package/CHANGELOG.txt"
  changelog='s/^@CHANGELOG@//'
else
  changelog='/^@CHANGELOG@/d'
fi
sed -e "s/@VERSION@/$version/g" -e "$changelog" "$root/windows/README.txt.in" >"$package/README.tmp"
crlf "$package/README.tmp" "$package/README.txt"
rm "$package/README.tmp"

(cd "$packages" && find lanepick -type f | LC_ALL=C sort | zip -q -X "$zipfile" -@)

echo "package: $package"
(cd "$package" && find . -type f | LC_ALL=C sort | sed 's|^\./|  |')
echo "package: $zipfile"
