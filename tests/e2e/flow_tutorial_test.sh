#!/bin/bash
# Starts a new game through the keyboard, steps the tutorial with Return and
# checks on screen that its message line changes only when asked; then leaves
# to the menu and quits with Escape.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"

fail() { echo "FAIL: $*" >&2; [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null; e2e_stop_x; exit 1; }

e2e_start_x || exit 1
WORK=$(e2e_workdir)
SHOTS=$(mktemp -d)
cd "$WORK" || fail "no work dir"

e2e_start_game "$WORK" "$SHOTS/out.txt"
GAME_PID=$E2E_GAME_PID
WID=${E2E_GAME_WIN:-}
[ -n "$WID" ] || fail "no game window"
sleep 1

press() { xdotool windowfocus "$WID" 2>/dev/null; xdotool key "$1"; }
# The tutorial's message line: drawn at logical (30, 150) of the 480 x 272 screen.
shot() {
  local geometry w h
  geometry=$(xdotool getwindowgeometry "$WID" | awk '/Geometry/ {print $2}')
  w=${geometry%x*}; h=${geometry#*x}
  local top=$(( h * (272 - 150 - 8) / 272 )) height=$(( h * 20 / 272 ))
  timeout 20 import -window "$WID" -crop "$(( w * 9 / 10 ))x${height}+0+${top}" +repage "$SHOTS/$1.png" || fail "screenshot $1"
}
# Whether the tutorial's yellow "[ENTER] NEXT" hint (logical (160, 60)) is on
# screen: only the tutorial draws it.
tutorial_hint() {
  local geometry w h mean
  geometry=$(xdotool getwindowgeometry "$WID" | awk '/Geometry/ {print $2}')
  w=${geometry%x*}; h=${geometry#*x}
  timeout 20 import -window "$WID" -crop "$(( w * 170 / 480 ))x$(( h * 24 / 272 ))+$(( w * 150 / 480 ))+$(( h * 200 / 272 ))" +repage "$SHOTS/hint.png" 2>/dev/null || return 1
  mean=$(convert "$SHOTS/hint.png" -fuzz 15% -fill black +opaque "rgb(255,255,0)" -fill white -opaque "rgb(255,255,0)" -format "%[fx:mean]" info: 2>/dev/null)
  [ -n "$mean" ] && [ "$mean" != "0" ]
}
differs() { [ "$(compare -metric AE "$SHOTS/$1.png" "$SHOTS/$2.png" null: 2>&1)" != "0" ]; }

press Return            # new game: fly-in, countdown, then the tutorial
for i in $(seq 120); do tutorial_hint && break; sleep 0.25; done
tutorial_hint || fail "the tutorial never started"
# the welcome text fades in, then the frozen step must hold still
stable=
for i in $(seq 40); do
  shot welcome
  sleep 0.5
  shot welcome_again
  if ! differs welcome welcome_again; then stable=1; break; fi
done
[ -n "$stable" ] || fail "message line keeps changing without input"

press Return            # step 1
sleep 2
shot step1
differs welcome step1 || fail "Return did not change the tutorial text (step 1)"

press Return            # step 2
sleep 2
shot step2
differs step1 step2 || fail "Return did not change the tutorial text (step 2)"

press Escape            # leave the tutorial for the menu
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "game ended on leaving the tutorial"
press Escape            # Escape on the main menu asks,
press Escape            # and a second one quits
for i in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$GAME_PID" 2>/dev/null && fail "game still running after Escape on the menu"
wait "$GAME_PID"
STATUS=$?
GAME_PID=
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS: $(cat "$SHOTS/out.txt")"
[ -f "$WORK/brelion_save.txt" ] || fail "no save file written"

e2e_stop_x
rm -rf "$WORK" "$SHOTS"
echo "tutorial stepped, left and quit"
exit 0
