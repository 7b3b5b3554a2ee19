#!/bin/bash
# Keys chosen on the controls page outlive the game: seat 2's left key becomes K there (a key
# another seat has is refused with a red word on the page), the game quits and keeps it in its
# save file, and after a restart K turns seat 2's light-cycle in a split-screen match.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tests/e2e/split_keyboard.sh"

# The page's word under the table, by its colour: green when a key was taken, red when refused.
WORD_TAKEN='rgb(120,255,120)'
WORD_REFUSED='rgb(255,110,110)'
word_shown() { [ "$(e2e_share word "$1" 6%)" -gt 15 ]; }

split_open_game
e2e_press F1                    # past the intro, if it still runs
e2e_press 6 Down Down Down      # the setup page, its row "4. CONTROLS"
e2e_press Return
# the cursor starts on seat 1's left key; one down is seat 2's
e2e_press Down Return k
e2e_until_shown word "word_shown '$WORD_TAKEN'" 60 420 66 52 || fail "K was not taken for seat 2's left"
e2e_band controls 0 480 272 0
# J is seat 3's left key: refused, and nothing changes
e2e_press Right Return j
e2e_until_shown word "word_shown '$WORD_REFUSED'" 60 420 66 52 || fail "J was not refused for seat 2's right"

# back to the setup page, the main page, and two Escapes quit
e2e_press Escape Escape Escape Escape
e2e_wait_exit "$E2E_GAME_PID" 100 || fail "the game did not quit: $(cat "$E2E_SHOTS/out.txt")"
grep -qx 'key.seat2.left=K' "$WORK/brelion_save.txt" || fail "no K for seat 2 in the save: $(grep '^key' "$WORK/brelion_save.txt")"
grep -qx 'key.seat2.right=D' "$WORK/brelion_save.txt" || fail "the refused key was saved"

# a new run reads the key back: K turns seat 2, which U-turns into its own trail
e2e_start_game "$WORK" "$E2E_SHOTS/out2.txt" || fail "no game window the second time"
sleep 1
split_join_seats 2 || fail "joining"
split_start_on_cube || fail "starting"
split_crash_all_but 0 k || fail "K did not steer seat 2"
split_quit || fail "quitting: $(cat "$E2E_SHOTS/out2.txt")"
grep -qx 'key.seat2.left=K' "$WORK/brelion_save.txt" || fail "the key was lost at the second quit"

e2e_stop_x
rm -rf "$WORK" "$E2E_SHOTS"
echo "a key chosen on the controls page steered after a restart"
exit 0
