#!/usr/bin/env bash
# Quitting the game the ways a player can: Escape twice on the main menu, closing
# the window, SIGTERM, SIGINT and SIGHUP (the terminal closed, the session
# ended). Each must save progress and exit with 0.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
trap e2e_stop_x EXIT
e2e_start_x || exit 1

GAME="$BRELION_BIN_DIR/brelion"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }


# Waits up to 10 s for the process to end; its status goes to exit_status, 124 on a hang.
wait_exit() {
  local pid=$1 i
  for i in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      exit_status=$?
      return
    fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit_status=124
}

# run_case HOW [KEYS...]: the keys are pressed first, to be somewhere other than the main menu.
run_case() {
  local how=$1 dir pid win k i n asked
  shift
  dir=$(e2e_workdir)
  (cd "$dir" && exec "$GAME") >"$dir/out.txt" 2>"$dir/err.txt" &
  pid=$!
  if ! win=$(e2e_wait_window "Brelion - 3D Lightcycle Grid"); then
    fail "$how: no window appeared; running: $(kill -0 "$pid" 2>/dev/null && echo yes || echo no); stderr: $(grep -v '^ALSA' "$dir/err.txt")"
    kill -KILL "$pid" 2>/dev/null
    return
  fi
  sleep 0.5  # let a few frames run
  for k in "$@"; do
    xdotool key --window "$win" "$k"
    sleep 0.3
  done
  [ $# -gt 0 ] && sleep 1.5
  case $how in
    escape)
      # the first Escape only asks; any other key takes the question back
      xdotool windowfocus --sync "$win" 2>/dev/null
      xdotool key --window "$win" Escape
      asked=0
      for i in $(seq 30); do
        sleep 0.2
        timeout 20 import -window "$win" "$dir/asked.png" 2>/dev/null || continue
        # the question is drawn in red where the key hints stand, 448..480 px down
        n=$(convert "$dir/asked.png" -crop 960x40+0+440 +repage txt:- 2>/dev/null | grep -ci '#FF5050')
        [ "${n:-0}" -gt 100 ] && { asked=1; break; }
      done
      [ $asked = 1 ] || fail "escape: no \"PRESS ESC AGAIN TO QUIT\" on screen"
      kill -0 "$pid" 2>/dev/null || fail "escape: the first Escape closed the game"
      xdotool key --window "$win" Down
      sleep 0.5
      xdotool key --window "$win" Escape
      sleep 1
      kill -0 "$pid" 2>/dev/null || fail "escape: Escape after another key closed the game at once"
      xdotool key --window "$win" Escape ;;
    close) e2e_close_window "$win" || { fail "close: could not send WM_DELETE_WINDOW"; kill -KILL "$pid"; } ;;
    term) kill -TERM "$pid" ;;
    int) kill -INT "$pid" ;;
    hup) kill -HUP "$pid" ;;
  esac
  wait_exit "$pid"
  [ "$exit_status" = 0 ] || fail "$how: exit status $exit_status, stderr: $(cat "$dir/err.txt")"
  if [ ! -f "$dir/brelion_save.txt" ]; then
    fail "$how: no save file written"
  elif [ "$(head -n 1 "$dir/brelion_save.txt")" != "# Brelion save data -- plain text, safe to hand-edit" ]; then
    fail "$how: the save file does not start with its header"
  fi
  rm -rf "$dir"
}

run_case escape
if command -v python3 >/dev/null; then
  run_case close
  run_case close 3        # during a training round
  run_case close 5 Return # on the split-screen join screen
else
  echo "python3 missing: window close cases not run" >&2
fi
run_case term
run_case term 1         # during the new game's fly-in
run_case int
run_case hup
run_case hup 1          # during the new game's fly-in

exit $((failures > 0))
