#!/usr/bin/env bash
# The map editor's start-up failures: one line on standard error and exit status 1,
# with no map.txt written. Without a display it fails the same way rather than running
# unseen on SDL's offscreen driver; a driver named on purpose is still used. Its switches
# answer before any window is tried, so they work with no display at all.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"

work=$(e2e_workdir)
runtime=$(mktemp -d)
chmod 700 "$runtime"
editor_pid=""
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
    rm -rf "$work" "$runtime"
}
trap cleanup EXIT
cp "$BRELION_BIN_DIR/Brelion-CustomMaps" "$work/" || { echo "FAIL: editor not built" >&2; exit 1; }
# A runtime folder of our own keeps SDL's Wayland probe from warning about a missing one.
export XDG_RUNTIME_DIR=$runtime
unset WAYLAND_DISPLAY

# expect_failure <label> <first words of the message> [VAR=value...]: the editor, started
# with these variables (an empty value unsets one), ends at once with that one line and 1.
expect_failure() {
    local label=$1 want=$2 err status
    shift 2
    local unset_args=() set_args=() a
    for a in "$@"; do
        if [ -z "${a#*=}" ]; then unset_args+=(-u "${a%%=*}"); else set_args+=("$a"); fi
    done
    err=$(env "${unset_args[@]}" "${set_args[@]}" timeout 30 "$work/Brelion-CustomMaps" 2>&1 >/dev/null)
    status=$?
    if [ "$status" -ne 1 ]; then
        echo "FAIL: $label: exit status $status, expected 1" >&2
        exit 1
    fi
    case "$err" in
    "$want"*) ;;
    *)
        echo "FAIL: $label: message \"$err\" does not start with \"$want\"" >&2
        exit 1
        ;;
    esac
    if [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ]; then
        echo "FAIL: $label: more than one line on standard error: $err" >&2
        exit 1
    fi
}

# The switches, run with no display: --help and --version print to standard output and end
# with 0, anything else prints the usage to standard error and ends with 2.
version=$(sed -n 's/^project(Brelion VERSION \([0-9.]*\).*/\1/p' "$BRELION_SOURCE_DIR/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no project version in CMakeLists.txt" >&2; exit 1; }
# run_switch <args...>: sets out, err and status of a run without a display
run_switch() {
    out=$(env -u DISPLAY -u SDL_VIDEODRIVER timeout 30 "$work/Brelion-CustomMaps" "$@" 2>"$work/switch_err.txt")
    status=$?
    err=$(cat "$work/switch_err.txt")
}
switch_fail() { echo "FAIL: $*" >&2; exit 1; }
for help in --help -h; do
    run_switch "$help"
    [ "$status" -eq 0 ] || switch_fail "$help ended with $status"
    [ -z "$err" ] || switch_fail "$help wrote to standard error: $err"
    for word in --help --version; do
        [ "$(printf '%s\n' "$out" | grep -c -- "^ .*$word ")" -eq 1 ] || switch_fail "$help: no single line for $word: $out"
    done
done
run_switch --version
[ "$status" -eq 0 ] || switch_fail "--version ended with $status"
[ "$out" = "Brelion-CustomMaps $version" ] || switch_fail "--version printed \"$out\", expected the project version $version"
for bad in --bogus -x map.txt "--bogus --help"; do
    # shellcheck disable=SC2086 # the last case is two arguments
    run_switch $bad
    [ "$status" -eq 2 ] || switch_fail "\"$bad\" ended with $status, expected 2"
    [ -z "$out" ] || switch_fail "\"$bad\" wrote to standard output: $out"
    printf '%s\n' "$err" | grep -q -- "${bad%% *}" || switch_fail "\"$bad\": the complaint does not name it: $err"
    printf '%s\n' "$err" | grep -q -- "--version" || switch_fail "\"$bad\": no usage on standard error: $err"
done
[ ! -e "$work/map.txt" ] || switch_fail "a switch wrote map.txt"

expect_failure "driver no_such_driver" "SDL_Init failed: " SDL_VIDEODRIVER=no_such_driver
# SDL's dummy driver starts but has no OpenGL, so the window cannot be made.
expect_failure "driver dummy" "SDL_CreateWindow failed: " SDL_VIDEODRIVER=dummy
expect_failure "DISPLAY unset" "SDL_CreateWindow failed: no display found" DISPLAY= SDL_VIDEODRIVER=
# A display number with no server behind it (the X socket is looked for, not made).
expect_failure "DISPLAY without a server" "SDL_CreateWindow failed: no display found" DISPLAY=:4087 SDL_VIDEODRIVER=
[ ! -e "$work/map.txt" ] || { echo "FAIL: a failed start wrote map.txt" >&2; exit 1; }

# Asked for by name, the offscreen driver is used: the editor keeps running until told to quit.
env -u DISPLAY SDL_VIDEODRIVER=offscreen "$work/Brelion-CustomMaps" 2>"$work/offscreen.txt" &
editor_pid=$!
sleep 3
kill -0 "$editor_pid" 2>/dev/null || { cat "$work/offscreen.txt" >&2; echo "FAIL: the offscreen driver named on purpose was refused" >&2; exit 1; }
kill -TERM "$editor_pid"
e2e_wait_exit "$editor_pid" 100
status=$?
editor_pid=""
[ "$status" -eq 0 ] || { echo "FAIL: offscreen editor exited with $status" >&2; exit 1; }
exit 0
