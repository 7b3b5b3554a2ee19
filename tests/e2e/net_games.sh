# Helpers for the end-to-end scripts that run several real games on the loopback address:
# each game in a folder of its own, found by its window, typed into and read back. Sourced
# after lib.sh; the games' outputs go to $E2E_SHOTS.

PIDS=()
DIRS=()
fail() {
  echo "FAIL: $* (pictures and outputs in ${E2E_SHOTS:-nowhere})" >&2
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  e2e_stop_x
  exit 1
}

# net_start <name> [args...]: the game in a folder of its own, output in $E2E_SHOTS/<name>.txt;
# sets PID_<name> and WIN_<name> once its window shows.
net_start() {
  local name=$1 dir pid win i
  shift
  dir=$(e2e_workdir)
  DIRS+=("$dir")
  (cd "$dir" && exec "$BRELION_BIN_DIR/brelion" "$@") >"$E2E_SHOTS/$name.txt" 2>&1 &
  pid=$!
  PIDS+=("$pid")
  for i in $(seq 600); do
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Brelion - 3D Lightcycle Grid\$" 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$win" ] || return 1
  eval "PID_$name=$pid WIN_$name=$win"
}

# net_keys <name> <key>...: keys typed into that game's window.
net_keys() {
  local win
  eval "win=\$WIN_$1"
  shift
  E2E_GAME_WIN=$win
  # the three windows overlap: the one typed into comes to the top
  xdotool windowraise "$win" 2>/dev/null
  e2e_press "$@"
}

# The result line of the first match in a game's output: "winner W, tick T, checksum C".
net_result() { grep -m 1 -o 'match 1 over: .*' "$E2E_SHOTS/$1.txt" | sed 's/^match 1 over: //'; }
