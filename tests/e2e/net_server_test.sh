#!/bin/bash
# A dedicated server started with no display and no sound system named, and two real games
# joining it over the loopback address. The first in leads: its join screen lists the computer
# keys and S to begin, its C adds a computer player, and S, Right and Return choose the map and
# start; the other's screen names the leader. Both games report the same result, the server
# prints one line per event, and SIGTERM ends it with status 0.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tests/e2e/net_games.sh"

# wait_line <text>: until the server has printed a line holding the text, for up to 10 s.
wait_line() {
  local i
  for i in $(seq 100); do
    grep -qF -- "$1" "$E2E_SHOTS/server.txt" && return 0
    sleep 0.1
  done
  return 1
}

# shot <game> <name>: that game's window on top, pictured whole as $E2E_SHOTS/<name>.png.
shot() {
  eval "E2E_GAME_WIN=\$WIN_$1"
  xdotool windowraise "$E2E_GAME_WIN" 2>/dev/null
  sleep 0.4
  timeout 20 import -window "$E2E_GAME_WIN" "$E2E_SHOTS/$2.png"
}

# yellow_keys <game>: the share of yellow in the band of the computer players' keys, with a
# picture of the whole screen beside it.
yellow_keys() {
  shot "$1" "$1-join" || return 1
  e2e_band "$1-keys" 55 425 57 48 >/dev/null || return 1
  e2e_share "$1-keys" 'rgb(255,255,0)' 25%
}

e2e_start_x || exit 1
E2E_SHOTS=$(mktemp -d)
port=$(( 24000 + ($$ % 2000) * 2 ))
env -u DISPLAY -u SDL_AUDIODRIVER -u LIBGL_ALWAYS_SOFTWARE -u SDL_VIDEODRIVER \
  "$BRELION_BIN_DIR/brelion" --server "$port" >"$E2E_SHOTS/server.txt" 2>&1 &
SERVER=$!
PIDS+=("$SERVER")
wait_line "listening on UDP port $port" || fail "the server did not start: $(cat "$E2E_SHOTS/server.txt")"

net_start one --join "127.0.0.1:$port" || fail "no window for the first joiner"
wait_line "machine 2 leads" || fail "the first machine in does not lead"
net_start two --join "127.0.0.1:$port" || fail "no window for the second joiner"
wait_line "machine 3 joined" || fail "the second machine never came in"
net_keys one Return
net_keys two Return
net_keys one c
sleep 1
lead=$(yellow_keys one) || fail "no picture of the leader's screen"
guest=$(yellow_keys two) || fail "no picture of the other's screen"
[ "$lead" -gt 20 ] || fail "the leader's screen shows no computer keys ($lead)"
[ "$guest" -lt 5 ] || fail "the other's screen shows the computer keys ($guest)"

net_keys one s
sleep 0.5
net_keys one Right
sleep 0.5
shot one leader-map
shot two guest-map
net_keys one Return
wait_line "match 1 started on map 1 " || fail "the leader's start did not reach the server: $(cat "$E2E_SHOTS/server.txt")"
grep -q "with 3 players" "$E2E_SHOTS/server.txt" || fail "the computer player is not in the match"

for i in $(seq 900); do
  a=$(net_result one); b=$(net_result two)
  [ -n "$a" ] && [ -n "$b" ] && break
  sleep 0.1
done
[ -n "$a" ] && [ -n "$b" ] || fail "not both games saw the match end (one '$a', two '$b')"
[ "$a" = "$b" ] || fail "the games disagree: one '$a', two '$b'"
wait_line "match 1 over: " || fail "the server printed no result"
shot one leader-result

kill "$PID_one" "$PID_two"
for g in one two; do
  eval "pid=\$PID_$g"
  e2e_wait_exit "$pid" 200 || fail "game $g ended with status $? after SIGTERM"
done
wait_line "machine 3 left" || fail "the server did not see the games go"
kill -TERM "$SERVER"
e2e_wait_exit "$SERVER" 100
status=$?
[ "$status" -eq 0 ] || fail "the server ended with status $status after SIGTERM"
grep -q "brelion server: stopped" "$E2E_SHOTS/server.txt" || fail "the server did not say it stopped"
cat "$E2E_SHOTS/server.txt"

e2e_stop_x
if [ -n "${BRELION_KEEP_SHOTS:-}" ]; then echo "pictures in $E2E_SHOTS"; else rm -rf "$E2E_SHOTS"; fi
rm -rf "${DIRS[@]}"
echo "two games played one match through the server and agree: $a"
exit 0
