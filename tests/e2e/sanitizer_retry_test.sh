#!/usr/bin/env bash
# Which failures tools/sanitize.sh may run a second time: only the GL driver's threads dying,
# or LeakSanitizer faulting as it stops them, after every test passed; never a report with a
# frame of ours, a leak, or a death mid-test.
. "$(dirname "$0")/lib.sh"
. "$BRELION_SOURCE_DIR/tools/sanitizer_retry.sh"
tree=$BRELION_SOURCE_DIR
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed='[==========] 1 test from 1 test suite ran. (20 ms total)
[  PASSED  ] 1 test.'
death='AddressSanitizer:DEADLYSIGNAL
=================================================================
==4242==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000010 (pc 0x7f3a1 bp 0x7f3a2 sp 0x7f3a3 T3)'
driver='    #0 0x7f3a10 in lp_rast_shade_tile (/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so+0x6b1d10)
    #1 0x7f3a20  (/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1+0x1a2b3c)
    #2 0x7f3a30 in start_thread nptl/pthread_create.c:442:8'
ours="    #3 0x55aa10 in gl_test::TearDownTestSuite() $tree/tests/gfx_gl_fixture.h:39:23"
leak="==4242==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 1024 byte(s) in 1 object(s) allocated from:
    #0 0x7f00 in __interceptor_calloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:77
    #1 0x7f01  (/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0+0x4a1b2)
    #2 0x55aa20 in controller_input::open_controller(int) $tree/game/controller_input.cpp:61:31"

tracer='Tracer caught signal 11: addr=0xb30 pc=0x7f077eae80f0 sp=0x7f077905dd10
==4242==LeakSanitizer has encountered a fatal error.
==4242==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1'

fails=0
check() {
  local want=$1 name=$2 got=no
  printf '%s\n' "$3" >"$work/out"
  brelion_driver_death_at_exit "$work/out" "$tree" && got=yes
  if [ "$got" = "$want" ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: retried $got, wanted $want" >&2
    fails=1
  fi
}

check yes "driver threads die after every test passed" "$passed
$death
$driver"
check no "the dying stack holds a frame of ours" "$passed
$death
$driver
$ours"
check no "a leak of ours, reported at exit" "$passed
$leak"
check no "a death in the driver while a test runs" "[ RUN      ] gfx.draws
$death
$driver"
check no "a test failed before the driver died" "[  FAILED  ] gfx.draws
$passed
$death
$driver"
check no "a death in the C library alone" "$passed
$death
    #0 0x7f3a30 in start_thread nptl/pthread_create.c:442:8"
check yes "LeakSanitizer faults stopping the threads at exit" "$passed
$tracer"
check no "LeakSanitizer faults while a test runs" "[ RUN      ] gfx.draws
$tracer"
check no "LeakSanitizer faults after reporting a leak of ours" "$passed
$leak
$tracer"

# ctest's output of one failed test out of a whole run
cat >"$work/log" <<LOG
 1/3 Test  #7: gfx.first ...............   Passed    0.20 sec
 2/3 Test  #8: gfx.second ..............***Failed    0.30 sec
$passed
$death
$driver
 3/3 Test  #9: gfx.second_too ..........***Failed    0.10 sec
[  FAILED  ] gfx.second_too
67% tests passed, 2 tests failed out of 3
LOG
brelion_test_output "$work/log" gfx.second >"$work/one"
if grep -q DEADLYSIGNAL "$work/one" && ! grep -q 'second_too\|tests passed' "$work/one"; then
  echo "ok: one test's output out of the run"
else
  echo "FAIL: one test's output out of the run:" >&2
  cat "$work/one" >&2
  fails=1
fi
exit $fails
