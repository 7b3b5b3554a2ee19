#!/usr/bin/env bash
# A map saved while the game runs: the stage browser opened afterwards reads it, and the
# custom stage's record is saved under its own key when the game quits. A map removed while
# the game runs is gone at the next look as well.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
trap e2e_stop_x EXIT
e2e_start_x || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# keys <key>...: types the keys into the game window, with time for a tick after each.
keys() {
  local key
  for key in "$@"; do
    xdotool key --window "$E2E_GAME_WIN" "$key"
    sleep 0.5
  done
}

# quit_and_check <dir>: two Escapes on the main menu end the game, which must exit 0.
quit_and_check() {
  keys Escape Escape
  e2e_wait_exit "$E2E_GAME_PID" 300
  local status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
}

# Started without a map: 4 opens the browser, Escape goes back to the menu.
dir=$(e2e_workdir)
e2e_start_game "$dir" "$dir/out.txt" || { fail "no game window"; exit 1; }
sleep 1
keys 4 Escape
printf 'name=Late Arrival\ncube=0,0,0\ncube=0,0,2\n' >"$dir/map.txt"
keys 4 Escape
quit_and_check
grep -qx 'score.custom:Late%20Arrival=111111' "$dir/brelion_save.txt" ||
  { fail "the map saved while the game ran was not read"; cat "$dir/brelion_save.txt" >&2; }
[ "$(grep -c '^score\.' "$dir/brelion_save.txt")" -eq 26 ] || fail "the save should hold 26 records"

# Started with it: removed while the game runs, it is gone from the next browser.
e2e_start_game "$dir" "$dir/out.txt" || { fail "no game window on the second run"; exit 1; }
sleep 1
rm "$dir/map.txt"
keys 4 Escape
quit_and_check
grep -q '^score.custom:' "$dir/brelion_save.txt" && fail "the removed map's stage is still saved"
[ "$(grep -c '^score\.' "$dir/brelion_save.txt")" -eq 25 ] || fail "the save should hold 25 records again"
rm -rf "$dir"

exit $((failures > 0))
