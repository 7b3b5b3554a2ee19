#!/bin/bash
# An online match of three real games on the loopback address: one hosts with --host, two
# join with --join, each brings its arrow seat, the host picks the small cube, its count shows
# and ends, and a few turns are pressed in each window. All three must report the same winner, the same last tick and
# the same final checksum. Then the same again with both joiners behind a relay that loses
# 10 % of the datagrams and holds the rest back for up to 100 ms.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"

RELAY="$BRELION_BUILD_DIR/net_relay"
. "$BRELION_SOURCE_DIR/tests/e2e/net_games.sh"

# net_counted <label>: the count over the host's match, in the middle of its one viewport,
# shows and then goes; turns pressed before the light-cycles set off would not be taken.
net_counted() {
  local white="e2e_share $1-count 'rgb(255,255,255)' 3%"
  E2E_GAME_WIN=$WIN_host
  xdotool windowraise "$WIN_host" 2>/dev/null
  e2e_until_shown "$1-count" '[ "$('"$white"')" -ge 250 ]' 228 252 177 153 || fail "$1: no count as the match began"
  e2e_until_shown "$1-count" '[ "$('"$white"')" -lt 180 ]' 228 252 177 153 || fail "$1: the count never ended"
}

# net_round <label> <host port> <port the joiners dial>
net_round() {
  local label=$1 host_port=$2 join_port=$3 i h a b pid
  net_start host --host "$host_port" || fail "$label: no host window"
  net_start one --join "127.0.0.1:$join_port" || fail "$label: no window for the first joiner"
  net_start two --join "127.0.0.1:$join_port" || fail "$label: no window for the second joiner"
  net_keys host Return
  net_keys one Return
  net_keys two Return
  # the host's third slot line lights up in green once both joiners' seats are in
  E2E_GAME_WIN=$WIN_host
  xdotool windowraise "$WIN_host" 2>/dev/null
  sleep 0.5
  e2e_until_shown "$label-lobby" '[ "$(e2e_share '"$label"'-lobby "rgb(0,255,0)" 8%)" -gt 20 ]' 85 330 132 116 \
    || fail "$label: the joiners' seats never reached the host"
  net_keys host s Right Return
  net_counted "$label"
  net_keys one Left
  net_keys two Right
  net_keys host Left
  if [ "$label" = direct ]; then
    xdotool windowraise "$WIN_host"; sleep 0.3
    timeout 20 import -window "$WIN_host" "$E2E_SHOTS/$label-host-match.png"
    xdotool windowraise "$WIN_one"; sleep 0.3
    timeout 20 import -window "$WIN_one" "$E2E_SHOTS/$label-joiner-match.png"
  fi
  net_keys one Right
  for i in $(seq 600); do
    h=$(net_result host); a=$(net_result one); b=$(net_result two)
    [ -n "$h" ] && [ -n "$a" ] && [ -n "$b" ] && break
    sleep 0.1
  done
  [ -n "$h" ] && [ -n "$a" ] && [ -n "$b" ] || fail "$label: not every game saw the match end (host '$h', one '$a', two '$b')"
  [ "$h" = "$a" ] && [ "$h" = "$b" ] || fail "$label: the games disagree: host '$h', one '$a', two '$b'"
  echo "$label: all three saw $h"
  # closed like any game: each leaves the online game, saves and ends with status 0
  kill "$PID_one" "$PID_two" "$PID_host" 2>/dev/null
  for i in one two host; do
    eval "pid=\$PID_$i"
    e2e_wait_exit "$pid" 200 || fail "$label: game $i ended with status $? after SIGTERM: $(tail -n 5 "$E2E_SHOTS/$i.txt")"
  done
  PIDS=()
}

[ -x "$RELAY" ] || { echo "FAIL: no relay at $RELAY" >&2; exit 1; }
e2e_start_x || exit 1
E2E_SHOTS=$(mktemp -d)
# ports of this run's own, apart from any other run's
base=$(( 20000 + ($$ % 2000) * 4 ))

net_round direct "$base" "$base"

"$RELAY" $(( base + 2 )) $(( base + 1 )) 10 100 120 "$$" >"$E2E_SHOTS/relay.txt" 2>&1 &
RELAY_PID=$!
PIDS+=("$RELAY_PID")
net_round relayed $(( base + 1 )) $(( base + 2 ))
kill "$RELAY_PID" 2>/dev/null
wait "$RELAY_PID" 2>/dev/null
cat "$E2E_SHOTS/relay.txt"

e2e_stop_x
rm -rf "${DIRS[@]}" "$E2E_SHOTS"
echo "three games agreed on one match, directly and through a lossy relay"
exit 0
