#!/usr/bin/env bash
# The package for Pd's package manager, as the package manager and each Pd
# meet it:
#   tests/deken/deken_package_test.sh [BUILD_DIR]    (default build/default)
# Reads the .dek that scripts/deken-package.sh wrote into BUILD_DIR/deken with
# the package manager's own code (Debian's pd-deken): its file name parser
# must give lanepick~, the project's version and the platforms whose
# externals the package holds, and its platform check must offer the package
# to exactly those Pds. The digest beside it must be the one the package
# manager checks. Then the package, unzipped by the package manager's own
# installer where Pd looks, under a fresh home folder, must be found, without
# -path, by Debian's Pd 0.53, by Pd 0.55 and pd64 of bookworm-backports
# (unpacked into BUILD_DIR once) and, when the Windows leg has built it, by
# Pd 0.55 for Windows (float and pd64) under wine in its user folder; each
# must play a crossfade. A Pd whose platform the package lacks is skipped,
# and named. Before that, scripts/deken-package.sh runs on made-up package
# folders: the names it gives and the externals it refuses.
#
# Needs pd-deken and tcl (installed by scripts/setup.sh). Prints one line per
# case and "deken: N passed, N failed, N skipped"; exits 1 when any failed.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$root/build/default}")
work="$build/deken-test"
plugin=/usr/lib/pd/extra/deken-plugin/deken-plugin.tcl
say() { echo "deken: $*"; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
dek=$(find "$build/deken" -maxdepth 1 -name '*.dek' 2>/dev/null | head -n 1)
[ -n "$dek" ] || { say "FAILED: no .dek in $build/deken; run scripts/deken-package.sh first"; exit 1; }
[ -f "$plugin" ] || { say "FAILED: no $plugin (Debian: pd-deken)"; exit 1; }
file=$(basename "$dek")
. "$root/scripts/cases.sh"
skipped=0

# What the package holds, by the files in it.
rm -rf "$work"
mkdir -p "$work/unzipped"
unzip -q "$dek" -d "$work/unzipped"
holds() { [ -f "$work/unzipped/lanepick~/$1" ]; }
expected=()
holds "lanepick~.pd_linux" || holds "lanepick~.linux-amd64-32.so" && expected+=(Linux-amd64-32)
holds "lanepick~.l_arm64" || holds "lanepick~.linux-arm64-32.so" && expected+=(Linux-arm64-32)
holds "lanepick~.windows-amd64-32.dll" && expected+=(Windows-amd64-32)
holds "lanepick~.linux-amd64-64.so" && expected+=(Linux-amd64-64)
holds "lanepick~.linux-arm64-64.so" && expected+=(Linux-arm64-64)
holds "lanepick~.windows-amd64-64.dll" && expected+=(Windows-amd64-64)

# ---- The package manager's own code ------------------------------------------

# The package manager's procedures, taken from its plugin one by one: the
# plugin as a whole needs Pd's GUI.
procedure() {
  awk -v name="$1" '$1 == "proc" && $2 == name { p = 1 } p { print } p && /^}/ { exit }' "$plugin"
}
{
  echo 'namespace eval ::deken::utilities {}'
  echo 'set ::deken::searchtype name'
  echo 'set ::deken::userplatform {}'
  echo 'set ::deken::platform(bits) 64'
  echo 'set ::deken::architecture_substitutes(x86_64) [list amd64]'
  echo 'set ::deken::architecture_substitutes(amd64) [list x86_64]'
  procedure ::deken::utilities::parse_filename
  procedure ::deken::architecture_match
  # shellcheck disable=SC2016
  echo 'lassign [::deken::utilities::parse_filename [lindex $argv 0]] name version archs'
  echo 'puts "name $name"; puts "version $version"; puts "archs [join $archs { }]"'
  echo 'foreach host {{Linux amd64 32} {Linux arm64 32} {Windows amd64 32} {Linux amd64 64} {Linux arm64 64}
    {Windows amd64 64} {Darwin amd64 32} {Darwin arm64 32} {Linux i386 32} {Windows i386 32}} {
    lassign $host ::deken::platform(os) ::deken::platform(machine) ::deken::platform(floatsize)
    puts "offered [join $host -] [::deken::architecture_match $archs]"
  }'
} >"$work/deken.tcl"
# The package manager's installer: it unzips a package into a folder where
# Pd looks.
{
  echo 'namespace eval ::deken::utilities {}'
  echo 'proc ::deken::statuspost {args} {}'
  echo 'proc ::deken::post {args} { puts [lindex $args 0] }'
  echo 'proc ::deken::utilities::debug {args} { puts [lindex $args 0] }'
  echo 'proc _ {text} { return $text }'
  procedure ::deken::utilities::unzipper
  procedure ::deken::utilities::extract
  # shellcheck disable=SC2016
  echo 'exit [expr {[::deken::utilities::extract [lindex $argv 0] [file tail [lindex $argv 1]] [lindex $argv 1]] ? 0 : 1}]'
} >"$work/install.tcl"

problems=()
tclsh "$work/deken.tcl" "$file" >"$work/deken.txt" 2>&1 || problems+=("tclsh: $(head -c 300 "$work/deken.txt")")
[ "$(sed -n 's/^name //p' "$work/deken.txt")" = "lanepick~" ] || problems+=("$(grep -m 1 '^name' "$work/deken.txt")")
[ "$(sed -n 's/^version //p' "$work/deken.txt")" = "$version" ] ||
  problems+=("$(grep -m 1 '^version' "$work/deken.txt"), not $version")
[ "$(sed -n 's/^archs //p' "$work/deken.txt")" = "${expected[*]}" ] ||
  problems+=("$(grep -m 1 '^archs' "$work/deken.txt"), not ${expected[*]}")
report "the package manager reads $file as lanepick~ $version for ${expected[*]}"

problems=()
[ "$(grep -c '^offered ' "$work/deken.txt")" = 10 ] || problems+=("the platform check did not run for every Pd")
while read -r _ host offered; do
  want=0
  [[ " ${expected[*]} " == *" $host "* ]] && want=1
  [ "$offered" = "$want" ] || problems+=("$host: offered $offered")
done < <(grep '^offered ' "$work/deken.txt")
report "the package manager offers it to Pd on ${expected[*]} only, not macOS or 32-bit machines"

problems=()
[ "$(tr -d '\n' <"$dek.sha256")" = "$(sha256sum "$dek" | cut -d ' ' -f 1)" ] ||
  problems+=("$file.sha256 is not the digest alone")
report "$file.sha256 holds the digest the package manager compares"

problems=()
objects=$(cut -f 1 "$dek.txt" | paste -sd ' ')
[ "$objects" = "lanepick~ mcs.lanepick~" ] || problems+=("objects: $objects")
awk -F '\t' 'NF != 2 || $2 == "" { bad = 1 } END { exit bad }' "$dek.txt" || problems+=("a line without a description")
report "$file.txt lists lanepick~ and mcs.lanepick~, each with its description"

problems=()
for folder in "$build/package"/*/; do
  [ -d "$work/unzipped/$(basename "$folder")" ] || problems+=("no $(basename "$folder")/")
done
for needed in lanepick~-help.pd README.txt LICENSE; do
  holds "$needed" || problems+=("no lanepick~/$needed")
done
report "the package holds every package folder, the help patch, README.txt and LICENSE"

# ---- What the script names, on made-up package folders -------------------------

# Each case: a name, the files of its package folders (FOLDER/FILE=SOURCE, a
# SOURCE file of the unzipped package), and the .dek's name it must write, or
# FAIL with a part of what it must say.
x86=lanepick~/lanepick~.pd_linux
script_cases=(
  "only-linux|lanepick~/lanepick~.pd_linux=$x86|lanepick~[v9.8.7](Linux-amd64-32).dek"
  "a-folder-beside|lanepick~/lanepick~.pd_linux=$x86 mcs.lanepick~/mcs.lanepick~.pd_linux=$x86|lanepick~[v9.8.7](Linux-amd64-32).dek"
  "pd64-name-only|lanepick~/lanepick~.linux-amd64-64.so=$x86|lanepick~[v9.8.7](Linux-amd64-64).dek"
  "x86-named-arm64|lanepick~/lanepick~.pd_linux=$x86 lanepick~/lanepick~.l_arm64=$x86|FAIL lanepick~.l_arm64 is for x86-64, not aarch64"
  "no-external|lanepick~/README.txt=lanepick~/README.txt|FAIL holds no external"
)
for entry in "${script_cases[@]}"; do
  IFS='|' read -r case files want <<<"$entry"
  fixture="$work/script/$case"
  mkdir -p "$fixture/package"
  echo "CMAKE_PROJECT_VERSION:STATIC=9.8.7" >"$fixture/CMakeCache.txt"
  for placed in $files; do
    mkdir -p "$(dirname "$fixture/package/${placed%%=*}")"
    cp "$work/unzipped/${placed#*=}" "$fixture/package/${placed%%=*}"
  done
  problems=()
  status=0
  bash "$root/scripts/deken-package.sh" "$fixture" >"$fixture/out.txt" 2>&1 || status=$?
  if [[ $want == FAIL* ]]; then
    [ "$status" != 0 ] || problems+=("succeeded")
    grep -qF "${want#FAIL }" "$fixture/out.txt" || problems+=("said: $(head -c 300 "$fixture/out.txt")")
  elif [ "$status" != 0 ]; then
    problems+=("exited $status: $(head -c 300 "$fixture/out.txt")")
  else
    made=$(cd "$fixture/deken" && ls -- *.dek)
    [ "$made" = "$want" ] || problems+=("wrote $made")
    listed=$(unzip -Z1 "$fixture/deken/$made" | LC_ALL=C sort | paste -sd ' ')
    given=$(for placed in $files; do echo "${placed%%=*}"; done | LC_ALL=C sort | paste -sd ' ')
    [ "$listed" = "$given" ] || problems+=("holds $listed")
  fi
  report "deken-package.sh on $case"
done

# ---- Each Pd finds it ----------------------------------------------------------

# Input 1, then from frame 1024 a 20 ms crossfade to input 2, recorded.
play='#N canvas 0 0 600 400 12;
#X obj 10 100 lanepick~ 4 1 @ramptime 20;
#X obj 60 40 sig~ 0.25;
#X obj 150 40 sig~ 0.5;
#X obj 10 10 r lp;
#X obj 10 200 tabwrite~ rec;
#X obj 300 10 table rec 4096;
#X obj 300 40 loadbang;
#X obj 300 70 t b b b;
#X msg 300 100 \; pd dsp 1;
#X obj 300 130 delay 1024 1 samp;
#X msg 300 160 \; lp 2;
#X obj 300 190 delay 4096 1 samp;
#X obj 300 220 t b b;
#X msg 300 250 write -bytes 4 rec.wav rec;
#X obj 300 280 soundfiler;
#X msg 300 310 \; pd quit;
#X connect 1 0 0 1;
#X connect 2 0 0 2;
#X connect 3 0 0 0;
#X connect 0 0 4 0;
#X connect 6 0 7 0;
#X connect 7 2 8 0;
#X connect 7 1 4 0;
#X connect 7 0 9 0;
#X connect 7 0 11 0;
#X connect 9 0 10 0;
#X connect 11 0 12 0;
#X connect 12 1 13 0;
#X connect 13 0 14 0;
#X connect 12 0 15 0;'

# The recording: 0.25 up to the message, 0.5 once the 882-sample fade is over.
crossfade_played() {
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.index(b"data") + 8
samples = struct.unpack(f"<{(len(data) - at) // 4}f", data[at:])
sys.exit(0 if len(samples) == 4096 and set(samples[:1024]) == {0.25} and set(samples[1024 + 882:]) == {0.5} else 1)
EOF
}

# found_by NAME PLATFORM HOME FOLDER EXTERNAL COMMAND...: the package
# installed into FOLDER, under a fresh home folder HOME, by the package
# manager's installer; COMMAND (a Pd, headless, with
# -verbose) plays the patch in HOME/patch and must load EXTERNAL from there.
found_by() {
  local name=$1 platform=$2 home=$3 folder=$4 external=$5
  shift 5
  if [[ " ${expected[*]} " != *" $platform "* ]]; then
    echo "  skipped: $name: the package holds no external for $platform"
    skipped=$((skipped + 1))
    return
  fi
  problems=()
  rm -rf "$home"
  mkdir -p "$home/patch" "$folder"
  tclsh "$work/install.tcl" "$folder" "$dek" >"$home/install.txt" 2>&1 ||
    problems+=("the package manager's installer failed: $(head -c 300 "$home/install.txt")")
  printf '%s\n' "$play" >"$home/patch/play.pd"
  local status=0 said
  (cd "$home/patch" && HOME=$home timeout 300 "$@" -nogui -batch -nosound -noprefs -stderr -r 44100 -verbose play.pd \
    >console.txt 2>&1) || status=$?
  [ "$status" = 0 ] || problems+=("exited $status: $(tail -c 300 "$home/patch/console.txt")")
  grep -qF "lanepick~/$external and succeeded" "$home/patch/console.txt" ||
    problems+=("did not load lanepick~/$external from the installed package")
  said=$(console_errors "$home/patch/console.txt")
  if [ -n "$said" ]; then
    problems+=("the console: $(printf '%s\n' "$said" | head -3 | paste -sd ' ')")
  fi
  [ ${#problems[@]} != 0 ] || crossfade_played "$home/patch/rec.wav" || problems+=("rec.wav is not the crossfade")
  report "$name finds the installed package and plays"
}

found_by "Pd $(dpkg-query -W -f='${Version}' puredata-core)" Linux-amd64-32 "$work/pd-0.53" \
  "$work/pd-0.53/.local/lib/pd/extra" lanepick~.pd_linux pd

# Pd 0.55 and pd64 from bookworm-backports, unpacked once into the build.
. "$root/scripts/backports.sh"
if backports=$(backports_pd "$build" amd64); then
  bin="$backports/usr/lib/puredata/bin"
  found_by "Pd 0.55" Linux-amd64-32 "$work/pd-0.55" "$work/pd-0.55/.local/lib/pd/extra" lanepick~.pd_linux \
    "$bin/pd"
  found_by "pd64 0.55" Linux-amd64-64 "$work/pd64-0.55" "$work/pd64-0.55/.local/lib/pd/extra" \
    lanepick~.linux-amd64-64.so "$bin/pd64"
else
  problems=("cannot fetch bookworm-backports' Pd")
  report "Pd 0.55 and pd64"
fi

# Pd for Windows, in the user's folder of the Windows leg's wine prefix.
windows="$root/build/windows"
prefix="$windows/wineprefix"
if [ -x "$windows/pd/float/bin/pd.com" ] && [ -f "$prefix/system.reg" ]; then
  appdata="$prefix/drive_c/users/$(id -un)/AppData/Roaming/Pd"
  for folder in "$work"/unzipped/*/; do rm -rf "${appdata:?}/$(basename "$folder")"; done
  found_by "Pd 0.55 for Windows" Windows-amd64-32 "$work/windows" "$appdata" lanepick~.windows-amd64-32.dll \
    "$root/windows/wine-run.sh" "$prefix" "$windows/pd/float/bin/pd.com"
  for folder in "$work"/unzipped/*/; do rm -rf "${appdata:?}/$(basename "$folder")"; done
  found_by "pd64 0.55 for Windows" Windows-amd64-64 "$work/windows64" "$appdata" lanepick~.windows-amd64-64.dll \
    "$root/windows/wine-run.sh" "$prefix" "$windows/pd/double/bin/pd.com"
  for folder in "$work"/unzipped/*/; do rm -rf "${appdata:?}/$(basename "$folder")"; done
  WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -k 2>/dev/null || true
else
  echo "  skipped: Pd for Windows: the Windows leg has not built it"
  skipped=$((skipped + 1))
fi

echo "deken: $cases_passed passed, $cases_failed failed, $skipped skipped"
[ "$cases_failed" = 0 ]
