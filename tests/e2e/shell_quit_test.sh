#!/usr/bin/env bash
# Quitting the game the ways a player can: Escape on the main menu, closing
# the window, SIGTERM, SIGINT and SIGHUP (the terminal closed, the session
# ended). Each must save progress and exit with 0.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
trap e2e_stop_x EXIT
e2e_start_x || exit 1

GAME="$BRELION_BIN_DIR/brelion"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
ev = Event()
ev.xclient.type = 33  # ClientMessage
ev.xclient.window = int(sys.argv[1])
ev.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ev.xclient.format = 32
ev.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, ev.xclient.window, 0, 0, ctypes.byref(ev))
x.XFlush(d)
x.XCloseDisplay(d)
PY
}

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
  local how=$1 dir pid win k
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
    escape) xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key --window "$win" Escape ;;
    close) close_window "$win" || { fail "close: could not send WM_DELETE_WINDOW"; kill -KILL "$pid"; } ;;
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
