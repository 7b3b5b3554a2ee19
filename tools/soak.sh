#!/usr/bin/env bash
# The long checks that do not fit the everyday suite:
#  1. a million game ticks each of the menu battle and of split-screen matches, without a
#     window, printing the heap in use at ten points of each run (it must stay flat);
#  2. valgrind memcheck over the game's "--test" self-check and over one editor session
#     driven through the X server (cubes, name, save, reload, layers, orbit, zoom, quit):
#     no errors and no definitely lost bytes in our code.
#   tools/soak.sh [ticks]        (default 1000000; builds in build-soak, or $BRELION_SOAK_DIR)
set -eo pipefail
cd "$(dirname "$0")/.."
src=$PWD
. tools/setup.sh
brelion_ensure_packages "${BRELION_BUILD_PACKAGES[@]}" "${BRELION_TEST_PACKAGES[@]}" valgrind
dir=${BRELION_SOAK_DIR:-$src/build-soak}
ticks=${1:-1000000}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBRELION_TESTS=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target reliability_soak_test brelion Brelion-CustomMaps sounds >/dev/null

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
status=0

echo "== soak: $ticks ticks each"
RELIABILITY_SOAK_TICKS=$ticks /usr/bin/time -f "soak process: %e s, peak resident %M KiB" \
  "$dir/reliability_soak_test" --gtest_brief=1 || status=1

# A private X server for the two programs.
for n in $(seq 160 220); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# What the system libraries do on their own: the dynamic loader's word-wise string reads
# while Mesa loads its driver, blocks of the GL driver (unloaded by the time of the leak
# report, so its frames have no names; it allocates them with calloc and strdup, which
# the game and the editor never call), and D-Bus buffers SDL keeps open.
cat > "$work/system.supp" <<'SUPP'
{
   dynamic-loader-word-reads
   Memcheck:Addr8
   fun:strncmp
   fun:is_dst
}
{
   gl-driver-blocks-calloc
   Memcheck:Leak
   match-leak-kinds: definite
   fun:calloc
   obj:*
}
{
   gl-driver-blocks-strdup
   Memcheck:Leak
   match-leak-kinds: definite
   fun:malloc
   fun:strdup
}
{
   gl-driver-blocks-strdup-replaced
   Memcheck:Leak
   match-leak-kinds: definite
   fun:strdup
   obj:*
}
{
   dbus-buffers-of-sdl
   Memcheck:Leak
   match-leak-kinds: definite
   fun:realloc
   ...
   obj:*libdbus-1.so*
}
SUPP
memcheck=(valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
  --errors-for-leak-kinds=definite --suppressions="$work/system.supp" --num-callers=40)

# One line per process: the programs' own and any helper they start.
summary() {
  grep -E "ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable|All heap blocks" "$1" |
    sed 's/^==\([0-9]*\)== */process \1: /'
}

echo "== valgrind: brelion --test"
mkdir -p "$work/game"
cp "$dir"/bin/*.wav "$work/game/"
if (cd "$work/game" && "${memcheck[@]}" --log-file="$dir/valgrind-game.log" "$dir/bin/brelion" --test >"$work/game.out"); then
  echo "self-check passed under memcheck"
else
  echo "self-check under memcheck FAILED (status $?)"; status=1
fi
summary "$dir/valgrind-game.log"

echo "== valgrind: one editor session"
mkdir -p "$work/editor"
cp "$dir/bin/Brelion-CustomMaps" "$work/editor/"
"${memcheck[@]}" --log-file="$dir/valgrind-editor.log" "$work/editor/Brelion-CustomMaps" &
editor_pid=$!
win=""
for _ in $(seq 600); do
  win=$(xdotool search --onlyvisible --name "Brelion" 2>/dev/null | head -n 1) && [ -n "$win" ] && break
  sleep 0.2
done
if [ -z "$win" ]; then
  echo "the editor window never appeared"; status=1
else
  act() { xdotool "$@"; sleep 0.6; }
  cell() { awk -v n="$1" 'BEGIN { s = 360 / 13; printf "%d", n * s + s / 2 }'; }
  for ji in "6 6" "7 6" "7 7" "3 9" "6 6"; do
    read -r j i <<<"$ji"
    act mousemove --window "$win" $((300 + $(cell "$j"))) $((70 + $(cell "$i"))) click 1
  done
  act mousemove --window "$win" 130 66 click 1          # the name field
  sleep 3                                                # text input starts with the next frame
  act type --window "$win" "valgrind stage"
  act key --window "$win" BackSpace Return
  act key --window "$win" Page_Up bracketright Page_Down bracketleft
  act mousemove --window "$win" 70 286 click 1          # layer up, then down
  act mousemove --window "$win" 190 286 click 1
  act mousemove --window "$win" 130 128 click 1         # save
  for _ in $(seq 120); do [ -s "$work/editor/map.txt" ] && break; sleep 0.5; done
  act mousemove --window "$win" 130 173 click 1         # reload
  act mousemove --window "$win" 1000 400 mousedown 1 mousemove --window "$win" 1100 450 mouseup 1
  act mousemove --window "$win" 1000 400 click 4 click 5 click 5
  act mousemove --window "$win" 130 218 click 1         # clear
  act mousemove --window "$win" 130 128 click 1         # save refused: no cubes
  if [ -s "$work/editor/map.txt" ]; then
    echo "map.txt written:" && sed 's/^/  /' "$work/editor/map.txt"
  else
    echo "the editor never saved map.txt"; status=1
  fi
  sleep 5
fi
kill -TERM "$editor_pid" 2>/dev/null || true
if wait "$editor_pid"; then echo "editor closed cleanly under memcheck"; else echo "editor under memcheck FAILED"; status=1; fi
summary "$dir/valgrind-editor.log"
exit $status
