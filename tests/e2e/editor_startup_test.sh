#!/usr/bin/env bash
# The map editor's start-up failures: one line on standard error and exit status 1,
# with no map.txt written.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"

work=$(e2e_workdir)
trap 'rm -rf "$work"' EXIT
cp "$BRELION_BIN_DIR/Brelion-CustomMaps" "$work/" || { echo "FAIL: editor not built" >&2; exit 1; }

# expect_failure <video driver> <first words of the message>
expect_failure() {
    local err status
    err=$(SDL_VIDEODRIVER=$1 timeout 20 "$work/Brelion-CustomMaps" 2>&1 >/dev/null)
    status=$?
    if [ "$status" -ne 1 ]; then
        echo "FAIL: driver $1: exit status $status, expected 1" >&2
        exit 1
    fi
    case "$err" in
    "$2"*) ;;
    *)
        echo "FAIL: driver $1: message \"$err\" does not start with \"$2\"" >&2
        exit 1
        ;;
    esac
    if [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ]; then
        echo "FAIL: driver $1: more than one line on standard error" >&2
        exit 1
    fi
}

expect_failure no_such_driver "SDL_Init failed: "
# SDL's dummy driver starts but has no OpenGL, so the window cannot be made.
expect_failure dummy "SDL_CreateWindow failed: "
[ ! -e "$work/map.txt" ] || { echo "FAIL: a failed start wrote map.txt" >&2; exit 1; }
exit 0
