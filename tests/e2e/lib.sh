# Helpers for the end-to-end scripts. Sourced.
# Each script gets its own X server so screenshots and input never mix between tests.
set -u

e2e_start_x() {
  # Each script takes the first display nobody holds. Two scripts may pick the same one at
  # once: the loser's server exits at start, so a display only counts as ours while our
  # own server still runs after it answers.
  local n i
  for n in $(seq 150 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    E2E_XVFB_PID=$!
    for i in $(seq 100); do
      kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        sleep 0.2
        if kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
          export DISPLAY=":$n"
          return 0
        fi
        break
      fi
      sleep 0.1
    done
    kill "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
  done
  echo "could not start Xvfb" >&2
  return 1
}

e2e_stop_x() {
  [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null
  wait "${E2E_XVFB_PID:-}" 2>/dev/null
  return 0
}

# Waits until a window with this exact name is mapped; prints its id.
e2e_wait_window() {
  local name=$1 i id
  for i in $(seq 600); do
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

# A fresh working directory holding the game's data files.
e2e_workdir() {
  local dir
  dir=$(mktemp -d)
  cp "$BRELION_BIN_DIR"/*.wav "$dir"/ 2>/dev/null || true
  echo "$dir"
}

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
