#!/bin/bash
# The running game's main menu follows its cursor: the row under the cursor is
# yellow and the others white, Down moves the highlight, and '7' opens the
# credits with their cyan title.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
trap e2e_stop_x EXIT
e2e_start_x || exit 1
WORK=$(e2e_workdir)
cd "$WORK" || exit 1
"$BRELION_BIN_DIR/brelion" >"$WORK/game.log" 2>&1 &
GAME=$!
fail() { echo "FAIL: $*" >&2; kill "$GAME" 2>/dev/null; wait "$GAME" 2>/dev/null; exit 1; }
WIN=$(e2e_wait_window "Brelion - 3D Lightcycle Grid") || fail "no game window"

# Pixels of one colour in a rectangle of the 960 x 544 window (w x h + x + y).
# The overlay blends over the moving 3D scene, so colours are matched loosely.
count() {
  timeout 20 import -window "$WIN" "$WORK/shot.png" 2>/dev/null || { echo 0; return; }
  convert "$WORK/shot.png" -crop "$1" +repage -depth 8 txt:- 2>/dev/null | awk -v want="$2" '
    match($0, /\(([0-9]+),([0-9]+),([0-9]+)/) {
      split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
      r = c[1]; g = c[2]; b = c[3]
      if (want == "yellow" && r > 230 && g > 230 && b < 80) n++
      if (want == "white" && r > 190 && g > 190 && b > 190) n++
      if (want == "cyan" && r < 80 && g > 230 && b > 230) n++
    }
    END { print n + 0 }'
}
# Menu row i is drawn at 190 - 19 i of the 272 units high overlay.
row_band() { echo "340x20+260+$((544 - 2 * (190 - 19 * $1) - 4))"; }
YELLOW=yellow
WHITE=white

wait_for() { # rectangle colour
  local i
  for i in $(seq 40); do
    [ "$(count "$1" "$2")" -gt 20 ] && return 0
    sleep 0.25
  done
  return 1
}

wait_for "$(row_band 0)" "$YELLOW" || fail "row 0 is not highlighted at start"
[ "$(count "$(row_band 1)" "$YELLOW")" -eq 0 ] || fail "row 1 highlighted at start"
xdotool key --window "$WIN" Down
wait_for "$(row_band 1)" "$YELLOW" || fail "Down did not move the highlight to row 1"
[ "$(count "$(row_band 0)" "$YELLOW")" -eq 0 ] || fail "row 0 still highlighted"
[ "$(count "$(row_band 0)" "$WHITE")" -gt 20 ] || fail "row 0 is not white"

xdotool key --window "$WIN" 7
wait_for "300x40+310+50" cyan || fail "no credits title"
xdotool key --window "$WIN" Escape
sleep 0.5
xdotool key --window "$WIN" Escape
sleep 0.3
xdotool key --window "$WIN" Escape  # the second Escape on the main menu quits
for i in $(seq 50); do kill -0 "$GAME" 2>/dev/null || break; sleep 0.1; done
wait "$GAME"
status=$?
[ $status -eq 0 ] || { cat "$WORK/game.log" >&2; echo "FAIL: exit status $status" >&2; exit 1; }
rm -rf "$WORK"
echo "menu screen OK"
