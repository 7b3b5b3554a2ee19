#!/bin/bash
# Replays, watched for real: a round on stage 3 is lost on purpose (a U-turn into the
# light-cycle's own trail); its result offers "[R] WATCH AGAIN"; R shows the round again with
# "REPLAY" over it, F speeds it up to "REPLAY  x4", and its end is the same result again. The
# replays folder then holds the round, which `brelion --replay FILE` shows from the start;
# a replay of another version is refused before any window opens, with its reason.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"

fail() { echo "FAIL: $* (pictures in ${E2E_SHOTS:-nowhere})" >&2; [ -n "${E2E_GAME_PID:-}" ] && kill "$E2E_GAME_PID" 2>/dev/null; e2e_stop_x; exit 1; }

e2e_start_x || exit 1
WORK=$(e2e_workdir)
E2E_SHOTS=$(mktemp -d)
cd "$WORK" || fail "no work dir"
printf 'user_stage=3\n' > brelion_save.txt

# "REPLAY" is drawn opaque in its own red at the top; "[R] WATCH AGAIN" in yellow under the result
red_shown() { [ "$(e2e_share "$1" 'rgb(255,60,60)' 6%)" -gt 40 ]; }
yellow_shown() { [ "$(e2e_share "$1" 'rgb(255,255,0)' 8%)" -gt 30 ]; }
watch_again_band="185 290 88 76"
replay_band="8 70 242 226"

e2e_start_game "$WORK" "$E2E_SHOTS/out.txt" || fail "no game window"
sleep 1
e2e_press 2             # continue: stage 3
sleep 6                 # the fly-in and the count
e2e_press Left Left     # a U-turn into the light-cycle's own trail
# shellcheck disable=SC2086
e2e_until_shown result "yellow_shown result" $watch_again_band || fail "no WATCH AGAIN under the result"
e2e_press r
# shellcheck disable=SC2086
e2e_until_shown replay "red_shown replay" $replay_band || fail "R did not show REPLAY"
e2e_band replay_full 0 480 272 0 || true
e2e_press f
sleep 0.5
e2e_band fast_full 0 480 272 0 || true
e2e_band fast 70 110 242 226 || fail "no picture of the fast-forward"
# the wider title: its x4 stands right of the plain one
[ "$(e2e_share fast 'rgb(255,60,60)' 6%)" -gt 30 ] || fail "F did not speed the replay up"
# shellcheck disable=SC2086
e2e_until_shown back "yellow_shown back" $watch_again_band || fail "the replay did not end on the result again"

e2e_press Escape        # the result's way back to the menu
e2e_press Escape Escape # and out of the game
e2e_wait_exit "$E2E_GAME_PID" 100 || fail "the game did not end cleanly"

file=$(ls replays/replay-*.txt 2>/dev/null | head -n 1)
[ -n "$file" ] || fail "no replay in the replays folder"
grep -q '^kind round$' "$file" && grep -q '^stage 3$' "$file" || fail "the replay is not the round on stage 3: $(head -n 5 "$file")"

e2e_start_game "$WORK" "$E2E_SHOTS/cli.txt" --replay "$file" || fail "--replay opened no window"
# shellcheck disable=SC2086
e2e_until_shown cli "red_shown cli" $replay_band || fail "--replay did not show REPLAY"
e2e_band cli_full 0 480 272 0 || true
e2e_press Escape        # leaves the replay for the menu
sleep 0.5
kill -0 "$E2E_GAME_PID" 2>/dev/null || fail "leaving the replay ended the game"
e2e_press Escape Escape
e2e_wait_exit "$E2E_GAME_PID" 100 || fail "the game did not end cleanly after the replay"

sed 's/^game .*/game 0.0.1/' "$file" > other-version.txt
"$BRELION_BIN_DIR/brelion" --replay other-version.txt > "$E2E_SHOTS/refused.txt" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "a replay of another version gave exit status $status"
grep -q "REPLAY OF ANOTHER GAME VERSION" "$E2E_SHOTS/refused.txt" || fail "no reason given: $(cat "$E2E_SHOTS/refused.txt")"

e2e_stop_x
cp "$E2E_SHOTS"/replay_full.png "$E2E_SHOTS"/fast_full.png "$E2E_SHOTS"/cli_full.png "${BRELION_KEEP_SHOTS:-/nonexistent}/" 2>/dev/null || true
rm -rf "$WORK" "$E2E_SHOTS"
echo "a round was watched again from its result and from its file"
exit 0
