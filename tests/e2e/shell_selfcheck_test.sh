#!/usr/bin/env bash
# The --test self-check: passes from a fresh directory and from one holding a
# save file, and a check that cannot pass ends it with status 1, its failure
# line on stderr and the save file untouched.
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

# A hand-edited stage that is no stage: continuing lands on the menu field,
# so the touch checks that expect a round cannot pass.
dir=$(e2e_workdir)
printf '# Brelion save data -- plain text, safe to hand-edit\nversion=1\nuser_stage=1000\nscore.cube=42\n' \
  >"$dir/brelion_save.txt"
cp "$dir/brelion_save.txt" "$dir/before.txt"
self_check "$dir"
status=$?
[ "$status" = 1 ] || fail "failing check: exit status $status"
grep -q '^\[TEST FAIL\] ' "$dir/err.txt" || fail "failing check: no failure line on stderr; $(cat "$dir/err.txt")"
grep -q 'TEST SUCCESS' "$dir/out.txt" && fail "failing check: success reported"
grep -q 'TEST FAIL' "$dir/out.txt" && fail "failing check: failure line on stdout"
cmp -s "$dir/before.txt" "$dir/brelion_save.txt" || fail "failing check: the save file was changed"
rm -rf "$dir"

exit $((failures > 0))
