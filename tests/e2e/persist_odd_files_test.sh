#!/usr/bin/env bash
# Something other than a small plain file where the game and the editor look for their files:
# a FIFO nobody writes to, a link to /dev/zero, a directory, a file far too large. Each program
# still opens its window promptly, says once on stderr that it ignored the file, and ends with
# 0 on SIGTERM (or SIGHUP). A controller mapping file of 50,000 lines does not hold the window
# back either, and neither do odd things in place of the three sound files.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"

pid=""
work=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
  e2e_stop_x
}
trap cleanup EXIT
e2e_start_x || exit 1

GAME_TITLE="Brelion - 3D Lightcycle Grid"
EDITOR_TITLE="Brelion Custom Map Editor"
# The window normally shows within a second; this only tells a slow start (a sanitizer
# build on a busy machine can take ten) from a stuck one.
WINDOW_WAIT=600 # tenths of a second
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# put_in_place <kind> <path>: makes the odd thing at the path, in place of what is there.
put_in_place() {
  rm -f "$2"
  case $1 in
  fifo) mkfifo "$2" ;;
  zero) ln -s /dev/zero "$2" ;;
  dir) mkdir "$2" ;;
  # well past the limits of 1 MB (save, map) and 4 MB (controller mappings)
  big) yes '# no line of this is used' | head -c $((6 * 1024 * 1024)) >"$2" ;;
  # past the 32 MB a sound may have, without writing it
  sparse) truncate -s 40M "$2" ;;
  mappings)
    # one mapping per line for this platform, each for its own controller
    awk 'BEGIN { for (i = 0; i < 50000; i++)
      printf "03000000%08x0000%08x00000000,Pad %d,a:b0,b:b1,platform:Linux,\n", 4660 + i, i, i }' >"$2" ;;
  esac
}

# run_case <game|editor> <file> <kind> <TERM|HUP> <warnings expected>
run_case() {
  local program=$1 file=$2 kind=$3 signal=$4 warnings=$5 label="$1 with $3 as $2" title status
  work=$(e2e_workdir)
  put_in_place "$kind" "$work/$file"
  if [ "$program" = game ]; then
    title=$GAME_TITLE
    (cd "$work" && exec "$BRELION_BIN_DIR/brelion") >"$work/out.txt" 2>"$work/err.txt" &
  else
    # the editor reads map.txt beside its own executable
    title=$EDITOR_TITLE
    cp "$BRELION_BIN_DIR/Brelion-CustomMaps" "$work/"
    (cd / && exec "$work/Brelion-CustomMaps") >"$work/out.txt" 2>"$work/err.txt" &
  fi
  pid=$!
  if ! e2e_wait_window "$title" "$WINDOW_WAIT" >/dev/null; then
    fail "$label: no window after $((WINDOW_WAIT / 10)) s; stderr: $(grep -v "^ALSA" "$work/err.txt")"
  fi
  kill -"$signal" "$pid"
  e2e_wait_exit "$pid" 300
  status=$?
  [ "$status" = 124 ] && kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=""
  [ "$status" = 0 ] || fail "$label: exit status $status after SIG$signal"
  local said
  said=$(grep -c -F "$file" "$work/err.txt")
  [ "$said" = "$warnings" ] || fail "$label: $said lines on stderr name $file, expected $warnings: $(cat "$work/err.txt")"
  rm -rf "$work"
  work=""
}

for file in brelion_save.txt map.txt gamecontrollerdb.txt; do
  for kind in fifo zero dir big; do
    run_case game "$file" "$kind" TERM 1
  done
done
for kind in fifo zero dir big; do
  run_case editor map.txt "$kind" TERM 1
done
run_case game gamecontrollerdb.txt mappings TERM 1
# The sounds are read just after the first frame: a stuck read would stop the game there.
for kind in fifo zero dir sparse; do
  run_case game music.wav "$kind" TERM 1
done
run_case game travel.wav fifo TERM 1
run_case game explosion.wav fifo TERM 1
run_case editor map.txt dir HUP 1

exit $((failures > 0))
