#!/usr/bin/env bash
# The Windows test leg:
#   windows/test-leg.sh [NATIVE_BUILD_DIR]    (default build/default)
#
# Builds libsndfile for Windows from Debian's source package, once (kept in
# build/windows/libsndfile), cross-builds the windows preset
# (lanepick~.qpl64, the stand-in host's DLLs, the test suites and
# lanepick-render.exe), checks the module file with objdump, runs the test
# suites under wine, renders every example score and the scores in
# tests/windows/scores with the native renderer of NATIVE_BUILD_DIR (built
# beforehand) and with the Windows one, as text and as .wav, requires their
# outputs and event logs to be identical byte for byte, assembles the package
# (build/windows/package: the folder lanepick and its zip), checks it, and
# plays the command its README.txt gives with the renderer unzipped from it.
#
# The Debian packages it needs are installed when missing, if it runs as root
# with apt-get; otherwise it names them, says the leg was skipped and exits 0.
# Any failure exits non-zero.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
native=$(realpath -m "${1:-$root/build/default}")
build="$root/build/windows"
prefix="$build/wineprefix"
run="$root/windows/wine-run.sh"
started=$SECONDS

# Each line with the seconds since the leg started, so that its phases can be timed.
say() { echo "windows leg: [$((SECONDS - started)) s] $*"; }

# ---- Prerequisites ---------------------------------------------------------

# Each package with a file that shows it is installed.
requirements=(
  "g++-mingw-w64-x86-64-posix:/usr/bin/x86_64-w64-mingw32-g++-posix"
  "binutils-mingw-w64-x86-64:/usr/bin/x86_64-w64-mingw32-objdump"
  "wine64:/usr/lib/wine/wine64"
  "googletest:/usr/src/googletest/CMakeLists.txt"
  "libcli11-dev:/usr/include/CLI/CLI.hpp"
  "nlohmann-json3-dev:/usr/include/nlohmann/json.hpp"
  "libsndfile1-dev:/usr/include/sndfile.h"
  "dpkg-dev:/usr/bin/dpkg-source"
  "python3-markdown:/usr/lib/python3/dist-packages/markdown/__init__.py"
  "groff-base:/usr/bin/groff"
  "zip:/usr/bin/zip"
  "unzip:/usr/bin/unzip"
  "bsdutils:/usr/bin/script"
)
. "$root/scripts/packages.sh"
require_packages

renderer="$native/bin/lanepick-render"
if [ ! -x "$renderer" ]; then
  say "FAILED: no native renderer $renderer; build the native tree first"
  exit 1
fi

# Our wine server goes when the leg ends, however it ends.
stop_wine() {
  local server=/usr/lib/wine/wineserver64
  [ -x "$server" ] || server=$(command -v wineserver || true)
  if [ -n "$server" ] && [ -d "$prefix" ]; then
    WINEPREFIX=$prefix "$server" -k 2>/dev/null || true
  fi
}
trap stop_wine EXIT

# ---- Build -----------------------------------------------------------------

cd "$root"
say "libsndfile for Windows (built once, kept in build/windows/libsndfile)"
sndfile_status=0
bash "$root/windows/libsndfile.sh" "$build/libsndfile" || sndfile_status=$?
if [ "$sndfile_status" = 2 ]; then
  say "skipped: it needs Debian's source of libsndfile, which only root can add to apt's sources"
  exit 0
elif [ "$sndfile_status" != 0 ]; then
  say "FAILED: libsndfile for Windows"
  exit 1
fi

say "configuring and building the windows preset"
mkdir -p "$build"
cmake --preset windows >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; say "FAILED: configure"; exit 1; }
cmake --build --preset windows

# ---- The module file, and the suites under wine ------------------------------

say "checking the module file, and the checks of the package"
ctest --preset windows -L 'module-file|package'

say "running the test suites under wine"
ctest --preset windows -LE 'module-file|package'

# ---- Renders, native against Windows -------------------------------------------

out="$build/render"
rm -rf "$out"
mkdir -p "$out/native" "$out/windows" "$out/scores"
say "rendering with $renderer and with bin/lanepick-render.exe under wine"
passed=0
failed=0

# render NAME SCORE KIND [OPTION...]: SCORE played by both renderers into
# NAME.KIND, and with the log unless -q is among the options; both must
# succeed and write the same bytes.
render() {
  local name=$1 score=$2 kind=$3
  shift 3
  local native_status=0 windows_status=0 problems=() compared=("$kind")
  [[ " $* " == *" -q "* ]] || compared+=(log)
  "$renderer" "$@" -o "$out/native/$name.$kind" "$score" \
    >"$out/native/$name.log" 2>"$out/native/$name.err" || native_status=$?
  # Paths relative to the project root: the Windows renderer takes a word
  # that begins with "/" for an option.
  "$run" "$prefix" "$build/bin/lanepick-render.exe" "$@" -o "build/windows/render/windows/$name.$kind" "$score" \
    >"$out/windows/$name.log" 2>"$out/windows/$name.err" || windows_status=$?
  [ "$native_status" = 0 ] || problems+=("native renderer exited $native_status: $(head -c 300 "$out/native/$name.err")")
  [ "$windows_status" = 0 ] || problems+=("Windows renderer exited $windows_status: $(head -c 300 "$out/windows/$name.err")")
  if [ ${#problems[@]} = 0 ]; then
    local file
    for file in "${compared[@]/#/$name.}"; do
      if ! cmp -s "$out/native/$file" "$out/windows/$file"; then
        problems+=("$file differs: $(cmp "$out/native/$file" "$out/windows/$file" 2>&1 || true)")
      fi
    done
  fi
  if [ ${#problems[@]} = 0 ]; then
    echo "  same: $name.$kind ($(wc -c <"$out/native/$name.$kind") bytes${compared[1]:+, $(wc -l <"$out/native/$name.log") events})"
    passed=$((passed + 1))
  else
    for problem in "${problems[@]}"; do echo "  DIFFERENT: $name.$kind from $score: $problem"; done
    failed=$((failed + 1))
  fi
}

scores=(examples/*.score tests/windows/scores/*.score)
for score in "${scores[@]}"; do
  name=$(basename "$(dirname "$score")")-$(basename "$score" .score)
  render "$name" "$score" txt
  render "$name" "$score" wav -q
done
# Every sample format of libsndfile's, on scores that reach and pass full scale.
for score in tests/windows/scores/generator-shapes.score tests/windows/scores/over-full-scale.score; do
  for format in f64 s24 s16; do
    render "$(basename "$score" .score)-$format" "$score" wav -q --format "$format"
  done
done
# A .wav written by the native renderer, read back by both through libsndfile.
cp "$out/native/generator-shapes-s24.wav" "$out/scores/input.wav"
printf '%s\n' "box lanepick~ 1 1" "rate 44100" "length 0.5 s" "input 1 file input.wav" >"$out/scores/wav-input.score"
render wav-input build/windows/render/scores/wav-input.score txt
echo "windows-render: $passed passed, $failed failed"

# ---- Package ---------------------------------------------------------------------

say "assembling and checking the package"
"$root/windows/package.sh" "$build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zipfile="$build/package/lanepick-$version-windows-x64.zip"
package_failed=0
python3 "$root/tests/windows/check_package.py" "$build/package/lanepick" --zip "$zipfile" --version "$version" ||
  package_failed=1

# README.txt's own command, run in the unzipped folder by the renderer there,
# with nothing of the build on its path, must write what the native renderer
# writes for the same score.
unzipped="$build/unzipped"
rm -rf "$unzipped"
mkdir -p "$unzipped"
unzip -q "$zipfile" -d "$unzipped"
command=$(grep -m 1 '^ *renderer\\lanepick-render\.exe ' "$unzipped/lanepick/README.txt" | tr -d '\r' || true)
read -r -a words <<<"$command"
score=${words[1]:-}
played=${words[${#words[@]} - 1]:-}
if [ ${#words[@]} != 4 ] || [ "${words[2]}" != -o ] || [ ! -f "examples/$(basename "${score//\\//}")" ]; then
  say "FAILED: README.txt gives no command of the form renderer\\lanepick-render.exe examples\\NAME.score -o OUT.wav"
  package_failed=1
else
  "$renderer" -q -o "$out/native/readme.wav" "examples/$(basename "${score//\\//}")" 2>/dev/null
  readme_status=0
  (cd "$unzipped/lanepick" && env -u WINEPATH "$run" "$prefix" "${words[@]}" >"$unzipped/readme.log" 2>&1) ||
    readme_status=$?
  if [ "$readme_status" != 0 ]; then
    say "FAILED: README.txt's command exited $readme_status: $(head -c 300 "$unzipped/readme.log")"
    package_failed=1
  elif ! cmp "$out/native/readme.wav" "$unzipped/lanepick/$played"; then
    say "FAILED: README.txt's command wrote another $played than the native renderer"
    package_failed=1
  else
    say "README.txt's command, in the unzipped package: $played as the native renderer writes it"
  fi
fi

say "done in $((SECONDS - started)) s"
[ "$failed" = 0 ] && [ "$package_failed" = 0 ]
