# Helpers for the end-to-end scripts. Sourced.
# Each script gets its own X server so screenshots and input never mix between tests.
set -u

. "$(dirname "${BASH_SOURCE[0]}")/../../tools/setup.sh"

e2e_start_x() {
  brelion_start_xvfb 150 250 1280x800x24 || return 1
  E2E_XVFB_PID=$BRELION_XVFB_PID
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
