#!/usr/bin/env bash
# Assembles the folder a user drops into the host: the module file, the
# reference pages and the example scores, and the renderer with what it
# loads beside it (the module file and the stand-in host's two DLLs), so
# that the examples can be played without the host.
#   windows/package.sh [BUILD_DIR]    (default build/windows)
# The folder is BUILD_DIR/package/lanepick; it is made anew each time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/windows}")
module="$build/bin/lanepick~.qpl64"
package="$build/package/lanepick"

if [ ! -f "$module" ]; then
  echo "package: no module file $module; build the windows preset first" >&2
  exit 1
fi

rm -rf "$package"
mkdir -p "$package/externals" "$package/docs" "$package/examples"
cp "$module" "$package/externals/"
if [ -d "$root/docs" ]; then
  cp -R "$root/docs/." "$package/docs/"
fi
if [ -z "$(ls -A "$package/docs")" ]; then
  rmdir "$package/docs"
  echo "package: note: docs/ has no reference page yet" >&2
fi
cp "$root"/examples/*.score "$package/examples/"
if [ -f "$build/bin/lanepick-render.exe" ]; then
  mkdir -p "$package/renderer"
  cp "$build/bin/lanepick-render.exe" "$build/bin/QuorAPI.dll" "$build/bin/QuorAudio.dll" "$module" "$package/renderer/"
else
  echo "package: note: no lanepick-render.exe in $build/bin; the package has no renderer" >&2
fi

echo "package: $package"
(cd "$package" && find . -type f | sort | sed 's|^\./|  |')
