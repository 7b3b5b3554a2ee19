#!/bin/bash
# Four players on one keyboard: the arrow, A/D, J/L and keypad seats join with
# Return, W, I and keypad 8 and fill the slots in that order; three matches on
# one map, each after its count, in which three seats steer their own
# light-cycles into their own trails, leave player 1, then 2, then 4 the winner.
# Between them the three matches use every seat's both turn keys.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tests/e2e/split_keyboard.sh"

split_open_game

split_join_seats 4 || fail "joining"
split_start_on_cube || fail "starting"
split_crash_all_but 0 d l KP_6 || fail "first match"
split_race_again || fail "racing again"
split_crash_all_but 1 Left j KP_4 || fail "second match"
split_race_again || fail "racing again"
split_crash_all_but 3 Right a l || fail "third match"
split_quit || fail "quitting: $(cat "$E2E_SHOTS/out.txt")"

e2e_stop_x
rm -rf "$WORK" "$E2E_SHOTS"
echo "four keyboard seats played three matches"
exit 0
