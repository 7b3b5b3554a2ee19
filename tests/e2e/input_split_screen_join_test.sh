#!/bin/bash
# Opens split screen from the main menu with the keyboard, joins slot 1, checks
# on screen that the slot turns cyan and that one player cannot begin, then
# backs out to the menu and quits.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"

fail() { echo "FAIL: $* (pictures in ${E2E_SHOTS:-nowhere})" >&2; [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null; e2e_stop_x; exit 1; }

e2e_start_x || exit 1
WORK=$(e2e_workdir)
E2E_SHOTS=$(mktemp -d)
cd "$WORK" || fail "no work dir"

e2e_start_game "$WORK" "$E2E_SHOTS/out.txt"
GAME_PID=$E2E_GAME_PID
[ -n "${E2E_GAME_WIN:-}" ] || fail "no game window"
sleep 1

# Slot 1's cyan text is drawn opaque, so only exact cyan counts: the battle
# behind the menu never has a channel above 199.
cyan() { e2e_share "$1" 'rgb(0,255,255)' 8%; }
# The caption is drawn at alpha 220 over whatever lies behind it.
pink() { e2e_share "$1" 'rgb(255,120,120)' 15%; }
SLOT1="85 330 192 176"

e2e_press 5                      # split screen: the join screen with four empty slots
e2e_until_shown caption_one '[ "$(pink caption_one)" -gt 20 ]' 100 400 24 12 \
  || fail "no 'need at least 2 players' caption on the join screen"
e2e_band slot1_empty $SLOT1 || fail "screenshot slot1_empty"
[ "$(cyan slot1_empty)" -eq 0 ] || fail "slot 1 cyan before anyone joined"

e2e_press Return                 # the keyboard joins slot 1
e2e_until_shown slot1_joined '[ "$(cyan slot1_joined)" -gt 20 ]' $SLOT1 || fail "slot 1 did not turn cyan on joining"

e2e_press s                      # one player alone cannot begin: still the join screen
sleep 1
e2e_band slot1_after_s $SLOT1 || fail "screenshot slot1_after_s"
[ "$(cyan slot1_after_s)" -gt 20 ] || fail "S with one player left the join screen"

e2e_press Return                 # and leaves again
e2e_until_shown slot1_left '[ "$(cyan slot1_left)" -eq 0 ]' $SLOT1 || fail "slot 1 still cyan after leaving"

e2e_press Escape                 # back to the main menu
kill -0 "$GAME_PID" 2>/dev/null || fail "game ended on leaving the join screen"
e2e_press Escape                 # Escape on the main menu asks,
e2e_press Escape                 # and a second one quits
for i in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$GAME_PID" 2>/dev/null && fail "game still running after Escape on the menu"
wait "$GAME_PID"
STATUS=$?
GAME_PID=
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS: $(cat "$E2E_SHOTS/out.txt")"

e2e_stop_x
rm -rf "$WORK" "$E2E_SHOTS"
echo "split screen joined, left and quit"
exit 0
