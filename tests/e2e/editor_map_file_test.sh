#!/usr/bin/env bash
# The map editor driven through the X server: cubes clicked into the grid, a name typed over
# the selected default (its trailing spaces not saved), map.txt saved next to the editor and reloaded after a hand edit, and the stage then
# found as stage 26 in the game started from the same folder.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tests/e2e/editor_grid.sh"

SHOTS="$BRELION_BUILD_DIR/editor-e2e"
mkdir -p "$SHOTS"
editor_pid=""
game_pid=""
work=""
elsewhere=""

cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    e2e_stop_x
    [ -n "$work" ] && rm -rf "$work"
    [ -n "$elsewhere" ] && rm -rf "$elsewhere"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}


shot() {
    import -window "$win" "$1" || fail "no screenshot $1"
}

CUBE_CELL="0,220,255"
EMPTY_CELL="26,26,30"
ORIGIN_CELL="35,35,45"

# expect_cells <shot> "<j> <i> <colour>"...: screenshots until every listed grid cell shows its
# colour, so a busy machine gets time to draw the clicks; fails after about ten seconds.
expect_cells() {
    local file=$1 try cell j i want got wrong
    shift
    for try in $(seq 40); do
        sleep 0.25
        shot "$file"
        wrong=""
        for cell in "$@"; do
            read -r j i want <<<"$cell"
            got=$(pixel "$file" "$(cell_x "$j")" "$(cell_y "$i")")
            [ "$got" = "$want" ] || wrong="$wrong cell ($j,$i) is $got, expected $want;"
        done
        [ -z "$wrong" ] && return 0
    done
    fail "$(basename "$file"):$wrong"
}

# expect_map "<content>": waits for map.txt to hold exactly this text.
expect_map() {
    local try
    for try in $(seq 40); do
        [ -f "$work/map.txt" ] && [ "$(cat "$work/map.txt")" = "$1" ] && return 0
        sleep 0.25
    done
    [ -f "$work/map.txt" ] || fail "map.txt was not written next to the editor"
    cat "$work/map.txt" >&2
    fail "map.txt content differs"
}

e2e_start_x || exit 1
work=$(e2e_workdir)
elsewhere=$(mktemp -d)
cp "$BRELION_BIN_DIR/Brelion-CustomMaps" "$work/" || fail "editor not built"
rm -f "$work/map.txt"

# Started from another directory: the file must still land next to the program.
(cd "$elsewhere" && exec "$work/Brelion-CustomMaps") &
editor_pid=$!
win=$(e2e_wait_window "Brelion Custom Map Editor") || fail "editor window never appeared"
sleep 0.5

# An L of three cubes on layer 0, and one on layer 2 above its corner.
click_cell 6 6
click_cell 7 6
click_cell 7 5
click_at 70 286           # LAYER +
click_cell 7 5
expect_cells "$SHOTS/editor-connected.png" "7 5 $CUBE_CELL" "7 6 $EMPTY_CELL" "6 6 $ORIGIN_CELL"

# The name: clicking the field selects the default, shown highlighted, and typing replaces it;
# the spaces typed after the name are not saved.
SELECTION="rgb(0,140,170)"
name_selected() {
    import -window "$win" -crop 220x32+20+50 +repage "$SHOTS/editor-name-selected.png" &&
        [ "$(convert "$SHOTS/editor-name-selected.png" -fuzz 3% -fill black +opaque "$SELECTION" -fill white \
            -opaque "$SELECTION" -format "%[fx:int(mean*1000)]" info:)" -gt 50 ]
}
click_at 130 66
xdotool windowfocus --sync "$win" 2>/dev/null || true
selected=""
for _ in $(seq 40); do name_selected && { selected=1; break; }; sleep 0.25; done
[ -n "$selected" ] || fail "clicking the name field shows no selection"
xdotool type --delay 60 "E2E Tower  "
xdotool key Return
sleep 0.3

click_at 130 128          # SAVE MAP.TXT
expect_map "# Brelion custom stage -- made with Brelion-CustomMaps editor.
# Format: name=<text>, then one cube=x,y,z per cube (grid step 2).
name=E2E Tower
cube=0,0,0
cube=2,0,0
cube=2,0,-2
cube=2,2,-2"
[ ! -e "$elsewhere/map.txt" ] || fail "map.txt was written to the working directory"

# A cube far off on layer 2 splits the shape; it is shown but not saved, and the window's
# title says there is unsaved work.
click_cell 0 0
expect_cells "$SHOTS/editor-disconnected.png" "0 0 $CUBE_CELL" "7 5 $CUBE_CELL"
[ "$(xdotool getwindowname "$win")" = "*Brelion Custom Map Editor" ] || fail "no unsaved mark in the title"

# Hand edit of the cubes, then reload: the grid follows the file and moves to the first
# cube's layer.
cat > "$work/map.txt" <<'EOF'
# edited by hand
name=E2E Tower
cube=-12,4,-12
cube=12,4,12
cube=0,4,0
cube=0,2,0
cube=0,0,0
EOF
# The cube clicked after the save is unsaved, so the first click only asks.
click_at 130 173          # RELOAD MAP.TXT
expect_cells "$SHOTS/editor-reload-asks.png" "0 0 $CUBE_CELL" "7 5 $CUBE_CELL"
click_at 130 173
expect_cells "$SHOTS/editor-reloaded.png" "0 0 $CUBE_CELL" "12 12 $CUBE_CELL" "6 6 $CUBE_CELL" \
    "7 6 $EMPTY_CELL" "7 5 $EMPTY_CELL" "12 0 $EMPTY_CELL" "0 12 $EMPTY_CELL"

# The editor closes on the quit request without touching the file.
kill -TERM "$editor_pid"
e2e_wait_exit "$editor_pid" 100
status=$?
[ "$status" -eq 0 ] || fail "editor exited with $status"
editor_pid=""
grep -q '^cube=-12,4,-12$' "$work/map.txt" || fail "closing the editor changed map.txt"

# The game, started from the same folder, offers the stage as number 26.
if [ ! -x "$BRELION_BIN_DIR/brelion" ]; then
    echo "game not built; editor part passed"
    exit 0
fi
# Every stage open in the browser, so the last one can be reached from the first.
printf 'user_stage=26\n' > "$work/brelion_save.txt"
e2e_start_game "$work" "$work/game.log" || fail "game window never appeared"
game_pid=$E2E_GAME_PID
win=$E2E_GAME_WIN
sleep 2
xdotool key b                           # any key ends the intro
sleep 1
xdotool key 4                           # stage browser
sleep 1
xdotool key Left                        # from the first stage back round to the last
sleep 6                                 # the camera glides down to the custom stage
shot "$SHOTS/game-browser-stage26.png"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended while browsing"
kill -TERM "$game_pid"
e2e_wait_exit "$game_pid" 200 || fail "the game did not quit cleanly"
game_pid=""
# On quitting the game records every stage's best score, the custom one's under a key
# of its own.
grep -q '^score\.custom:E2E%20Tower=' "$work/brelion_save.txt" || {
    cat "$work/brelion_save.txt" >&2
    fail "the game did not take the custom stage"
}
echo "screenshots in $SHOTS"
exit 0
