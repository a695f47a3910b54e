#!/usr/bin/env bash
# The Windows test leg:
#   windows/test-leg.sh [NATIVE_BUILD_DIR]    (default build/default)
#
# Cross-builds the windows preset (lanepick~.qpl64, the stand-in host's DLLs,
# the test suites and lanepick-render.exe), checks the module file with
# objdump, runs the test suites under wine, renders every example score and
# the scores in tests/windows/scores with the native renderer of
# NATIVE_BUILD_DIR (built beforehand) and with the Windows one, requires their
# outputs and event logs to be identical byte for byte, and assembles the
# package folder build/windows/package/lanepick.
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

say() { echo "windows leg: $*"; }

# ---- Prerequisites ---------------------------------------------------------

# Each package with a file that shows it is installed.
requirements=(
  "g++-mingw-w64-x86-64-posix:/usr/bin/x86_64-w64-mingw32-g++-posix"
  "binutils-mingw-w64-x86-64:/usr/bin/x86_64-w64-mingw32-objdump"
  "wine64:/usr/lib/wine/wine64"
  "googletest:/usr/src/googletest/CMakeLists.txt"
  "libcli11-dev:/usr/include/CLI/CLI.hpp"
  "nlohmann-json3-dev:/usr/include/nlohmann/json.hpp"
)
missing_packages() {
  local entry
  for entry in "${requirements[@]}"; do
    [ -e "${entry#*:}" ] || echo "${entry%%:*}"
  done
}

missing=$(missing_packages | paste -sd ' ')
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    say "installing $missing"
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086
    if ! apt-get install -y --no-install-recommends $missing; then
      apt-get update
      # shellcheck disable=SC2086
      apt-get install -y --no-install-recommends $missing
    fi
    missing=$(missing_packages | paste -sd ' ')
    if [ -n "$missing" ]; then
      say "FAILED: still missing after installing: $missing"
      exit 1
    fi
  else
    say "skipped: it needs the Debian packages $missing (all it uses: ${requirements[*]%%:*})"
    say "install them as root with: apt-get install $missing"
    exit 0
  fi
fi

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
say "configuring and building the windows preset"
mkdir -p "$build"
cmake --preset windows >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; say "FAILED: configure"; exit 1; }
cmake --build --preset windows

# ---- The module file, and the suites under wine ------------------------------

say "checking the module file"
ctest --preset windows -L module-file

say "running the test suites under wine"
ctest --preset windows -LE module-file

# ---- Renders, native against Windows -------------------------------------------

out="$build/render"
rm -rf "$out"
mkdir -p "$out/native" "$out/windows"
say "rendering with $renderer and with bin/lanepick-render.exe under wine"
passed=0
failed=0
for score in examples/*.score tests/windows/scores/*.score; do
  name=$(basename "$(dirname "$score")")-$(basename "$score" .score)
  native_status=0
  "$renderer" -o "$out/native/$name.txt" "$score" >"$out/native/$name.log" 2>"$out/native/$name.err" || native_status=$?
  # Paths relative to the project root: the Windows renderer takes a word that
  # begins with "/" for an option.
  windows_status=0
  "$run" "$prefix" "$build/bin/lanepick-render.exe" -o "build/windows/render/windows/$name.txt" "$score" \
    >"$out/windows/$name.log" 2>"$out/windows/$name.err" || windows_status=$?
  problems=()
  [ "$native_status" = 0 ] || problems+=("native renderer exited $native_status: $(head -c 300 "$out/native/$name.err")")
  [ "$windows_status" = 0 ] || problems+=("Windows renderer exited $windows_status: $(head -c 300 "$out/windows/$name.err")")
  if [ ${#problems[@]} = 0 ]; then
    for kind in txt log; do
      if ! cmp -s "$out/native/$name.$kind" "$out/windows/$name.$kind"; then
        problems+=("$kind differs: $(cmp "$out/native/$name.$kind" "$out/windows/$name.$kind" 2>&1 || true)")
      fi
    done
  fi
  if [ ${#problems[@]} = 0 ]; then
    echo "  same: $score ($(wc -l <"$out/native/$name.txt") samples, $(wc -l <"$out/native/$name.log") events)"
    passed=$((passed + 1))
  else
    for problem in "${problems[@]}"; do echo "  DIFFERENT: $score: $problem"; done
    failed=$((failed + 1))
  fi
done
echo "windows-render: $passed passed, $failed failed"

# ---- Package ---------------------------------------------------------------------

"$root/windows/package.sh" "$build"

say "done in $((SECONDS - started)) s"
[ "$failed" = 0 ]
