// split_screen_menu.cpp - joining slots and choosing the map of a split-screen match.
#include "split_screen_menu.h"

namespace split_screen_menu {

const int SLOT_COLORS[SLOT_COUNT][3] = {
    {0, 255, 255},   // slot 1: cyan
    {255, 0, 255},   // slot 2: magenta
    {0, 255, 0},     // slot 3: green
    {255, 140, 0},   // slot 4: orange
};

void reset(brelion*) {}
int slot_count() { return SLOT_COUNT; }
int slot_input_source(int) { return SOURCE_EMPTY; }
void handle_key_down(brelion*, SDL_Keycode) {}
void handle_controller_button_down(brelion*, const SDL_ControllerButtonEvent&) {}
void update_join_screen(brelion*) {}
void update_map_select(brelion*) {}
void print_join_screen(brelion*) {}
void print_map_select(brelion*) {}
int map_cursor_back(int cursor, bool) { return cursor; }
int map_cursor_forward(int cursor, bool) { return cursor; }
const char* map_name(int) { return "RANDOM"; }

} // namespace split_screen_menu
