#!/usr/bin/env bash
# The Windows test leg:
#   scripts/windows-leg.sh [NATIVE_BUILD_DIR]    (default build/default)
#
# Builds libsndfile for Windows from Debian's source package, once (kept in
# build/windows/libsndfile), cross-builds the windows preset
# (lanepick~.qpl64, the stand-in host's DLLs, the test suites and
# lanepick-render.exe), checks the module file with objdump, runs the test
# suites under wine, renders every example score and every score of
# tests/leg-scores with the native renderer of NATIVE_BUILD_DIR (built
# beforehand) and with the Windows one, as text, raw doubles and .wav, and
# some of them in every sample format and as .aiff (scripts/renders.sh),
# requires their outputs and event logs to be identical byte for byte, and
# that .flac be refused in one line, assembles the package
# (build/windows/package: the folder lanepick and its zip), checks it, and
# plays the command its README.txt gives with the renderer unzipped from it.
#
# lanepick~ for Pd on Windows: Pd 0.55 for Windows, float and pd64, is built
# once (windows/pd.sh, kept in build/windows/pd), and the windows preset
# builds the external for each against its pd.dll; they go into the native
# Pd package folders (NATIVE_BUILD_DIR/package/lanepick~ and, where it is
# there, mcs.lanepick~ under that variant's names). Every recording scenario
# of the native Pd suite plays in both Pds under wine (scripts/pd-runs.sh),
# from folders whose names hold spaces: float recordings must be identical to
# the native Pd's, pd64's (64-bit float WAVs) equal to the renderer's output
# bit for bit. The help patches must open in both with nothing on the
# console, and the package folders copied into the user's %APPDATA%\Pd must
# be found there without a path.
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
  "make:/usr/bin/make"
  "xz-utils:/usr/bin/xz"
  "debian-archive-keyring:/usr/share/keyrings/debian-archive-keyring.gpg"
  "bsdutils:/usr/bin/script"
)
. "$root/scripts/packages.sh"
require_packages

. "$root/scripts/renders.sh"

wine_server() {
  if [ -x /usr/lib/wine/wineserver64 ]; then echo /usr/lib/wine/wineserver64; else command -v wineserver || true; fi
}

# One wine server for the whole leg, with its services started here, apart
# from any test's output. A server left to itself shuts down between two
# short tests, and a program started just then can end at once, with no
# output: a suite failing now and then for nothing.
start_wine() {
  local server
  server=$(wine_server)
  [ -n "$server" ] || return 0
  # The server the build's test discovery started ends first.
  WINEPREFIX=$prefix "$server" -w
  WINEPREFIX=$prefix "$server" -p </dev/null >/dev/null 2>&1
  "$run" "$prefix" cmd /c exit </dev/null >/dev/null 2>&1
}

# Our wine server goes when the leg ends, however it ends.
stop_wine() {
  local server
  server=$(wine_server)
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

say "Pd 0.55 for Windows, float and pd64 (built once, kept in build/windows/pd)"
bash "$root/windows/pd.sh" "$build" || { say "FAILED: Pd for Windows"; exit 1; }

say "configuring and building the windows preset"
mkdir -p "$build"
cmake --preset windows >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; say "FAILED: configure"; exit 1; }
cmake --build --preset windows

# ---- The module file, and the suites under wine ------------------------------

start_wine

say "checking the module file, and the checks of the package"
ctest --preset windows -L 'module-file|package'

say "running the test suites under wine"
ctest --preset windows -LE 'module-file|package'

# ---- Renders, native against Windows -------------------------------------------

renders=build/windows/render
rm -rf "$renders"
platform=windows
platform_renderer=("$run" "$prefix" "$build/bin/lanepick-render.exe")
say "rendering with $renderer and with bin/lanepick-render.exe under wine"
compare_every_score
# Every sample format of libsndfile's, on scores that reach and pass full scale.
for score in tests/leg-scores/generator-shapes.score tests/leg-scores/over-full-scale.score; do
  for format in f64 s24 s16; do
    compare_render "$(basename "$score" .score)-$format" "$score" wav -q --format "$format"
  done
done
# AIFF, which both libsndfile builds have, in a float and an integer format.
for format in f32 s24; do
  compare_render "generator-shapes-aiff-$format" tests/leg-scores/generator-shapes.score aiff -q --format "$format"
done
# FLAC, which the Windows build of libsndfile lacks: refused before rendering, in one line.
flac_status=0
"${platform_renderer[@]}" -o "$renders/windows/refused.flac" tests/leg-scores/generator-shapes.score \
  >"$renders/windows/refused.log" 2>"$renders/windows/refused.err" || flac_status=$?
flac_said=$(tr -d '\r' <"$renders/windows/refused.err")
if [ "$flac_status" = 1 ] && [ ! -e "$renders/windows/refused.flac" ] &&
  [ "$flac_said" = "lanepick-render: this build writes no .flac (its libsndfile has no FLAC); use .wav, .aiff, .txt or .f64" ]; then
  echo "  refused: .flac, in one line before rendering"
  render_passed=$((render_passed + 1))
else
  echo "  NOT REFUSED AS IT SHOULD BE: .flac (exit $flac_status): $flac_said"
  render_failed=$((render_failed + 1))
fi
# A .wav written by the native renderer, read back by both through libsndfile.
mkdir -p "$renders/scores"
cp "$renders/native/generator-shapes-s24.wav" "$renders/scores/input.wav"
printf '%s\n' "box lanepick~ 1 1" "rate 44100" "length 0.5 s" "input 1 file input.wav" >"$renders/scores/wav-input.score"
compare_render wav-input "$renders/scores/wav-input.score" txt
report_renders

# ---- lanepick~ in Pd for Windows --------------------------------------------------

native_package="$native/package"
if [ ! -d "$native_package/lanepick~" ]; then
  say "FAILED: no native Pd package folder $native_package/lanepick~; build the native tree first"
  exit 1
fi
. "$root/scripts/cases.sh"
. "$root/scripts/pd-runs.sh"

say "checking the Pd externals and putting them into the native Pd package folders"
for bits in 32 64; do
  file="lanepick~.windows-amd64-$bits.dll"
  external="$build/pd/$file"
  problems=()
  if [ ! -f "$external" ]; then
    problems+=("not built")
  else
    dump=$(x86_64-w64-mingw32-objdump -p "$external")
    grep -q '^Magic.*20b' <<<"$dump" && grep -q 'x86-64' < <(x86_64-w64-mingw32-objdump -f "$external") ||
      problems+=("not a 64-bit x86-64 DLL")
    grep -qE '^\s+\[ *[0-9]+\] lanepick_tilde_setup$' <<<"$dump" || problems+=("does not export lanepick_tilde_setup")
    # Nothing beside the external but Pd's own files: the C++ run-time is in it.
    others=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | grep -vxE 'KERNEL32.dll|msvcrt.dll|pd.dll' | paste -sd ' ' || true)
    [ -z "$others" ] || problems+=("imports $others")
    cp "$external" "$native_package/lanepick~/"
    if [ -d "$native_package/mcs.lanepick~" ]; then
      cp "$external" "$native_package/mcs.lanepick~/mcs.${file}"
    fi
  fi
  report "$file"
done

# The float size of each Pd for Windows, as its external's name gives it.
declare -A bits_of=([float]=32 [double]=64)

# pd_windows PRECISION DIR ARGUMENT...: Pd for Windows (float or double) in
# DIR, headless, its console into DIR/console.txt. The problems found go to
# the array problems; where the console must be empty, so says EMPTY=1, and
# where it must say the errors of a native Pd's console (those a case
# expects) and no others, EXPECTED names that console's file.
pd_windows() {
  local precision=$1 dir=$2 status=0
  shift 2
  (cd "$dir" && timeout 120 "$run" "$prefix" "$build/pd/$precision/bin/pd.com" -nogui -batch -nosound -noprefs \
    -stderr -r 44100 "$@" >console.txt 2>&1) || status=$?
  [ "$status" = 0 ] || problems+=("Pd exited $status: $(tail -c 300 "$dir/console.txt")")
  if [ "${EMPTY:-0}" = 1 ]; then
    [ ! -s "$dir/console.txt" ] || problems+=("the console says: $(head -c 300 "$dir/console.txt")")
  else
    same_console_errors "the console" "$dir/console.txt" "${EXPECTED:-}"
  fi
}

# compare_recordings PRECISION SCENARIO DIR: the float Pd's recordings in DIR
# must be identical to the native Pd's in SCENARIO; pd64's equal to the
# renders there, bit for bit.
compare_recordings() {
  local precision=$1 scenario=$2 dir=$3 recordings
  if [ "$precision" = float ]; then
    same_recordings "$scenario" "$dir"
  elif ! python3 "$root/tests/windows/pd64_recordings.py" "$scenario" "$dir" >"$dir/compared.txt"; then
    problems+=("$(grep -m 3 FAIL "$dir/compared.txt" | paste -sd ' ')")
  fi
}

# prepare PRECISION SCENARIO DIR: the scenario's patch and inputs in DIR; in
# pd64 the patch writes 64-bit float WAVs.
prepare() {
  copy_scenario "$2" "$3"
  [ "$1" = float ] || sed -i 's/write -bytes 4 /write -bytes 8 /g' "$3/case.pd"
}

say "playing the native Pd suite's scenarios, to play them again in Pd for Windows"
play_native_pd "$native" "$build/pd-native.log" PdAgainstRenderer || { say "FAILED: the native Pd suite"; exit 1; }

# Folders whose names hold spaces, as Windows users' do.
runs="$build/pd runs"
search="$runs/Pd externals/lanepick~"
rm -rf "$runs"
mkdir -p "$runs/Pd externals"
cp -r "$native_package"/. "$runs/Pd externals/"

# The float Pd plays the scenarios of Linux's Pd 0.55 and pd64 those of
# Linux's pd64, where the native suite played them (mcs.lanepick~'s among
# them); else those of the machine's Pd.
kind_of() {
  case $(scenario_pd "$1") in
    Pd055) echo float ;;
    Pd64) echo double ;;
    *) if compgen -G "$native/tests/pd/runs/Pd055_*" >/dev/null; then echo none; else echo both; fi ;;
  esac
}

say "playing the scenarios in Pd for Windows under wine, float and pd64, with -path \"$search\""
declare -A first_played # the first scenario each precision played
mapfile -t scenarios < <(pd_scenarios "$native")
for scenario in "${scenarios[@]}"; do
  kind=$(kind_of "$scenario")
  [ "$kind" != none ] || continue
  for precision in float double; do
    [ "$kind" = both ] || [ "$kind" = "$precision" ] || continue
    [ -n "${first_played[$precision]:-}" ] || first_played[$precision]=$scenario
    dir="$runs/$precision/$(basename "$scenario")"
    prepare "$precision" "$scenario" "$dir"
    problems=()
    EXPECTED="$scenario/console.txt" pd_windows "$precision" "$dir" -path "$runs/Pd externals" -path "$search" case.pd
    [ ${#problems[@]} != 0 ] || compare_recordings "$precision" "$scenario" "$dir"
    report "$precision $(basename "$scenario")"
  done
done
if [ -z "${first_played[float]:-}" ] || [ -z "${first_played[double]:-}" ]; then
  say "FAILED: the native Pd suite left no scenarios for the float Pd or pd64"
  exit 1
fi

# The comparison of pd64's recordings sees one changed bit.
problems=()
tampered="$runs/tampered"
cp -r "$runs/double/$(basename "${first_played[double]}")" "$tampered"
printf '\001' | dd of="$tampered/out0.wav" bs=1 seek=$(($(stat -c %s "$tampered/out0.wav") - 8)) conv=notrunc status=none
if python3 "$root/tests/windows/pd64_recordings.py" "${first_played[double]}" "$tampered" >"$tampered/compared.txt"; then
  problems+=("a recording with one changed bit passed for the renderer's")
fi
report "pd64's comparison finds a changed bit"

quitter='#N canvas 0 0 400 300 12;
#X obj 10 10 loadbang;
#X obj 10 40 delay 10;
#X msg 10 70 \; pd quit;
#X connect 0 0 1 0;
#X connect 1 0 2 0;'
say "opening the help patches in Pd for Windows"
for precision in float double; do
  for help in "$runs/Pd externals"/*/*-help.pd; do
    dir="$runs/help $precision $(basename "$help" .pd)"
    mkdir -p "$dir"
    printf '%s\n' "$quitter" >"$dir/quit.pd"
    problems=()
    EMPTY=1 pd_windows "$precision" "$dir" -path "$runs/Pd externals" -path "$search" "$help" quit.pd
    report "$precision opens $(basename "$help") with nothing on the console"
  done
done

# The variant's folder, where the package has it, loads its own copy of the
# external, whose setup routine registers both classes.
if [ -d "$runs/Pd externals/mcs.lanepick~" ]; then
  for precision in float double; do
    bits=${bits_of[$precision]}
    dir="$runs/variant $precision"
    mkdir -p "$dir"
    printf '%s\n' "$quitter" '#X obj 10 200 mcs.lanepick~ 2 1;' >"$dir/variant.pd"
    problems=()
    pd_windows "$precision" "$dir" -verbose -path "$runs/Pd externals/mcs.lanepick~" variant.pd
    grep -qF "mcs.lanepick~/mcs.lanepick~.windows-amd64-$bits.dll and succeeded" "$dir/console.txt" ||
      problems+=("Pd did not load mcs.lanepick~.windows-amd64-$bits.dll")
    report "$precision creates [mcs.lanepick~ 2 1] from the variant's folder"
  done
fi

# Pd 0.55 for Windows searches %APPDATA%\Pd by itself (-verbose lists it),
# not Documents\Pd\externals, which only its GUI's preferences add.
user_folder="$prefix/drive_c/users/$(id -un)/AppData/Roaming/Pd"
say "the package folders in the user's folder $user_folder, found without a path"
remove_installed() {
  local folder
  for folder in "$native_package"/*/; do rm -rf "${user_folder:?}/$(basename "$folder")"; done
}
remove_installed
mkdir -p "$user_folder"
cp -r "$native_package"/. "$user_folder/"
for precision in float double; do
  bits=${bits_of[$precision]}
  dir="$runs/installed $precision"
  prepare "$precision" "${first_played[$precision]}" "$dir"
  problems=()
  pd_windows "$precision" "$dir" -verbose case.pd
  grep -qF "AppData/Roaming/Pd/lanepick~/lanepick~.windows-amd64-$bits.dll and succeeded" "$dir/console.txt" ||
    problems+=("Pd did not load lanepick~.windows-amd64-$bits.dll from the user's folder")
  [ ${#problems[@]} != 0 ] || compare_recordings "$precision" "${first_played[$precision]}" "$dir"
  report "$precision finds the package in %APPDATA%\\Pd"
done
remove_installed
echo "windows-pd: $cases_passed passed, $cases_failed failed"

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
  "$renderer" -q -o "$renders/native/readme.wav" "examples/$(basename "${score//\\//}")" 2>/dev/null
  readme_status=0
  (cd "$unzipped/lanepick" && env -u WINEPATH "$run" "$prefix" "${words[@]}" >"$unzipped/readme.log" 2>&1) ||
    readme_status=$?
  if [ "$readme_status" != 0 ]; then
    say "FAILED: README.txt's command exited $readme_status: $(head -c 300 "$unzipped/readme.log")"
    package_failed=1
  elif ! cmp "$renders/native/readme.wav" "$unzipped/lanepick/$played"; then
    say "FAILED: README.txt's command wrote another $played than the native renderer"
    package_failed=1
  else
    say "README.txt's command, in the unzipped package: $played as the native renderer writes it"
  fi
fi

say "done in $((SECONDS - started)) s"
[ "$render_failed" = 0 ] && [ "$cases_failed" = 0 ] && [ "$package_failed" = 0 ]
