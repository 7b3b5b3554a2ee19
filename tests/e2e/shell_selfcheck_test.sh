#!/usr/bin/env bash
# The --test self-check of the real program: passes from a fresh directory,
# from one holding a save file, and without any sound system. (A failing check
# is made in-process by shell_selfcheck_test.cpp.)
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
trap e2e_stop_x EXIT
e2e_start_x || exit 1

GAME="$BRELION_BIN_DIR/brelion"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

self_check() { (cd "$1" && timeout 120 "$GAME" --test >out.txt 2>err.txt); }

# Fresh directory: passes and saves on its way out.
dir=$(e2e_workdir)
self_check "$dir"
status=$?
[ "$status" = 0 ] || fail "fresh: exit status $status; $(cat "$dir/err.txt")"
[ "$(tail -n 1 "$dir/out.txt")" = "[TEST SUCCESS] All verification checks passed!" ] ||
  fail "fresh: no success line; $(cat "$dir/out.txt")"
[ "$(head -n 1 "$dir/out.txt")" = "[TEST] Running automated test verification..." ] || fail "fresh: first line differs"
[ "$(grep -c '^\[TEST\]' "$dir/out.txt")" = 12 ] || fail "fresh: progress lines missing; $(cat "$dir/out.txt")"
[ -f "$dir/brelion_save.txt" ] || fail "fresh: the success path did not save"
rm -rf "$dir"

# A save file from a player who reached stage 7.
dir=$(e2e_workdir)
printf '# Brelion save data -- plain text, safe to hand-edit\nversion=1\nuser_stage=7\nuser_difficulty=1\n' \
  >"$dir/brelion_save.txt"
self_check "$dir"
status=$?
[ "$status" = 0 ] || fail "user_stage 7: exit status $status; $(cat "$dir/err.txt")"
grep -qx 'user_stage=7' "$dir/brelion_save.txt" || fail "user_stage 7: progress lost"
rm -rf "$dir"

# No sound system at all: the game runs silently after one warning.
dir=$(e2e_workdir)
(cd "$dir" && SDL_AUDIODRIVER=no-such-driver timeout 120 "$GAME" --test >out.txt 2>err.txt)
status=$?
[ "$status" = 0 ] || fail "no sound: exit status $status; $(cat "$dir/err.txt")"
[ "$(grep -c '^Warning: Unable to open audio: ' "$dir/err.txt")" = 1 ] || fail "no sound: warning missing; $(cat "$dir/err.txt")"
rm -rf "$dir"

exit $((failures > 0))
