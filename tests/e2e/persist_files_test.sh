#!/usr/bin/env bash
# The game's files in a real run: a hand-edited save and a custom stage named like a
# catalogue stage are read at start-up and written back in the game's own format on quit.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
trap e2e_stop_x EXIT
e2e_start_x || exit 1

GAME="$BRELION_BIN_DIR/brelion"
TITLE="Brelion - 3D Lightcycle Grid"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Starts the game in $1, presses Escape on the main menu and waits for it to end.
run_and_quit() {
  local dir=$1 pid win i
  (cd "$dir" && exec "$GAME" >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  pid=$!
  if ! win=$(e2e_wait_window "$TITLE"); then
    fail "no game window in $dir"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
  fi
  sleep 1
  xdotool key --window "$win" Escape
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the game did not quit on Escape"
    kill "$pid"
  fi
  wait "$pid"
  local status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
}

dir=$(e2e_workdir)
printf 'name=Cube\ncube=0,0,0\ncube=0,2,0\n' >"$dir/map.txt"
printf '# mine\nuser_volume = 40  \nUSER_COLOR=2\nuser_difficulty=1\nscore.cube=321\nscore.gone=5\n' \
  >"$dir/brelion_save.txt"
run_and_quit "$dir"

{
  echo "# Brelion save data -- plain text, safe to hand-edit"
  printf 'version=1\nuser_color=0\nuser_difficulty=1\nuser_sound=1\nuser_volume=40\nuser_stage=1\nfullscreen=0\n'
  for key in angry_snake blender castle corner crazy_cross cross cube curve death_stairs death_star donut \
    double helix keops knot magnet piramid shoes snake stairs star tetris tomb tripod v; do
    if [ "$key" = cube ]; then echo "score.cube=321"; else echo "score.$key=111111"; fi
  done
} >"$dir/expected.txt"
if ! cmp -s "$dir/expected.txt" "$dir/brelion_save.txt"; then
  fail "saved file differs from the expected one"
  diff "$dir/expected.txt" "$dir/brelion_save.txt" >&2
fi
ls "$dir" | grep -q '^brelion_save\.txt\..*tmp$' && fail "temporary save file left behind"
rm -rf "$dir"

exit $((failures > 0))
