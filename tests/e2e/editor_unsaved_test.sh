#!/usr/bin/env bash
# Unsaved work in the map editor, driven through the X server: the title's "*", Ctrl+Z and
# Ctrl+Y, a close request that first asks in a band across the window ("CLOSE AGAIN TO
# DISCARD") and leaves the window open, the status after a save of a shape in parts, a window
# that will not shrink below its minimum, and at that height the status keeping off the help.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tests/e2e/editor_grid.sh"

E2E_SHOTS="$BRELION_BUILD_DIR/editor-e2e"
mkdir -p "$E2E_SHOTS"
editor_pid=""
work=""
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
    e2e_stop_x
    [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT
fail() {
    [ -n "$work" ] && [ -s "$work/editor.log" ] && cat "$work/editor.log" >&2
    echo "FAIL: $*" >&2
    exit 1
}

TITLE="Brelion Custom Map Editor"
CUBE_CELL="0,220,255"
EMPTY_CELL="26,26,30"
YELLOW="rgb(255,255,0)"

# crop <name> <w>x<h>+<x>+<y>: a part of the editor window as $E2E_SHOTS/<name>.png
crop() {
    timeout 20 import -window "$win" -crop "$2" +repage "$E2E_SHOTS/$1.png" || fail "no screenshot $1"
}
# until_true <what> <command...>: retries the command for up to ten seconds.
until_true() {
    local what=$1 try
    shift
    for try in $(seq 40); do
        "$@" && return 0
        sleep 0.25
    done
    fail "$what"
}
title_is() { [ "$(xdotool getwindowname "$win" 2>/dev/null)" = "$1" ]; }
cell_is() {
    timeout 20 import -window "$win" "$E2E_SHOTS/cell.png" 2>/dev/null &&
        [ "$(pixel "$E2E_SHOTS/cell.png" "$(cell_x "$1")" "$(cell_y "$2")")" = "$3" ]
}
# yellow_in <name> <geometry>: the crop holds some of the status line's yellow
yellow_in() { crop "$1" "$2" && [ "$(e2e_share "$1" "$YELLOW" 10%)" -gt 0 ]; }
no_yellow_in() { crop "$1" "$2" && [ "$(e2e_share "$1" "$YELLOW" 10%)" -eq 0 ]; }

start_editor() {
    "$work/Brelion-CustomMaps" >"$work/editor.log" 2>&1 &
    editor_pid=$!
    win=$(e2e_wait_window "$TITLE") || fail "editor window never appeared"
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    sleep 0.5
}

e2e_start_x || exit 1
work=$(e2e_workdir)
cp "$BRELION_BIN_DIR/Brelion-CustomMaps" "$work/" || fail "editor not built"
start_editor

# A cube marks the work unsaved; undo takes it away and redo brings it back.
click_cell 6 6
until_true "no cube after the click" cell_is 6 6 "$CUBE_CELL"
until_true "no unsaved mark in the title" title_is "*$TITLE"
xdotool key --window "$win" ctrl+z
until_true "Ctrl+Z left the cube" cell_is 6 6 "35,35,45"
until_true "the title kept its mark after the undo" title_is "$TITLE"
xdotool key --window "$win" ctrl+y
until_true "Ctrl+Y did not bring the cube back" cell_is 6 6 "$CUBE_CELL"
until_true "no unsaved mark after the redo" title_is "*$TITLE"

# Closing with the cube unsaved: the first request only asks, in a red band along the window's
# bottom (over the 3D view too) with its question in yellow; the window stays.
BAND="rgb(150,30,30)"
band_shown() {
    crop editor-discard-band "1280x44+0+756" &&
        [ "$(e2e_share editor-discard-band "$BAND" 3%)" -gt 600 ] &&
        [ "$(e2e_share editor-discard-band "$YELLOW" 10%)" -gt 5 ] &&
        [ "$(pixel "$E2E_SHOTS/editor-discard-band.png" 1200 40)" = "150,30,30" ]
}
e2e_close_window "$win" || fail "could not send WM_DELETE_WINDOW"
until_true "no discard band at the bottom of the window" band_shown
# the repeat must come while the prompt stands (4 s), so no more looks than needed here
sleep 0.5
kill -0 "$editor_pid" 2>/dev/null || fail "the editor closed on the first request with unsaved work"
xdotool search --onlyvisible --name "^\*$TITLE\$" >/dev/null || fail "the window went away"
e2e_close_window "$win" || fail "could not send WM_DELETE_WINDOW"
e2e_wait_exit "$editor_pid" 100
status=$?
editor_pid=""
[ "$status" -eq 0 ] || fail "the confirmed close ended with $status"
[ ! -e "$work/map.txt" ] || fail "closing wrote map.txt"

# Without unsaved work one request closes.
start_editor
e2e_close_window "$win" || fail "could not send WM_DELETE_WINDOW"
e2e_wait_exit "$editor_pid" 100 || fail "a clean editor did not close on one request"
editor_pid=""

# Two cubes apart save all the same; the status says the shape is in parts and where the file went.
start_editor
click_cell 0 0
click_cell 12 12
until_true "cubes not drawn" cell_is 12 12 "$CUBE_CELL"
click_at 130 128          # SAVE MAP.TXT
until_true "no status after the save" yellow_in editor-saved-disconnected "700x40+0+745"
crop editor-saved-disconnected-window "1280x800+0+0"
until_true "map.txt not written" test -f "$work/map.txt"
grep -q '^cube=12,0,12$' "$work/map.txt" || fail "the shape in parts was not saved"
until_true "the title kept its mark after the save" title_is "$TITLE"
crop editor-layer-caption "400x30+290+38"

# The window cannot be made smaller than the grid and the buttons need: a resize below it is
# put back (here there is no window manager to keep to the minimum).
geometry_is() { [ "$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')" = "$1" ]; }
whole_at_minimum() {
    crop editor-minimum "700x520+0+0" &&
        [ "$(identify -format "%wx%h" "$E2E_SHOTS/editor-minimum.png")" = "700x520" ] &&
        [ "$(pixel "$E2E_SHOTS/editor-minimum.png" 659 250)" = "100,200,220" ] &&  # grid's right edge
        [ "$(pixel "$E2E_SHOTS/editor-minimum.png" 480 429)" = "100,200,220" ] &&  # grid's bottom edge
        [ "$(pixel "$E2E_SHOTS/editor-minimum.png" 239 286)" = "120,200,220" ] &&  # LAYER -, right side
        [ "$(pixel "$E2E_SHOTS/editor-minimum.png" 190 301)" = "120,200,220" ]     # LAYER -, bottom
}
xdotool windowsize "$win" 300 200
until_true "the window stayed below its minimum size" geometry_is 700x520
until_true "grid or buttons cut at the minimum size" whole_at_minimum
xdotool windowsize "$win" 1000 300
until_true "the height went below the minimum" geometry_is 1000x520

# At that height the status line goes on, the help line it would cover waits for it to end.
GREY="rgb(170,170,180)"
# part <name> <from> <geometry>: a part of an earlier screenshot, so that several looks see
# one moment and the status (2.5 s) cannot end between them on a busy machine
part() { convert "$E2E_SHOTS/$2.png" -crop "$3" +repage "$E2E_SHOTS/$1.png"; }
share_of() { part "$1" editor-short-window "$2" && e2e_share "$1" "$3" "$4"; }
short_status_shown() {
    crop editor-short-window "1000x520+0+0" &&
        [ "$(share_of editor-short-status "700x30+0+475" "$YELLOW" 10%)" -gt 0 ]
}
help_in() { crop "$1" "$2" && [ "$(e2e_share "$1" "$GREY" 5%)" -gt 0 ]; }
click_at 130 128
until_true "no status in the short window" short_status_shown
[ "$(share_of editor-short-status-band "260x16+0+477" "$GREY" 5%)" -eq 0 ] ||
    fail "help text drawn under the status line"
[ "$(share_of editor-short-help "260x75+0+395" "$YELLOW" 10%)" -eq 0 ] ||
    fail "the status line runs over the help text above it"
[ "$(share_of editor-short-help-above "260x75+0+395" "$GREY" 5%)" -gt 0 ] ||
    fail "the help lines clear of the status went away"
until_true "the covered help line did not come back" help_in editor-short-help-back "260x16+0+477"
echo "screenshots in $E2E_SHOTS"
exit 0
