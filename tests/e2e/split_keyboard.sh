# Split-screen matches played on one keyboard, for the end-to-end scripts. Sourced after
# lib.sh; split_open_game starts the game on a private X server first.

# Keyboard seat k (0..3): the key that joins it, its turn keys, and the colour of slot k,
# which seat k holds when the seats join in this order.
SEAT_JOIN=(Return w i KP_8)
SEAT_LEFT=(Left a j KP_4)
SEAT_RIGHT=(Right d l KP_6)
SLOT_COLOUR=('rgb(0,255,255)' 'rgb(255,0,255)' 'rgb(0,255,0)' 'rgb(255,140,0)')

fail() { echo "FAIL: $* (pictures in ${E2E_SHOTS:-nowhere})" >&2; [ -n "${E2E_GAME_PID:-}" ] && kill "$E2E_GAME_PID" 2>/dev/null; e2e_stop_x; exit 1; }

# A private X server, a fresh working folder and the game in it, on the main menu.
split_open_game() {
  e2e_start_x || exit 1
  WORK=$(e2e_workdir)
  E2E_SHOTS=$(mktemp -d)
  cd "$WORK" || fail "no work dir"
  e2e_start_game "$WORK" "$E2E_SHOTS/out.txt" || fail "no game window"
  sleep 1
}

# The slot lines and the title are drawn opaque over scenes whose colours never reach a
# channel of 255 and 0 at once, so a loose match still means the text.
split_slot_shown() { [ "$(e2e_share "$1" "${SLOT_COLOUR[$2]}" 8%)" -gt 20 ]; }

# Opens the join screen from the main menu and joins seats 0..n-1 in order, checking
# that each one's slot line lights up in its colour.
split_join_seats() {
  local n=$1 k top
  SPLIT_PLAYERS=$n
  e2e_press 5
  for (( k = 0; k < n; k++ )); do
    e2e_press "${SEAT_JOIN[$k]}"
    top=$(( 192 - 30 * k ))
    e2e_until_shown "slot$k" "split_slot_shown slot$k $k" 85 330 "$top" $(( top - 16 )) \
      || { echo "slot $(( k + 1 )) did not light up after ${SEAT_JOIN[$k]}" >&2; return 1; }
  done
}

# Pure white in a picture, in parts per thousand: the count's number is drawn opaque white.
split_white() { e2e_share "$1" 'rgb(255,255,255)' 3%; }

# The band of the count's number in the first viewport: above the middle of the left half
# with two players, of the top-left quarter with three or four.
split_count_band() {
  local middle=165
  [ "${SPLIT_PLAYERS:-2}" -ge 3 ] && middle=233
  echo 108 132 $(( middle + 12 )) $(( middle - 12 ))
}

# A match that begins counts first: its number shows in the first viewport, then goes
# when the light-cycles set off, and only then do turn keys count.
split_counted() {
  local band
  band=$(split_count_band)
  # shellcheck disable=SC2086
  e2e_until_shown count '[ "$(split_white count)" -ge 250 ]' $band \
    || { echo "no count in the first viewport as the match began" >&2; return 1; }
  # shellcheck disable=SC2086
  e2e_until_shown race '[ "$(split_white race)" -lt 180 ]' $band \
    || { echo "the count never ended" >&2; return 1; }
}

# S begins; on the map screen Right picks the first map, the small cube, and Return starts
# the match, which counts before the race.
split_start_on_cube() {
  e2e_press s
  e2e_until_shown map_title "split_slot_shown map_title 0" 105 300 258 244 \
    || { echo "S did not open the map screen" >&2; return 1; }
  e2e_press Right Return
  split_counted
}

# Return on the result screen races again on the same map, which counts again.
split_race_again() {
  e2e_press Return
  split_counted
}

# The slot whose colour fills the result caption "PLAYER n WINS!" (0..3), or -1. The
# caption is opaque; the light-cycles' trails reach the exact colours only in specks.
split_winner_shown() {
  local k
  e2e_band result 125 290 163 146 || { echo -1; return; }
  for k in 0 1 2 3; do
    if [ "$(e2e_share result "${SLOT_COLOUR[$k]}" 2%)" -gt 100 ]; then echo "$k"; return; fi
  done
  echo -1
}

# split_crash_all_but <winner> <key>...: every given key is one seat's turn key; each is
# pressed twice in a row, a U-turn onto its own trail, until a winner is shown. The
# winner, whose keys are not among them, must be the slot given.
split_crash_all_but() {
  local want=$1 i got=-1 keys=() k
  shift
  for k in "$@"; do keys+=("$k" "$k"); done
  for i in $(seq 30); do
    # a few U-turn attempts between two looks at the screen, which is slow on a busy machine
    for k in 1 2 3; do
      xdotool windowfocus "$E2E_GAME_WIN" 2>/dev/null
      xdotool key "${keys[@]}"
      sleep 0.15
    done
    got=$(split_winner_shown)
    [ "$got" -ge 0 ] && break
  done
  [ "$got" -eq "$want" ] && return 0
  echo "expected player $(( want + 1 )) to win after $*, the result shows $(( got + 1 )) (0: none)" >&2
  return 1
}

# Escape leaves the match for the menu, two Escapes there quit; the game must end with 0.
split_quit() {
  e2e_press Escape
  kill -0 "$E2E_GAME_PID" 2>/dev/null || { echo "game ended on leaving the match" >&2; return 1; }
  e2e_press Escape
  kill -0 "$E2E_GAME_PID" 2>/dev/null || { echo "the first Escape on the menu quit" >&2; return 1; }
  e2e_press Escape
  e2e_wait_exit "$E2E_GAME_PID" 100
  local status=$?
  [ "$status" -eq 0 ] || { echo "exit status $status" >&2; return 1; }
}
