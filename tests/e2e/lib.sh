# Helpers for the end-to-end scripts. Sourced.
# Each script gets its own X server so screenshots and input never mix between tests.
set -u

. "$(dirname "${BASH_SOURCE[0]}")/../../tools/setup.sh"

e2e_start_x() {
  brelion_start_xvfb 1280x800x24 || return 1
  E2E_XVFB_PID=$BRELION_XVFB_PID
}

e2e_stop_x() {
  [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null
  wait "${E2E_XVFB_PID:-}" 2>/dev/null
  return 0
}

# e2e_wait_window <name> [tenths of a second]: waits until a window with this exact name is
# mapped (for up to a minute by default); prints its id.
e2e_wait_window() {
  local name=$1 limit=${2:-600} i id
  for i in $(seq "$limit"); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# e2e_start_game <workdir> <stdout/stderr file> [args...]: starts the built game in the
# folder and waits for its window; sets E2E_GAME_PID and E2E_GAME_WIN.
e2e_start_game() {
  local dir=$1 out=$2
  shift 2
  (cd "$dir" && exec "$BRELION_BIN_DIR/brelion" "$@") >"$out" 2>&1 &
  E2E_GAME_PID=$!
  E2E_GAME_WIN=$(e2e_wait_window "Brelion - 3D Lightcycle Grid") || return 1
  xdotool windowfocus --sync "$E2E_GAME_WIN" 2>/dev/null
  return 0
}

# e2e_wait_exit <pid> [tenths of a second]: waits for the process to end and returns its
# status; 124 when it is still running after the wait.
e2e_wait_exit() {
  local pid=$1 limit=${2:-100} i
  for i in $(seq "$limit"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    return 124
  fi
  wait "$pid"
}

# e2e_close_window <window id>: asks the window to close the way a window manager does
# (WM_DELETE_WINDOW).
e2e_close_window() {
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

# A fresh working directory holding the game's data files.
e2e_workdir() {
  local dir
  dir=$(mktemp -d)
  cp "$BRELION_BIN_DIR"/*.wav "$dir"/ 2>/dev/null || true
  echo "$dir"
}

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1

# The helpers below work on the game window E2E_GAME_WIN (set by e2e_start_game) and keep
# their pictures in the folder E2E_SHOTS.

# e2e_press <key>...: types the keys through the X server into the game window, in order.
e2e_press() {
  xdotool windowfocus "$E2E_GAME_WIN" 2>/dev/null
  xdotool key "$@"
  sleep 0.3
}

# e2e_band <name> <x0> <x1> <y_top> <y_bottom>: a picture of a band of the 480 x 272 logical
# screen (origin at the bottom left), whatever the window's size, as $E2E_SHOTS/<name>.png.
e2e_band() {
  local name=$1 x0=$2 x1=$3 y_top=$4 y_bottom=$5 geometry w h
  geometry=$(xdotool getwindowgeometry "$E2E_GAME_WIN" | awk '/Geometry/ {print $2}')
  w=${geometry%x*}; h=${geometry#*x}
  local left=$(( w * x0 / 480 )) width=$(( w * (x1 - x0) / 480 ))
  local top=$(( h * (272 - y_top) / 272 )) height=$(( h * (y_top - y_bottom) / 272 ))
  timeout 20 import -window "$E2E_GAME_WIN" -crop "${width}x${height}+${left}+${top}" +repage \
    "$E2E_SHOTS/$name.png"
}

# e2e_share <name> <colour> <fuzz>: the share of a picture's pixels within a fuzz of a
# colour, in parts per thousand.
e2e_share() {
  convert "$E2E_SHOTS/$1.png" -fuzz "$3" -fill black +opaque "$2" -fill white -opaque "$2" \
    -format "%[fx:int(mean*1000)]" info:
}

# e2e_until_shown <name> <test> <band...>: retakes the band until the shell test on it
# holds, for up to 20 s on a busy machine.
e2e_until_shown() {
  local name=$1 test=$2 i
  shift 2
  for i in $(seq 40); do
    e2e_band "$name" "$@" || return 1
    eval "$test" && return 0
    sleep 0.5
  done
  return 1
}
