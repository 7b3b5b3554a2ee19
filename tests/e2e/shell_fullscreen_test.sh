#!/usr/bin/env bash
# Full screen on and off from the options: afterwards the picture fills the window
# again at its old size instead of being drawn at the full-screen size and cropped.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
WORK=$(e2e_workdir)
E2E_SHOTS=$WORK
cleanup() {
  [ -n "${E2E_GAME_PID:-}" ] && kill "$E2E_GAME_PID" 2>/dev/null
  e2e_stop_x
  rm -rf "$WORK"
}
trap cleanup EXIT
e2e_start_x || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Left and right ends of the highlighted (yellow) row in the window, in pixels.
row_span() {
  timeout 20 import -window "$E2E_GAME_WIN" "$WORK/shot.png" 2>/dev/null || return 1
  convert "$WORK/shot.png" txt:- 2>/dev/null |
    awk -F'[,:]' 'toupper($0) ~ /#FFFF00/ { if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1 }
                  END { print (min == "" ? -1 : min), (max == "" ? -1 : max) }'
}

e2e_start_game "$WORK" "$WORK/game.log" || { fail "no game window"; exit 1; }
sleep 1
e2e_press 6 Return        # options, then the graphics and sound page
e2e_press Down Down       # the full-screen row
sleep 1
read -r left0 right0 <<<"$(row_span)"
[ "$left0" -gt 0 ] || fail "no highlighted row before full screen"
e2e_press Return          # full screen on
sleep 1.5
e2e_press Return          # and off again
ok=0
for i in $(seq 20); do
  sleep 0.5
  read -r left right <<<"$(row_span)"
  if [ "$left" -ge $((left0 - 2)) ] && [ "$left" -le $((left0 + 2)) ] &&
     [ "$right" -ge $((right0 - 2)) ] && [ "$right" -le $((right0 + 2)) ]; then
    ok=1
    break
  fi
done
[ $ok = 1 ] || fail "highlighted row at $left..$right px after full screen on and off, $left0..$right0 before"
grep -q '^fullscreen=0' "$WORK/brelion_save.txt" 2>/dev/null || fail "fullscreen=0 not saved"
cp "$WORK/shot.png" "${BRELION_BUILD_DIR:-/tmp}/fullscreen_off.png" 2>/dev/null

exit $((failures > 0))
