# Sourced by the legs, which play the recording scenarios of the native Pd
# suite again in their own Pds, after scripts/cases.sh. The suite writes each
# scenario into a folder of its own under NATIVE_BUILD_DIR/tests/pd/runs: its
# patch case.pd, input files in*.wav, the native Pd's console console.txt and
# recordings out*.wav (rec.wav where a patch records by itself), each box's
# score boxN.score and the kind of Pd in pd.txt.

# play_native_pd NATIVE_BUILD_DIR LOG TESTS: the tests of the native Pd suite
# that match the pattern TESTS, played again, their output into LOG; on a
# failure, shows LOG and returns 1.
play_native_pd() {
  ctest --test-dir "$1" -L pd -R "$3" --no-tests=error --output-on-failure >"$2" 2>&1 || {
    cat "$2"
    return 1
  }
}

# pd_scenarios NATIVE_BUILD_DIR: the folders of the scenarios that recorded,
# one a line.
pd_scenarios() {
  local scenario
  for scenario in "$1"/tests/pd/runs/*/; do
    scenario=${scenario%/}
    if [ -f "$scenario/case.pd" ] && [ -f "$scenario/out0.wav" ]; then echo "$scenario"; fi
  done
}

# scenario_pd SCENARIO: the kind of Pd that played SCENARIO, as its pd.txt
# says (Pd053, Pd055 or Pd64); Pd053 where there is none.
scenario_pd() {
  cat "$1/pd.txt" 2>/dev/null || echo Pd053
}

# copy_scenario SCENARIO DIR: the scenario's patch and input files, alone in
# DIR.
copy_scenario() {
  rm -rf "$2"
  mkdir -p "$2"
  cp "$1/case.pd" "$2/"
  find "$1" -maxdepth 1 -name 'in*.wav' -exec cp -t "$2" {} +
}

# same_console_errors WHO CONSOLE EXPECTED: the console file CONSOLE must say
# the errors that the console file EXPECTED says (those a case expects; none
# where EXPECTED is empty or missing) and no others, else a problem of WHO's
# console goes to the array problems.
same_console_errors() {
  local said expected
  said=$(console_errors "$2")
  expected=$(console_errors "$3")
  [ "$said" = "$expected" ] || problems+=("$1: $(printf '%s\n' "$said" | head -3 | paste -sd ' ')")
}

# same_recordings SCENARIO DIR: each recording of the native Pd in SCENARIO
# identical to the one of its name in DIR, else a problem goes to the array
# problems; their count into recordings.
same_recordings() {
  local recording file
  recordings=0
  for recording in "$1"/out*.wav "$1"/rec.wav; do
    [ -f "$recording" ] || continue
    recordings=$((recordings + 1))
    file=$(basename "$recording")
    cmp -s "$recording" "$2/$file" || problems+=("$file differs: $(cmp "$recording" "$2/$file" 2>&1 || true)")
  done
}
