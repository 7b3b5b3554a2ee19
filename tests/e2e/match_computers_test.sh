#!/bin/bash
# One person against three computer players: the arrow seat joins with Return, C, V and C
# add an easy, a hard and an easy computer player whose slot lines light up in their
# colours; the person starts on the cube, sees the whole window as the only viewport,
# U-turns into its own trail, and the computer players race on to a winner that the
# result names as a computer player. The game quits cleanly.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tests/e2e/split_keyboard.sh"

e2e_start_x || exit 1
WORK=$(e2e_workdir)
E2E_SHOTS=$(mktemp -d)
cd "$WORK" || fail "no work dir"
# the hard pace: the computer players' match is over sooner
printf 'user_difficulty=1\n' > brelion_save.txt
e2e_start_game "$WORK" "$E2E_SHOTS/out.txt" || fail "no game window"
sleep 1

split_join_seats 1 || fail "joining"
e2e_press c v c
for k in 1 2 3; do
  top=$(( 192 - 30 * k ))
  e2e_until_shown "slot$k" "split_slot_shown slot$k $k" 85 330 "$top" $(( top - 16 )) \
    || fail "the computer player of slot $(( k + 1 )) did not show"
done
e2e_band join 0 480 272 0 || fail "no picture of the join screen"

e2e_press s
e2e_until_shown map_title "split_slot_shown map_title 0" 105 300 258 244 || fail "S did not open the map screen"
e2e_press Right Return
# the person's viewport is the whole window: the count stands above its middle
e2e_until_shown count '[ "$(split_white count)" -ge 250 ]' 228 252 177 153 || fail "no count in the middle"
e2e_until_shown race '[ "$(split_white race)" -lt 180 ]' 228 252 177 153 || fail "the count never ended"
e2e_band race_full 0 480 272 0 || fail "no picture of the race"
e2e_press Left Left

winner=-1
for i in $(seq 120); do
  winner=$(split_winner_shown)
  [ "$winner" -ge 0 ] && break
  sleep 0.5
done
[ "$winner" -ge 1 ] || fail "no computer player won (the result shows player $(( winner + 1 )), 0: none)"
e2e_band computer_line 170 310 140 126 || fail "no picture of the result"
[ "$(e2e_share computer_line "${SLOT_COLOUR[$winner]}" 2%)" -gt 60 ] || fail "the result does not name the computer player"
e2e_band result_full 0 480 272 0 || true

split_quit || fail "quitting: $(cat "$E2E_SHOTS/out.txt")"
e2e_stop_x
cp "$E2E_SHOTS"/join.png "$E2E_SHOTS"/race_full.png "$E2E_SHOTS"/result_full.png "${BRELION_KEEP_SHOTS:-/nonexistent}/" 2>/dev/null || true
rm -rf "$WORK" "$E2E_SHOTS"
echo "one person and three computer players played to a computer player's win"
exit 0
