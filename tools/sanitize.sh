#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (-DBRELION_SANITIZE=ON, no recovery: the first report fails its test) in build-asan,
# and runs it headless the way ./test.sh does. Extra arguments go to ctest, e.g.
#   tools/sanitize.sh -R reliability
set -eo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
brelion_ensure_packages "${BRELION_BUILD_PACKAGES[@]}" "${BRELION_TEST_PACKAGES[@]}"
dir=build-asan
brelion_build "$dir" -DBRELION_TESTS=ON -DBRELION_SANITIZE=ON

# Leaks are ours to find, not the X, GL, audio and D-Bus libraries': their one-off
# allocations at load time are held for the life of the process by design. SDL and
# SDL_mixer are not among them: they hand out what our code owns (controllers, windows,
# mapping texts, sound chunks), and the stack of such a block ends in their frames, so
# naming them would hide our leaks. Mesa unloads the GL driver (swrast_dri.so) when the X
# connection closes, before the leak check: its blocks then show no frame but the
# allocator's, which no suppression can name but by the allocator. It allocates them with
# calloc and strdup. Our code calls neither and SDL has a strdup of its own, but SDL's
# controller and window records come from calloc: those SDL keeps listed until SDL_Quit
# frees them, so one our code forgets is never unreachable at the check anyway.
cat > "$dir/lsan.supp" <<'SUPP'
leak:__interceptor_calloc
leak:__interceptor_strdup
leak:libX11.so
leak:libxcb
leak:libGLX
leak:libGL.so
leak:libgallium
leak:swrast_dri
leak:libLLVM
leak:libdbus
leak:libasound
leak:libpulse
leak:libfontconfig
leak:libglapi
leak:libdrm
SUPP
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/$dir/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa's software rasteriser draws on the calling thread: without its worker threads there
# are none for LeakSanitizer to stop, or to die, while a process exits.
export LP_NUM_THREADS=0
# Nor its shader cache's writer thread: LeakSanitizer's thread stopper faults on it at exit
# now and then (seen with the editor, which sleeps in its event wait while idle).
export MESA_SHADER_CACHE_DISABLE=true
# The random play test makes its one long run here: every seed twice its everyday length.
export RELIABILITY_FRAMES=${RELIABILITY_FRAMES:-2000}
brelion_headless

cd "$dir"
. ../tools/sanitizer_retry.sh
# One run, no blanket retries: a report fails its test. Only a test whose one failure is
# the GL driver's threads dying at exit (see tools/sanitizer_retry.sh) runs again, at most
# twice and only while each run fails that same way; every run is printed.
log=Testing/sanitize.log
mkdir -p Testing # ctest makes it only once it runs, and a fresh build folder has none yet
rm -f Testing/Temporary/LastTestsFailed.log
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 1800 "$@" 2>&1 | tee "$log" || status=$?
[ "$status" -eq 0 ] && exit 0
[ -s Testing/Temporary/LastTestsFailed.log ] || exit "$status"
status=0
while IFS=: read -r number name; do
  brelion_test_output "$log" "$name" >Testing/first_run.log
  if brelion_driver_death_at_exit Testing/first_run.log "$(cd .. && pwd)"; then
    echo "== $name died inside the GL driver at exit; its first run:"
    cat Testing/first_run.log
    # On a busy machine the same death can come twice; a third is taken as a fault, and so
    # is any other failure of a later run.
    passed=0
    for run in second third; do
      echo "== its $run run:"
      rc=0
      ctest --output-on-failure --timeout 1800 -I "$number,$number" >Testing/retry.log 2>&1 || rc=$?
      cat Testing/retry.log
      if [ "$rc" -eq 0 ]; then passed=1; break; fi
      brelion_test_output Testing/retry.log "$name" >Testing/first_run.log
      brelion_driver_death_at_exit Testing/first_run.log "$(cd .. && pwd)" || break
    done
    [ "$passed" -eq 1 ] || status=1
  else
    echo "== $name failed; not retried" >&2
    status=1
  fi
done <Testing/Temporary/LastTestsFailed.log
exit $status
