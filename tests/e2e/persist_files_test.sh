#!/usr/bin/env bash
# The game's files in a real run: a hand-edited save and a custom stage named like a
# catalogue stage are read at start-up and written back in the game's own format on quit,
# the custom stage's record on a line of its own beside the catalogue stage's;
# a save the player's user may not read or write is left untouched, with one line saying so.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
trap e2e_stop_x EXIT
e2e_start_x || exit 1

GAME="$BRELION_BIN_DIR/brelion"
TITLE="Brelion - 3D Lightcycle Grid"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run_and_quit <dir> [key...]: starts the game in the folder (as the user in AS_USER when set),
# types the keys, presses Escape on the main menu and waits for it to end.
AS_USER=()
run_and_quit() {
  local dir=$1 pid win i
  shift
  (cd "$dir" && exec "${AS_USER[@]}" "$GAME" >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  pid=$!
  if ! win=$(e2e_wait_window "$TITLE"); then
    fail "no game window in $dir"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
  fi
  sleep 1
  # the first Escape on the main menu asks, the second quits
  for key in "$@" Escape Escape; do
    xdotool key --window "$win" "$key"
    sleep 0.3
  done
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
# a hand-chosen view key is kept; seat 2 given seat 3's J goes back to its own A
printf '# mine\nuser_volume = 40  \nUSER_COLOR=2\nuser_difficulty=1\nscore.cube=321\nscore.gone=5\nkey.solo.view = b\nkey.seat2.left=J\n' \
  >"$dir/brelion_save.txt"
run_and_quit "$dir"

{
  echo "# Brelion save data -- plain text, safe to hand-edit"
  printf 'version=1\nuser_color=0\nuser_difficulty=1\nuser_sound=1\nuser_volume=40\nuser_stage=1\nfullscreen=0\n'
  for key in angry_snake blender castle corner crazy_cross cross cube curve death_stairs death_star donut \
    double helix keops knot magnet piramid shoes snake stairs star tetris tomb tripod v; do
    if [ "$key" = cube ]; then echo "score.cube=321"; else echo "score.$key=111111"; fi
    [ "$key" = curve ] && echo "score.custom:Cube=111111"
  done
  printf 'key.seat1.left=LEFT\nkey.seat1.right=RIGHT\nkey.seat1.join=ENTER\nkey.seat2.left=A\nkey.seat2.right=D\n'
  printf 'key.seat2.join=W\nkey.seat3.left=J\nkey.seat3.right=L\nkey.seat3.join=I\nkey.seat4.left=KEYPAD 4\n'
  printf 'key.seat4.right=KEYPAD 6\nkey.seat4.join=KEYPAD 8\nkey.solo.left=A\nkey.solo.right=D\nkey.solo.view=B\n'
} >"$dir/expected.txt"
if ! cmp -s "$dir/expected.txt" "$dir/brelion_save.txt"; then
  fail "saved file differs from the expected one"
  diff "$dir/expected.txt" "$dir/brelion_save.txt" >&2
fi
ls "$dir" | grep -q '^brelion_save\.txt\..*tmp$' && fail "temporary save file left behind"
rm -rf "$dir"

# Saves the player's user may not read, or may not write, as that user (root could do both):
# the game says so once, plays on, and neither a changed option nor quitting replaces the file.
AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent)
for mode in 000 444; do
  dir=$(e2e_workdir)
  chmod 0777 "$dir"
  printf '# mine\nuser_volume=30\nscore.tomb=77\n' >"$dir/brelion_save.txt"
  cp "$dir/brelion_save.txt" "$dir/original.txt"
  # the unreadable one is another owner's, the read-only one the player's own
  [ "$mode" = 444 ] && chown 65534:65534 "$dir/brelion_save.txt"
  chmod "$mode" "$dir/brelion_save.txt"
  before=$(stat -c %a:%U "$dir/brelion_save.txt")
  # o: setup page, Down and Return: next colour, which saves; Escape: back to the main page
  run_and_quit "$dir" o Down Return Escape
  cmp -s "$dir/original.txt" "$dir/brelion_save.txt" || fail "mode $mode: the save file was replaced"
  [ "$(stat -c %a:%U "$dir/brelion_save.txt")" = "$before" ] || fail "mode $mode: the save file's mode or owner changed"
  lines=$(grep -c 'brelion_save.txt' "$dir/stderr.txt")
  [ "$lines" = 1 ] || { fail "mode $mode: $lines lines about the save file on stderr"; cat "$dir/stderr.txt" >&2; }
  ls "$dir" | grep -q '^brelion_save\.txt\..*tmp$' && fail "mode $mode: temporary save file left behind"
  rm -rf "$dir"
done

exit $((failures > 0))
