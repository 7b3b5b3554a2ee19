#!/usr/bin/env bash
# Nobody watching: a round whose window loses the focus pauses, and a window
# minimised away is not drawn; the game sleeps until it comes back. Prints the
# CPU time the game used over 10 s while minimised.
#
# Xvfb runs no window manager, so `xdotool windowminimize` only sends the
# iconify request (WM_CHANGE_STATE) that a window manager would act upon, and
# the window stays on screen. Where that happens, the script then does what a
# window manager does on minimise, unmapping the window, which SDL reports to
# the game as hidden and minimised; the note says which of the two was measured.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
dir=$(e2e_workdir)
[ -n "${KEEP_SHOTS:-}" ] && echo "pictures in $dir"
E2E_SHOTS=$dir
trap 'kill "${E2E_GAME_PID:-}" 2>/dev/null; e2e_stop_x; [ -n "${KEEP_SHOTS:-}" ] || rm -rf "$dir"' EXIT
e2e_start_x || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

ticks_per_second=$(getconf CLK_TCK)
# cpu_seconds <span>: CPU time (user + system) the game used over the next <span> seconds.
cpu_seconds() {
  local before after
  before=$(cut -d' ' -f14,15 "/proc/$E2E_GAME_PID/stat")
  sleep "$1"
  after=$(cut -d' ' -f14,15 "/proc/$E2E_GAME_PID/stat")
  awk -v b="$before" -v a="$after" -v hz="$ticks_per_second" \
    'BEGIN { split(b, x, " "); split(a, y, " "); printf "%.2f", (y[1] + y[2] - x[1] - x[2]) / hz }'
}
viewable() { xwininfo -id "$E2E_GAME_WIN" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# The pause screen's hint line, "[ENTER:CLICK] RESUME   [ESC] MENU", in light grey.
pause_shown() {
  e2e_band "$1" 80 400 122 104 && [ "$(e2e_share "$1" '#b4b4b4' 4%)" -gt 15 ]
}
root_window=$(xwininfo -root | awk '/Window id:/ { print $4 }')

e2e_start_game "$dir" "$dir/out.txt" || { echo "FAIL: no window" >&2; exit 1; }

# The focus leaves a running training round: it pauses. The fly-in and the
# countdown before it are no running round yet, so the focus goes away and
# comes back until the round has begun. Without a window manager the focus
# moves by hand, to the root window.
e2e_press 3
paused=no
for i in $(seq 30); do
  xdotool windowfocus "$root_window"
  for j in 1 2 3; do
    sleep 0.3
    if pause_shown paused; then paused=yes; break 2; fi
  done
  xdotool windowfocus --sync "$E2E_GAME_WIN"
done
[ "$paused" = yes ] || fail "no pause after the focus left the round"
xdotool windowfocus --sync "$E2E_GAME_WIN"
e2e_press Escape # leaves the paused round for the main menu
sleep 2

visible_cpu=$(cpu_seconds 2)
xdotool windowminimize "$E2E_GAME_WIN"
sleep 1
if viewable; then
  how="unmapped as a window manager minimises (Xvfb has none: windowminimize alone left the window mapped)"
  xdotool windowunmap --sync "$E2E_GAME_WIN"
else
  how="minimised by the window manager"
fi
sleep 1
hidden_cpu=$(cpu_seconds 10)
echo "CPU over 10 s while minimised: $hidden_cpu s ($how); 2 s in the main menu before: $visible_cpu s;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
# A window still drawn would use about as much in any 2 s as the menu did.
awk -v h="$hidden_cpu" -v v="$visible_cpu" 'BEGIN { exit !(h < v) }' ||
  fail "the minimised game used $hidden_cpu s over 10 s, the visible menu $visible_cpu s over 2 s"

# Back on screen it draws again.
xdotool windowmap --sync "$E2E_GAME_WIN"
e2e_until_shown restored '[ "$(convert "$dir/restored.png" -format "%[fx:int(mean*1000)]" info:)" -gt 20 ]' 0 480 272 0 ||
  fail "nothing drawn after the window came back"
# asleep on its events again, it still hears a quit request at once
xdotool windowunmap --sync "$E2E_GAME_WIN"
sleep 1
kill -TERM "$E2E_GAME_PID"
e2e_wait_exit "$E2E_GAME_PID" 100
status=$?
[ "$status" = 0 ] || fail "SIGTERM while minimised: exit status $status"
[ -f "$dir/brelion_save.txt" ] || fail "SIGTERM while minimised: nothing saved"

exit $((failures > 0))
