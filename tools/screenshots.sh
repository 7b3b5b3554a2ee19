#!/bin/bash
# Takes screenshots of the running game under a private Xvfb: the main menu,
# the map editor, a split-screen match, the stage browser, a stage in chase
# and overview view, the loss and clear screens and the credits. The game is
# driven with synthetic key presses.
#
#   tools/screenshots.sh [BIN_DIR] [OUT_DIR]
#
# BIN_DIR holds the built game and its sounds (default: build/bin of the
# repository); OUT_DIR receives the PNG files (default: ./screenshots).
# Needs Xvfb, xdotool, xdpyinfo and ImageMagick (import, convert).
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN_DIR=$(cd "${1:-$ROOT/build/bin}" && pwd) || { echo "no such folder: ${1:-$ROOT/build/bin}" >&2; exit 1; }
OUT_DIR=${2:-$PWD/screenshots}
GAME="$BIN_DIR/brelion"
EDITOR="$BIN_DIR/Brelion-CustomMaps"
TITLE="Brelion - 3D Lightcycle Grid"
[ -x "$GAME" ] || { echo "no game at $GAME; build it first" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo import convert; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
mkdir -p "$OUT_DIR"
OUT_DIR=$(cd "$OUT_DIR" && pwd)

export BRELION_BIN_DIR="$BIN_DIR"
# shellcheck source=../tests/e2e/lib.sh
. "$ROOT/tests/e2e/lib.sh"

GAME_PID=
EDITOR_PID=
WORK=
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null && wait "$GAME_PID" 2>/dev/null
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null && wait "$EDITOR_PID" 2>/dev/null
  e2e_stop_x
  [ -n "$WORK" ] && rm -rf "$WORK"
}
trap cleanup EXIT

e2e_start_x || exit 1
WORK=$(e2e_workdir)
cd "$WORK" || exit 1
"$GAME" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
WIN=$(e2e_wait_window "$TITLE") || { echo "the game window did not appear" >&2; cat "$WORK/game.log" >&2; exit 1; }

key() { xdotool key --window "$WIN" "$@"; }
shot() {
  timeout 20 import -window "$WIN" "$OUT_DIR/$1.png" && echo "$OUT_DIR/$1.png"
}

# Reads the band where the HUD writes its big messages, in the window's
# 960 x 544 pixels: prints "lost" for the red "YOU LOSE", "cleared" for the
# green "STAGE CLEAR!" or the yellow "NEW HIGH SCORE!", else "racing".
round_state() {
  local counts
  timeout 20 import -window "$WIN" "$WORK/probe.png" 2>/dev/null || { echo racing; return; }
  counts=$(convert "$WORK/probe.png" -crop 360x40+290+205 +repage txt:- 2>/dev/null |
    awk 'toupper($0) ~ /#FF3232/ { r++ } toupper($0) ~ /#32FF32|#FFFF32/ { c++ } END { print r + 0, c + 0 }')
  set -- $counts
  if [ "$1" -gt 50 ]; then echo lost
  elif [ "$2" -gt 50 ]; then echo cleared
  else echo racing
  fi
}

sleep 2
shot 01-main-menu

# The editor beside the game, closed again before the game's next shot so
# that it covers nothing; it is killed, so it saves nothing.
if [ -x "$EDITOR" ]; then
  "$EDITOR" >"$WORK/editor.log" 2>&1 &
  EDITOR_PID=$!
  if EWIN=$(e2e_wait_window "Brelion Custom Map Editor"); then
    sleep 2
    # a small T of cubes around the middle of the layer grid, so that the
    # 3D view has something to show
    for cell in "480 250" "506 250" "454 250" "532 250" "480 276"; do
      xdotool mousemove --window "$EWIN" $cell click 1
      sleep 0.3
    done
    xdotool mousemove --window "$EWIN" 900 400
    sleep 1
    timeout 20 import -window "$EWIN" "$OUT_DIR/08-editor.png" && echo "$OUT_DIR/08-editor.png"
  else
    echo "the editor window did not appear" >&2
  fi
  kill "$EDITOR_PID" 2>/dev/null
  wait "$EDITOR_PID" 2>/dev/null
  EDITOR_PID=
  sleep 1
fi

key 5          # split screen: join the arrow and the A / D seat, add an easy
sleep 2        # and a hard computer player, start and race on the next map
key Return
sleep 0.5
key w
sleep 0.5
key c
sleep 0.5
key v
sleep 0.5
key s
sleep 1
key Right
sleep 0.5
key Return
sleep 4
shot 09-split-screen
key Escape     # back to the menu
sleep 2

key 4          # the stage browser
sleep 3
shot 02-stage-browser

key Return     # play the first stage
sleep 6        # fly-in and countdown
shot 03-stage-chase
key v
sleep 1
shot 04-stage-overview

# Weave at random until one round has been lost and one cleared: a crash
# into a trail loses, and the enemies crash on their own often enough. A
# lost round is retried, a cleared one goes on to the next stage.
RANDOM=7
lost=0
cleared=0
for round in $(seq 30); do
  state=racing
  for step in $(seq 150); do
    state=$(round_state)
    [ "$state" != racing ] && break
    case $((RANDOM % 4)) in
      0) key a ;;
      1) key d ;;
    esac
    sleep 0.5
  done
  if [ "$state" = lost ] && [ $lost -eq 0 ]; then
    # the camera flies off before "try again" lights up
    for i in $(seq 60); do
      timeout 20 import -window "$WIN" "$WORK/probe.png" 2>/dev/null &&
        [ "$(convert "$WORK/probe.png" -crop 150x20+475+290 +repage txt:- 2>/dev/null | grep -ci '#FFFFFF')" -gt 30 ] && break
      sleep 1
    done
    sleep 1
    shot 05-loss
    lost=1
  elif [ "$state" = cleared ] && [ $cleared -eq 0 ]; then
    sleep 2
    shot 06-stage-clear
    cleared=1
  fi
  [ $lost -eq 1 ] && [ $cleared -eq 1 ] && break
  key Return   # retry, or the next stage
  sleep 6
done
[ $lost -eq 1 ] || echo "no round was lost" >&2
[ $cleared -eq 1 ] || echo "no round was cleared" >&2

key Escape     # leave the result screen for the menu
sleep 2
key 7          # credits
sleep 2
shot 07-credits
key Escape
sleep 1
key Escape     # the main menu asks,
sleep 0.3
key Escape     # and quits
for i in $(seq 50); do
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
wait "$GAME_PID" 2>/dev/null
status=$?
GAME_PID=
[ $status -eq 0 ] || echo "the game ended with status $status" >&2
[ $lost -eq 1 ] && [ $cleared -eq 1 ] && [ $status -eq 0 ]
