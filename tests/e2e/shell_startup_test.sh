#!/usr/bin/env bash
# Start-up without any display: the window failure with both tips, or the SDL
# failure when the x11 driver is forced; status 1 either way and nothing saved.
# SDL's invisible offscreen driver is used only when asked for by name.
set -u
GAME="$BRELION_BIN_DIR/brelion"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cd "$dir"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 30 "$GAME" >out.txt 2>err.txt
status=$?
[ "$status" = 1 ] || fail "no display: exit status $status"
# Libraries may print their own notes; the game's three lines come together, in order.
grep -A2 '^Failed to create SDL window: ' err.txt >lines.txt
expected_tips='Tip: If running in a VM or headless session, try: LIBGL_ALWAYS_SOFTWARE=1 ./run.sh
Tip: If on Wayland, try: SDL_VIDEODRIVER=wayland ./run.sh or SDL_VIDEODRIVER=x11 ./run.sh'
[ "$(wc -l <lines.txt)" = 3 ] || fail "no display: window failure line missing; stderr: $(cat err.txt)"
[ "$(tail -n 2 lines.txt)" = "$expected_tips" ] || fail "no display: tips differ: $(cat lines.txt)"
[ ! -s out.txt ] || fail "no display: unexpected output: $(cat out.txt)"
[ ! -e brelion_save.txt ] || fail "no display: a save file was written"

env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  timeout 30 "$GAME" >out.txt 2>err.txt
status=$?
[ "$status" = 1 ] || fail "x11 forced: exit status $status"
grep -q '^Failed to initialize SDL: ..*$' err.txt || fail "x11 forced: no SDL failure line; stderr: $(cat err.txt)"
grep -q '^Failed to create SDL window' err.txt && fail "x11 forced: window line printed as well"
[ ! -e brelion_save.txt ] || fail "x11 forced: a save file was written"

# Asked for by name, the offscreen driver runs the game (the self-check ends it).
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  timeout 120 "$GAME" --test >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "offscreen asked for: exit status $status; stderr: $(cat err.txt)"
grep -q '^Failed to create SDL window' err.txt && fail "offscreen asked for: window refused"

# The switches are answered before SDL starts: no display is needed to read them,
# and a line the game does not understand never starts it.
rm -f brelion_save.txt
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$GAME" --help >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "--help: exit status $status"
for sw in --host --join --test --help --version; do
  grep -q "^  $sw" out.txt || fail "--help: no line for $sw: $(cat out.txt)"
done
[ ! -s err.txt ] || fail "--help: wrote to standard error: $(cat err.txt)"
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$GAME" --version >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "--version: exit status $status"
grep -Eq '^Brelion [0-9]+\.[0-9]+' out.txt || fail "--version: $(cat out.txt)"
for line in "--bogus" "--TEST" "stray" "--host 12x"; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$GAME" $line >out.txt 2>err.txt
  status=$?
  [ "$status" = 2 ] || fail "$line: exit status $status"
  grep -q '^Usage: brelion' err.txt || fail "$line: no usage on standard error: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$line: wrote to standard output"
  grep -q 'Failed to' err.txt && fail "$line: the game tried to start"
done
[ ! -e brelion_save.txt ] || fail "switches: a save file was written"

exit $((failures > 0))
