#!/bin/bash
# A joiner minimised during an online match stays in it: two real games on the loopback
# address, one hosting with --host and one joining with --join; as the match begins the
# joiner's window is minimised (unmapped, as a window manager does, where Xvfb has none) for
# twice the time after which the host drops a silent machine. The host must not drop it, both
# games must end the same match, and the joiner's window, back, shows it.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tests/e2e/net_games.sh"

viewable() { xwininfo -id "$WIN_one" 2>/dev/null | grep -q 'Map State: IsViewable'; }

e2e_start_x || exit 1
E2E_SHOTS=$(mktemp -d)
port=$(( 24000 + ($$ % 2000) * 2 ))

net_start host --host "$port" || fail "no host window"
net_start one --join "127.0.0.1:$port" || fail "no joiner window"
net_keys host Return
net_keys one Return
# the host's second slot line lights up in magenta once the joiner's seat is in
E2E_GAME_WIN=$WIN_host
xdotool windowraise "$WIN_host" 2>/dev/null
e2e_until_shown lobby '[ "$(e2e_share lobby "rgb(255,0,255)" 8%)" -gt 20 ]' 85 330 162 146 ||
  fail "the joiner's seat never reached the host"
# the 17th stage, and nobody turns: the match ends while the joiner is away, on both
# games alike if the joiner kept its ticks; it is minimised once the host's count shows
net_keys host s Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right Return
E2E_GAME_WIN=$WIN_host
e2e_until_shown count '[ "$(e2e_share count "rgb(255,255,255)" 3%)" -ge 250 ]' 228 252 177 153 ||
  fail "no count as the match began"
xdotool windowminimize "$WIN_one"
sleep 1
if viewable; then
  how="unmapped as a window manager minimises (Xvfb has none)"
  xdotool windowunmap --sync "$WIN_one"
else
  how="minimised by the window manager"
fi
sleep 5
xdotool windowmap --sync "$WIN_one"
echo "the joiner was $how for 5 s"
E2E_GAME_WIN=$WIN_one
xdotool windowraise "$WIN_one" 2>/dev/null
e2e_until_shown joiner-back '[ "$(convert "$E2E_SHOTS/joiner-back.png" -format "%[fx:int(mean*1000)]" info:)" -gt 20 ]' 0 480 272 0 ||
  fail "nothing drawn after the joiner's window came back"

for i in $(seq 900); do
  h=$(net_result host); a=$(net_result one)
  [ -n "$h" ] && [ -n "$a" ] && break
  sleep 0.1
done
grep '\[NET\]' "$E2E_SHOTS/host.txt" "$E2E_SHOTS/one.txt"
! grep -q 'LEFT THE GAME' "$E2E_SHOTS/host.txt" || fail "the host dropped the minimised joiner"
! grep -q 'LOST THE HOST' "$E2E_SHOTS/one.txt" || fail "the minimised joiner lost its host"
[ -n "$h" ] && [ -n "$a" ] || fail "not both games saw the match end (host '$h', joiner '$a')"
[ "$h" = "$a" ] || fail "the games disagree: host '$h', joiner '$a'"
echo "both saw $h"

kill "$PID_one" "$PID_host" 2>/dev/null
for i in one host; do
  eval "pid=\$PID_$i"
  e2e_wait_exit "$pid" 200 || fail "game $i ended with status $? after SIGTERM"
done
e2e_stop_x
[ -n "${KEEP_SHOTS:-}" ] && echo "pictures in $E2E_SHOTS" || rm -rf "${DIRS[@]}" "$E2E_SHOTS"
exit 0
