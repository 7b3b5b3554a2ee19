# Which failures of the sanitizer run may run again. Sourced by tools/sanitize.sh
# (and by its test).
#
# Under the sanitizers the GL driver's own threads can die while the process exits, after
# every test in it has passed, and LeakSanitizer can fault while it stops them for its
# check. Only those two deaths are retried. Both need:
#   - gtest's final "[  PASSED  ]" line, so that every test in the process passed, and no
#     stack frame, sanitizer report or fatal signal before that line;
#   - not one frame of any stack in the output in this source tree, which holds the game,
#     the editor, the tests and their build folders.
# Then either
#   - a sanitizer caught a fatal signal after that line ("DEADLYSIGNAL"), and at least one
#     frame of its stack lies in the driver (libgallium, swrast_dri or libLLVM); or
#   - LeakSanitizer's thread stopper caught a signal ("Tracer caught signal") and gave up
#     ("LeakSanitizer has encountered a fatal error"), with no stack and no other report:
#     the threads it stops at exit are the driver's, as the programs run only one of their own.
# Anything else, among it every report with a frame of ours, fails on its first run.

BRELION_DRIVER_FRAMES='libgallium|swrast_dri|libLLVM'

# brelion_driver_death_at_exit <output file> <source tree>
brelion_driver_death_at_exit() {
  local out=$1 tree=$2 passed frames after
  passed=$(grep -n '^\[  PASSED  \]' "$out" | head -n 1 | cut -d: -f1)
  [ -n "$passed" ] || return 1
  head -n "$passed" "$out" |
    grep -qE '^ *#[0-9]+ 0x[0-9a-f]+|ERROR: [A-Za-z]+Sanitizer|runtime error:|DEADLYSIGNAL|\[  FAILED  \]' && return 1
  frames=$(grep -E '^ *#[0-9]+ 0x[0-9a-f]+' "$out")
  grep -qF "$tree/" <<<"$frames" && return 1
  after=$(tail -n +"$passed" "$out")
  if grep -q 'DEADLYSIGNAL' <<<"$after"; then
    grep -qE "$BRELION_DRIVER_FRAMES" <<<"$frames"
    return
  fi
  [ -z "$frames" ] && grep -q '^Tracer caught signal' <<<"$after" &&
    grep -q 'LeakSanitizer has encountered a fatal error' <<<"$after" &&
    ! grep -qE 'ERROR: [A-Za-z]+Sanitizer|runtime error:' <<<"$after"
}

# brelion_test_output <ctest log> <test name>: the output ctest printed for one test of
# the run (with --output-on-failure, from its result line to the next result or the summary).
brelion_test_output() {
  awk -v name="$2" '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^[0-9]+% tests passed/ {
      inside = 0
      if (index($0, ": " name " ") > 0) inside = 1
    }
    inside' "$1"
}
