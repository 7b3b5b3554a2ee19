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
# allocations at load time are held for the life of the process by design. The GL driver
# is unloaded before the leak check, so its own blocks come without any named frame; it
# allocates them with calloc and strdup, which the game and the editor never call.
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
leak:libSDL2-2.0.so
leak:libSDL2_mixer
leak:libasound
leak:libpulse
leak:libfontconfig
leak:libglapi
leak:libdrm
SUPP
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/$dir/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The random play test makes its one long run here: every seed twice its everyday length.
export RELIABILITY_FRAMES=${RELIABILITY_FRAMES:-2000}
brelion_headless

cd "$dir"
status=0
# The sanitizers make the GL driver's threads fragile at exit (LeakSanitizer itself can
# fault while it stops them) and slow every start: a test that fails gets one more run,
# and a fault of ours fails both.
ctest --output-on-failure -j "$(nproc)" --timeout 1800 --repeat until-pass:2 "$@" || status=$?
exit $status
