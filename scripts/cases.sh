# Sourced by test scripts that check cases one by one: each case fills the
# array problems (empty when it passed), then report NAME prints one line for
# it ("ok: NAME", or "FAILED: NAME: PROBLEM" for each problem) and counts it
# in cases_passed or cases_failed.
cases_passed=0
cases_failed=0

# The lines of Pd's console file $1 that say an error or a box not created,
# without Windows' line ends; nothing when there is no such file.
console_errors() {
  [ ! -f "$1" ] || tr -d '\r' <"$1" | grep -iE "error|couldn't create" || true
}

report() {
  if [ ${#problems[@]} = 0 ]; then
    echo "  ok: $1"
    cases_passed=$((cases_passed + 1))
  else
    for problem in "${problems[@]}"; do echo "  FAILED: $1: $problem"; done
    cases_failed=$((cases_failed + 1))
  fi
}
