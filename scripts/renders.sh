# Sourced by the legs, which compare their platform's renderer with the
# native one byte for byte, after the leg has defined say and native, the
# native build folder: the native renderer is renderer, and without it the
# leg stops here. Before calling: the leg is in the project root and sets
# platform (the leg's name), platform_renderer (the command that runs the
# platform's renderer) and renders, the folder of the outputs, relative to the
# project root: the Windows renderer takes a word that begins with "/" for an
# option. Each side writes into a folder of its own there, native/ and
# PLATFORM/.
renderer="$native/bin/lanepick-render"
if [ ! -x "$renderer" ]; then
  say "FAILED: no native renderer $renderer; build the native tree first"
  exit 1
fi
render_passed=0
render_failed=0

# compare_render NAME SCORE KIND [OPTION...]: SCORE played by both renderers
# with the options into NAME.KIND, and with its event log unless -q is among
# them; both must succeed and write the same bytes.
compare_render() {
  local name=$1 score=$2 kind=$3
  shift 3
  local output=$name.$kind side status file problem problems=() side_renderer=() compared
  compared=("$output")
  [[ " $* " == *" -q "* ]] || compared+=("$output.log")
  for side in native "$platform"; do
    side_renderer=("${platform_renderer[@]}")
    [ "$side" != native ] || side_renderer=("$renderer")
    mkdir -p "$renders/$side"
    status=0
    "${side_renderer[@]}" "$@" -o "$renders/$side/$output" "$score" \
      >"$renders/$side/$output.log" 2>"$renders/$side/$output.err" || status=$?
    [ "$status" = 0 ] || problems+=("the $side renderer exited $status: $(head -c 300 "$renders/$side/$output.err")")
  done
  if [ ${#problems[@]} = 0 ]; then
    for file in "${compared[@]}"; do
      cmp -s "$renders/native/$file" "$renders/$platform/$file" ||
        problems+=("$file differs: $(cmp "$renders/native/$file" "$renders/$platform/$file" 2>&1 || true)")
    done
  fi
  if [ ${#problems[@]} = 0 ]; then
    echo "  same: $output ($(wc -c <"$renders/native/$output") bytes${compared[1]:+, $(wc -l <"$renders/native/$output.log") events})"
    render_passed=$((render_passed + 1))
  else
    for problem in "${problems[@]}"; do echo "  DIFFERENT: $output from $score: $problem"; done
    render_failed=$((render_failed + 1))
  fi
}

# compare_every_score: every example score and every score of
# tests/leg-scores, each to text, raw doubles and .wav.
compare_every_score() {
  local score name kind
  for score in examples/*.score tests/leg-scores/*.score; do
    name=$(basename "$(dirname "$score")")-$(basename "$score" .score)
    for kind in txt f64 wav; do
      compare_render "$name" "$score" "$kind"
    done
  done
}

# The line that sums up the renders.
report_renders() {
  echo "$platform-render: $render_passed passed, $render_failed failed"
}
