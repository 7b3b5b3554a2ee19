#!/bin/bash
# Starts a new game through the keyboard, steps the tutorial with Return and
# checks on screen that its message line changes only when asked, that the steps
# asking for a turn wait for that turn rather than for Return, and that the
# enemy's step switches to the overview; then leaves to the menu and quits.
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
# The tutorial's message line: centred at logical y 232 of the 480 x 272 screen.
shot() {
  local geometry w h
  geometry=$(xdotool getwindowgeometry "$WID" | awk '/Geometry/ {print $2}')
  w=${geometry%x*}; h=${geometry#*x}
  local top=$(( h * (272 - 234) / 272 )) height=$(( h * 12 / 272 ))
  timeout 20 import -window "$WID" -crop "${w}x${height}+0+${top}" +repage "$SHOTS/$1.full.png" || fail "screenshot $1"
  # only the line's own white counts: the field and the trails move behind it while the player drives
  convert "$SHOTS/$1.full.png" -fuzz 4% -fill black +opaque white "$SHOTS/$1.png" || fail "mask $1"
}
# Whether the tutorial's yellow "[ENTER] NEXT" hint (centred, its top at logical y 60)
# is on screen: only the tutorial draws it. The text fills a good part of its box; a
# yellow enemy's outline crossing the box fills far less.
tutorial_hint() {
  local geometry w h mean
  geometry=$(xdotool getwindowgeometry "$WID" | awk '/Geometry/ {print $2}')
  w=${geometry%x*}; h=${geometry#*x}
  timeout 20 import -window "$WID" -crop "$(( w * 92 / 480 ))x$(( h * 8 / 272 ))+$(( w * 194 / 480 ))+$(( h * 212 / 272 ))" +repage "$SHOTS/hint.png" 2>/dev/null || return 1
  mean=$(convert "$SHOTS/hint.png" -fuzz 15% -fill black +opaque "rgb(255,255,0)" -fill white -opaque "rgb(255,255,0)" -format "%[fx:int(mean*1000)]" info: 2>/dev/null)
  [ -n "$mean" ] && [ "$mean" -gt 200 ]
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

press Return; sleep 1   # step 3
press Return; sleep 1   # step 4
press Return; sleep 2   # step 5: turn left
shot step5
tutorial_hint && fail "the turn step still offers [ENTER] NEXT"
press Return; sleep 2
shot step5_return
differs step5 step5_return && fail "Return ended the step that asks for a left turn"
press Right; sleep 2
shot step5_right
differs step5 step5_right && fail "a right turn ended the step that asks for a left turn"
press Left; sleep 2     # step 6: turn right
shot step6
differs step5 step6 || fail "a left turn did not end the step that asks for it"
press Return; sleep 2
shot step6_return
differs step6 step6_return && fail "Return ended the step that asks for a right turn"
press Right; sleep 2    # step 7
shot step7
differs step6 step7 || fail "a right turn did not end the step that asks for it"

press Return; sleep 1   # step 8
press Return; sleep 1   # step 9
press Return            # step 10: the enemy is loaded, its face shown from above
# Looked at at once: the player's cycle may reach the enemy's face within a second or two,
# and the step after that one takes "next" again.
offered=1
for i in $(seq 20); do
  tutorial_hint || { offered=0; break; }
  sleep 0.1
done
[ $offered = 0 ] || fail "the enemy's step offers [ENTER] NEXT"
sleep 1
shot step10
differs step7 step10 || fail "no enemy step"
timeout 20 import -window "$WID" "$SHOTS/enemy_face.png" || fail "screenshot of the enemy's step"
cp "$SHOTS/enemy_face.png" "${BRELION_BUILD_DIR:-$SHOTS}/tutorial_enemy_face.png" 2>/dev/null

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
