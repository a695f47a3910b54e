#!/usr/bin/env bash
# The aarch64 test leg:
#   scripts/aarch64-leg.sh [NATIVE_BUILD_DIR]    (default build/default)
#
# Cross-builds the aarch64 preset (the module, the stand-in host, the
# renderer, the Pd external and the audio side's suites) and runs those suites
# under qemu-aarch64: the paired equal-power clamp and the fast perform
# routines against the per-sample rule, bit for bit. Renders every example
# score and every score of tests/leg-scores to .txt, .f64 and .wav with the
# native renderer of NATIVE_BUILD_DIR (built beforehand) and with the aarch64
# one under qemu, and requires every output and event log to be identical
# byte for byte (scripts/renders.sh). Puts the aarch64 Pd externals into the
# native Pd package folders lanepick~ and mcs.lanepick~ under the names Pd
# looks for on arm64 (NAME.l_arm64 for float Pd, NAME.linux-arm64-64.so for
# pd64; the amd64 Pds never try them); then the recording scenarios of the
# native Pd suite play in the native Pds and in Debian's arm64 Pds under qemu,
# each in the Pd of its kind (0.53, 0.55 float, pd64), and their recordings
# must be identical byte for byte (scripts/pd-runs.sh; a few seconds under
# qemu for all of them). So must those of the
# suite's installed packages (the pd component of cmake --install and copies
# of the folders), which the arm64 Pds must find by themselves and load the
# arm64 externals from, with either box alone in the patch; the arm64 Pd 0.53
# must refuse mcs.lanepick~ in the same words as the native one.
#
# The Debian packages it needs, the build machine's and the arm64 ones beside
# them (multiarch), are installed when missing, if it runs as root with
# apt-get; otherwise it names them, says the leg was skipped and exits 0. The
# arm64 Pds are downloaded and unpacked into the build folder once (Pd 0.55
# from bookworm-backports, through scripts/backports.sh). Any failure exits
# non-zero.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
native=$(realpath -m "${1:-$root/build/default}")
build="$root/build/aarch64"
triple=aarch64-linux-gnu
qemu=(qemu-aarch64 -L "/usr/$triple")
started=$SECONDS

# Each line with the seconds since the leg started, so that its phases can be timed.
say() { echo "aarch64 leg: [$((SECONDS - started)) s] $*"; }

# ---- Prerequisites ---------------------------------------------------------

# Each package with a file that shows it is installed. No WAV-less build: the
# leg compares .wav outputs too. No cairo: plots are not compared.
requirements=(
  "g++-aarch64-linux-gnu:/usr/bin/$triple-g++"
  "qemu-user:/usr/bin/qemu-aarch64"
  "libcli11-dev:/usr/include/CLI/CLI.hpp"
  "nlohmann-json3-dev:/usr/include/nlohmann/json.hpp"
  "puredata-dev:/usr/include/pd/m_pd.h"
  "puredata-core:/usr/bin/pd"
  "googletest:/usr/src/googletest/CMakeLists.txt"
  "libsndfile1-dev:arm64:/usr/lib/$triple/libsndfile.so"
  "libasound2:arm64:/usr/lib/$triple/libasound.so.2"
  "libjack-jackd2-0:arm64:/usr/lib/$triple/libjack.so.0"
  "libportaudio2:arm64:/usr/lib/$triple/libportaudio.so.2"
)
. "$root/scripts/packages.sh"

# A new architecture needs apt's lists read again.
prepare_install() {
  if dpkg --print-foreign-architectures | grep -qx arm64; then
    echo no
  else
    dpkg --add-architecture arm64
    echo yes
  fi
}
require_packages "dpkg --add-architecture arm64; apt-get update; "

. "$root/scripts/renders.sh"
packages="$native/package"
for object in lanepick~ mcs.lanepick~; do
  if [ ! -d "$packages/$object" ]; then
    say "FAILED: no native Pd package folder $packages/$object; build the native tree first"
    exit 1
  fi
done

# The arm64 Pd of the same version as the native one, unpacked once.
pd_version=$(dpkg-query -W -f='${Version}' puredata-core)
pd_root="$build/puredata-core-arm64/$pd_version"
pd_arm64="$pd_root/usr/lib/puredata/bin/pd"
if [ ! -x "$pd_arm64" ]; then
  say "downloading and unpacking puredata-core:arm64 $pd_version"
  downloads="$build/downloads"
  mkdir -p "$downloads"
  (cd "$downloads" && apt-get download "puredata-core:arm64=$pd_version") >"$downloads/apt.log" 2>&1 || {
    cat "$downloads/apt.log"
    say "FAILED: cannot download puredata-core:arm64=$pd_version"
    exit 1
  }
  rm -rf "$pd_root"
  mkdir -p "$pd_root"
  dpkg -x "$downloads/puredata-core_${pd_version//:/%3a}_arm64.deb" "$pd_root"
fi
. "$root/scripts/backports.sh"
. "$root/scripts/cases.sh"
. "$root/scripts/pd-runs.sh"
say "Pd 0.55 for arm64 from bookworm-backports"
backports_arm64=$(backports_pd "$build" arm64)
# The arm64 Pd of each kind that the native suite names in a run's pd.txt.
declare -A arm64_pd=(
  [Pd053]="$pd_arm64"
  [Pd055]="$backports_arm64/usr/lib/puredata/bin/pd"
  [Pd64]="$backports_arm64/usr/lib/puredata/bin/pd64"
)
# What each loads of ours.
declare -A arm64_suffix=([Pd053]=.l_arm64 [Pd055]=.l_arm64 [Pd64]=.linux-arm64-64.so)

# ---- Build -----------------------------------------------------------------

cd "$root"
say "configuring and building the aarch64 preset"
mkdir -p "$build"
cmake --preset aarch64 >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; say "FAILED: configure"; exit 1; }
cmake --build --preset aarch64

external="$build/pd/lanepick~.pd_linux"
external64="$build/pd/lanepick~.linux-arm64-64.so"
for file in "$external" "$external64"; do
  if ! readelf -h "$file" | grep -q 'Machine: *AArch64'; then
    say "FAILED: $file is not an aarch64 shared object"
    exit 1
  fi
done
for object in lanepick~ mcs.lanepick~; do
  cp "$external" "$packages/$object/$object.l_arm64"
  cp "$external64" "$packages/$object/$object.linux-arm64-64.so"
done
say "the arm64 Pd externals are in $packages/lanepick~ and $packages/mcs.lanepick~"

# ---- The audio side's suites under qemu ------------------------------------------

say "running the audio side's suites under qemu-aarch64"
ctest --preset aarch64 --no-tests=error

# ---- Renders, native against aarch64 -------------------------------------------

renders=build/aarch64/render
rm -rf "$renders"
platform=aarch64
platform_renderer=("${qemu[@]}" "$build/bin/lanepick-render")
say "rendering with $renderer and with bin/lanepick-render under qemu-aarch64"
compare_every_score
report_renders

# ---- Pd, amd64 against arm64 ---------------------------------------------------

# The native Pd suite, which leaves the folders that scripts/pd-runs.sh reads
# (and checks those recordings against the renderer), runs here with the
# arm64 externals already in the package folders, which the amd64 Pds must
# pass over; so do its cases that install the package where Pd looks by
# itself (the pd component of cmake --install, or copies of the folders),
# which take the arm64 externals along.
say "playing the Pd suite's scenarios in the native Pds"
play_native_pd "$native" "$build/pd-native.log" 'PdAgainstRenderer|PdFindsTheInstalledPackage' ||
  { say "FAILED: the native Pd suite"; exit 1; }

runs="$build/pd-runs"
rm -rf "$runs"

# play_arm64 NAME DIR SCENARIO ARGUMENT...: the arm64 Pd of the kind in kind
# under qemu in DIR with the suite's own command line, its sample rate
# included; then its console must say the errors that the native Pd's
# console.txt in SCENARIO says (those a case expects) and no others (where
# refusal is set, hold that line and Pd's "couldn't create" instead), and each
# recording in SCENARIO (the native Pd's) identical to the one in DIR; where
# loaded names an external, the console must say that Pd loaded it (with
# -verbose). Problems found before it are in the array problems.
play_arm64() {
  local name=$1 dir=$2 scenario=$3 status=0 recordings
  shift 3
  (cd "$dir" && timeout 300 "${qemu[@]}" "${arm64_pd[$kind]}" -nogui -batch -nosound -noprefs -nrt -stderr -r 44100 \
    "$@" >console.txt 2>&1) || status=$?
  [ "$status" = 0 ] || problems+=("the arm64 $kind exited $status: $(tail -c 300 "$dir/console.txt")")
  if [ -n "$refusal" ]; then
    grep -qF "$refusal" "$dir/console.txt" || problems+=("the arm64 $kind did not say: $refusal")
  else
    same_console_errors "the arm64 $kind's console" "$dir/console.txt" "$scenario/console.txt"
  fi
  if [ -n "$loaded" ] && ! grep -qF "tried $loaded and succeeded" "$dir/console.txt"; then
    problems+=("the arm64 $kind did not load $loaded")
  fi
  same_recordings "$scenario" "$dir"
  [ "$recordings" -gt 0 ] || [ -n "$refusal" ] || problems+=("the native Pd left no recording in $scenario")
  report "$name ($recordings recordings)"
}

say "playing the scenarios in the arm64 Pds under qemu-aarch64, the package folders on their path"
mapfile -t scenarios < <(pd_scenarios "$native")
for scenario in "${scenarios[@]}"; do
  name=$(basename "$scenario")
  kind=$(scenario_pd "$scenario")
  dir="$runs/$name"
  copy_scenario "$scenario" "$dir"
  problems=()
  loaded=
  refusal=
  play_arm64 "$name" "$dir" "$scenario" -path "$packages" -path "$packages/lanepick~" case.pd
done
[ ${#scenarios[@]} -gt 0 ] || { say "FAILED: the native Pd suite left no recordings"; exit 1; }

# Each installed package holds the arm64 externals, and each arm64 Pd, with
# the same fresh home folder and no -path, loads the one of its kind from the
# folder of the box's name by itself.
say "playing the installed packages in the arm64 Pds under qemu-aarch64, without a path"
installs=0
for scenario in "$native"/tests/pd/runs/package_*/; do
  scenario=${scenario%/}
  [ -f "$scenario/patch/play.pd" ] || continue
  installs=$((installs + 1))
  name=$(basename "$scenario")
  kind=$(scenario_pd "$scenario")
  object=lanepick~
  [[ $name == *_Variant ]] && object=mcs.lanepick~
  dir="$runs/$name"
  mkdir -p "$dir/patch"
  cp -r "$scenario/home" "$dir/"
  cp "$scenario/patch/play.pd" "$dir/patch/"
  problems=()
  refusal=
  [ "$object" = mcs.lanepick~ ] && [ "$kind" = Pd053 ] &&
    refusal="error: mcs.lanepick~: needs the multichannel signals of Pd 0.54 or later, and this is Pd 0.53.1"
  file="$object/$object${arm64_suffix[$kind]}"
  loaded=$(find "$dir/home" -path "*/$file")
  built=$external
  [ "$kind" = Pd64 ] && built=$external64
  if [ -z "$loaded" ]; then
    problems+=("no $file in the installed package")
  elif ! cmp -s "$built" "$loaded"; then
    problems+=("the installed ${loaded#"$dir/"} is not the cross-built external")
  fi
  HOME="$dir/home" play_arm64 "$name" "$dir/patch" "$scenario/patch" -verbose play.pd
done
[ "$installs" -gt 0 ] || { say "FAILED: the native Pd suite installed no package"; exit 1; }
echo "aarch64-pd: $cases_passed passed, $cases_failed failed"

say "done in $((SECONDS - started)) s"
[ "$render_failed" = 0 ] && [ "$cases_failed" = 0 ]
