#!/bin/bash
# Opens split screen from the main menu with the keyboard, joins slot 1, checks
# on screen that the slot turns cyan and that one player cannot begin, then
# backs out to the menu and quits.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"

fail() { echo "FAIL: $* (pictures in ${SHOTS:-nowhere})" >&2; [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null; e2e_stop_x; exit 1; }

e2e_start_x || exit 1
WORK=$(e2e_workdir)
SHOTS=$(mktemp -d)
cd "$WORK" || fail "no work dir"

e2e_start_game "$WORK" "$SHOTS/out.txt"
GAME_PID=$E2E_GAME_PID
WID=${E2E_GAME_WIN:-}
[ -n "$WID" ] || fail "no game window"
sleep 1

press() { xdotool windowfocus "$WID" 2>/dev/null; xdotool key "$1"; sleep 0.3; }
# A band of the 480 x 272 screen from logical x0 to x1 and y_top down to y_bottom.
shot() {
  local name=$1 x0=$2 x1=$3 y_top=$4 y_bottom=$5 geometry w h
  geometry=$(xdotool getwindowgeometry "$WID" | awk '/Geometry/ {print $2}')
  w=${geometry%x*}; h=${geometry#*x}
  local left=$(( w * x0 / 480 )) width=$(( w * (x1 - x0) / 480 ))
  local top=$(( h * (272 - y_top) / 272 )) height=$(( h * (y_top - y_bottom) / 272 ))
  timeout 20 import -window "$WID" -crop "${width}x${height}+${left}+${top}" +repage "$SHOTS/$name.png" || fail "screenshot $name"
}
# Share of the picture's pixels within a fuzz of a colour, in parts per thousand.
share() {
  convert "$SHOTS/$1.png" -fuzz "$3" -fill black +opaque "$2" -fill white -opaque "$2" \
    -format "%[fx:int(mean*1000)]" info:
}
# Slot 1's cyan text is drawn opaque, so only exact cyan counts: the battle
# behind the menu never has a channel above 199.
cyan() { share "$1" 'rgb(0,255,255)' 8%; }
# The caption is drawn at alpha 220 over whatever lies behind it.
pink() { share "$1" 'rgb(255,120,120)' 15%; }

# Retakes a band until a test on it holds, for up to 20 s on a busy machine.
until_shown() {
  local name=$1 test=$2 i
  shift 2
  for i in $(seq 40); do
    shot "$name" "$@"
    eval "$test" && return 0
    sleep 0.5
  done
  return 1
}
SLOT1="85 330 192 176"

press 5                          # split screen: the join screen with four empty slots
until_shown caption_one '[ "$(pink caption_one)" -gt 20 ]' 100 400 24 12 \
  || fail "no 'need at least 2 players' caption on the join screen"
shot slot1_empty $SLOT1
[ "$(cyan slot1_empty)" -eq 0 ] || fail "slot 1 cyan before anyone joined"

press Return                     # the keyboard joins slot 1
until_shown slot1_joined '[ "$(cyan slot1_joined)" -gt 20 ]' $SLOT1 || fail "slot 1 did not turn cyan on joining"

press s                          # one player alone cannot begin: still the join screen
sleep 1
shot slot1_after_s $SLOT1
[ "$(cyan slot1_after_s)" -gt 20 ] || fail "S with one player left the join screen"

press Return                     # and leaves again
until_shown slot1_left '[ "$(cyan slot1_left)" -eq 0 ]' $SLOT1 || fail "slot 1 still cyan after leaving"

press Escape                     # back to the main menu
kill -0 "$GAME_PID" 2>/dev/null || fail "game ended on leaving the join screen"
press Escape                     # Escape on the main menu quits
for i in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$GAME_PID" 2>/dev/null && fail "game still running after Escape on the menu"
wait "$GAME_PID"
STATUS=$?
GAME_PID=
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS: $(cat "$SHOTS/out.txt")"

e2e_stop_x
rm -rf "$WORK" "$SHOTS"
echo "split screen joined, left and quit"
exit 0
