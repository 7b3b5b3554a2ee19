# Helpers for the end-to-end scripts. Sourced.
# Each script gets its own X server so screenshots and input never mix between tests.
set -u

e2e_start_x() {
  local n
  for n in $(seq 150 250); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
      E2E_XVFB_PID=$!
      export DISPLAY=":$n"
      local i
      for i in $(seq 100); do
        if xdpyinfo >/dev/null 2>&1; then return 0; fi
        if ! kill -0 "$E2E_XVFB_PID" 2>/dev/null; then break; fi
        sleep 0.1
      done
    fi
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
  for i in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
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
