#!/bin/bash
# Two players on one keyboard: the arrow seat joins with Return and the A/D seat
# with W; S begins, a map is chosen, the count shows and ends, and each seat in
# turn steers its own light-cycle into its own trail with its own keys, so the
# other one wins; racing again counts again.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tests/e2e/split_keyboard.sh"

split_open_game

split_join_seats 2 || fail "joining"
split_start_on_cube || fail "starting"
# D alone turns the A/D seat; the arrow seat, which would have turned on D by itself, races on
split_crash_all_but 0 d || fail "first match"
split_race_again || fail "racing again"  # the same map and players, after a count again
split_crash_all_but 1 Left || fail "second match"
split_quit || fail "quitting: $(cat "$E2E_SHOTS/out.txt")"

e2e_stop_x
rm -rf "$WORK" "$E2E_SHOTS"
echo "two keyboard seats played two matches"
exit 0
