#!/bin/bash
# An online match with computer players: one game hosts with --host, one joins with --join,
# each brings its arrow seat, and the host adds an easy and a hard computer player with C
# and V. The joiner's join screen shows them; the host starts on the small cube, each person
# turns once, and the computer players race on. Both games must report the same winner,
# last tick and final checksum, and each records the match as a replay that ends alike.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tests/e2e/net_games.sh"

e2e_start_x || exit 1
E2E_SHOTS=$(mktemp -d)
port=$(( 24000 + ($$ % 2000) * 2 ))

net_start host --host "$port" || fail "no host window"
net_start guest --join "127.0.0.1:$port" || fail "no window for the joiner"
net_keys host Return c v
net_keys guest Return
# the joiner sees the host's computer players in slots 2 and 3, and its own seat in slot 4
E2E_GAME_WIN=$WIN_guest
xdotool windowraise "$WIN_guest" 2>/dev/null
sleep 0.5
e2e_until_shown guest-lobby '[ "$(e2e_share guest-lobby "rgb(255,140,0)" 8%)" -gt 20 ]' 85 330 102 86 \
  || fail "the joiner's seat never took the fourth slot"
e2e_band guest-slots 85 330 162 116 || fail "no picture of the joiner's slots"
[ "$(e2e_share guest-slots "rgb(255,0,255)" 8%)" -gt 10 ] && [ "$(e2e_share guest-slots "rgb(0,255,0)" 8%)" -gt 10 ] \
  || fail "the joiner does not show the computer players"
e2e_band guest-join 0 480 272 0 || true

net_keys host s Right Return
E2E_GAME_WIN=$WIN_host
xdotool windowraise "$WIN_host" 2>/dev/null
white="e2e_share host-count 'rgb(255,255,255)' 3%"
e2e_until_shown host-count '[ "$('"$white"')" -ge 250 ]' 228 252 177 153 || fail "no count as the match began"
e2e_until_shown host-count '[ "$('"$white"')" -lt 180 ]' 228 252 177 153 || fail "the count never ended"
net_keys guest Left
net_keys host Right
for i in $(seq 900); do
  h=$(net_result host); g=$(net_result guest)
  [ -n "$h" ] && [ -n "$g" ] && break
  sleep 0.1
done
[ -n "$h" ] && [ -n "$g" ] || fail "not both games saw the match end (host '$h', joiner '$g')"
[ "$h" = "$g" ] || fail "the games disagree: host '$h', joiner '$g'"
echo "both saw $h"
kill "$PID_guest" "$PID_host" 2>/dev/null
for i in guest host; do
  eval "pid=\$PID_$i"
  e2e_wait_exit "$pid" 200 || fail "game $i ended with status $? after SIGTERM"
done
PIDS=()
# each game recorded the match: the same end (ticks, checksum, winner) on both
ends=()
for d in "${DIRS[@]}"; do
  f=$(grep -l '^kind online$' "$d"/replays/replay-*.txt 2>/dev/null | head -n 1)
  [ -n "$f" ] || fail "no replay of the online match in $d"
  ends+=("$(tail -n 1 "$f")")
done
[ "${ends[0]}" = "${ends[1]}" ] || fail "the games' replays end apart: '${ends[0]}' / '${ends[1]}'"
e2e_stop_x
cp "$E2E_SHOTS"/guest-join.png "${BRELION_KEEP_SHOTS:-/nonexistent}/" 2>/dev/null || true
rm -rf "$E2E_SHOTS" "${DIRS[@]}"
echo "an online match with two computer players ended alike on both games"
exit 0
