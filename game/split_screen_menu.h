// split_screen_menu.h - the split-screen join screen and map selection before a match.
#pragma once

#include <SDL.h>

class brelion;

// Four slots, each claimed by one input: the keyboard or a controller of
// controller_input's slot list. An input holds at most one slot.
namespace split_screen_menu {

constexpr int SLOT_COUNT = 4;
// Slot sources.
constexpr int SOURCE_EMPTY = -2;
constexpr int SOURCE_KEYBOARD = -1;
// map_cursor value for a random map.
constexpr int MAP_RANDOM = -1;

// Colour (red, green, blue) of each slot, here and in the match.
extern const int SLOT_COLORS[SLOT_COUNT][3];

// Empties every slot.
void reset(brelion* game);
int slot_count();
// -2 empty, -1 keyboard, 0..3 controller index; -2 for a slot outside 0..3.
int slot_input_source(int slot);

// Keys and controller buttons of the join screen (status 20) and the map
// screen (status 21).
void handle_key_down(brelion* game, SDL_Keycode key);
void handle_controller_button_down(brelion* game, const SDL_ControllerButtonEvent& event);

void update_join_screen(brelion* game);
// Turns the miniatures and glides the camera to the selected one.
void update_map_select(brelion* game);

void print_join_screen(brelion* game);
void print_map_select(brelion* game);

// The map cursor one step back or forward: -1 (random), 0..24, and 25 only
// when a custom stage is loaded, wrapping at both ends.
int map_cursor_back(int cursor, bool has_custom_stage);
int map_cursor_forward(int cursor, bool has_custom_stage);
// What the map screen shows for a cursor value.
const char* map_name(int cursor);

} // namespace split_screen_menu
