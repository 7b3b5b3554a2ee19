# Pointer and pixel helpers for end-to-end tests of the map editor's window ($win).
# Sourced after lib.sh.

# Window position of the centre of grid cell (column j, row i).
cell_x() { awk -v j="$1" 'BEGIN { s = 360 / 13; printf "%d", 300 + j * s + s / 2 }'; }
cell_y() { awk -v i="$1" 'BEGIN { s = 360 / 13; printf "%d", 70 + i * s + s / 2 }'; }

click_at() {
    xdotool mousemove --window "$win" "$1" "$2" click 1
    sleep 0.3
}
click_cell() { click_at "$(cell_x "$1")" "$(cell_y "$2")"; }

# Colour of one pixel of a screenshot, as "r,g,b".
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
