// split_screen_menu.h - the split-screen join screen and map selection before a match.
#pragma once

#include <SDL.h>

class brelion;

// Four slots, each claimed by one input: a keyboard seat or a controller of
// controller_input's slot list. An input holds at most one slot.
namespace split_screen_menu {

constexpr int SLOT_COUNT = 4;
// Slot sources: 0..3 are controller indices, the negative codes below the
// empty slot and the keyboard seats.
constexpr int SOURCE_EMPTY = -2;
constexpr int SOURCE_KEYBOARD = -1; // the arrow seat, the one keyboard player of old
constexpr int SOURCE_KEYS_ARROWS = SOURCE_KEYBOARD;
constexpr int SOURCE_KEYS_AD = -3;
constexpr int SOURCE_KEYS_JL = -4;
constexpr int SOURCE_KEYS_KEYPAD = -5;

// Keyboard seats: up to four players share one keyboard, each with a pair of
// steering keys and a key that joins and leaves. No join key is one the join
// or map screen uses for anything else.
constexpr int KEYBOARD_SEAT_COUNT = 4;
struct keyboard_seat {
    int source;             // SOURCE_KEYS_*
    SDL_Keycode join;       // joins and leaves on the join screen
    SDL_Keycode left;       // turns left in a match shared with other keyboard seats
    SDL_Keycode right;      // turns right likewise
    const char* join_name;  // the join key as the join screen names it
    const char* keys_name;  // the steering keys as the join screen names them
};
// Arrows, A D, J L, keypad 4 6, in this order.
extern const keyboard_seat KEYBOARD_SEATS[KEYBOARD_SEAT_COUNT];
// The seat (0..3) of a keyboard source; -1 for the empty slot and controllers.
int keyboard_seat_of(int source);
// The seat a key joins and leaves on the join screen, -1 for none. Return,
// Space and Z all join the arrow seat.
int keyboard_seat_joined_by(SDL_Keycode key);
// How many of the four sources are keyboard seats.
int keyboard_seats_among(const int sources[SLOT_COUNT]);
// A slot held by a seat on another machine of an online game: one code per machine
// (0..3, the host being 0), so that no local key or controller ever steers it.
constexpr int SOURCE_REMOTE_FIRST = -10;
constexpr int remote_source(int machine) { return SOURCE_REMOTE_FIRST - machine; }
// The machine of a remote source; -1 for a local source or the empty slot.
int remote_machine_of(int source);
// map_cursor value for a random map.
constexpr int MAP_RANDOM = -1;

// Colour (red, green, blue) of each slot, here and in the match.
extern const int SLOT_COLORS[SLOT_COUNT][3];

// Empties every slot.
void reset(brelion* game);
// -2 empty, 0..3 controller index, else a keyboard seat's SOURCE_KEYS_* code;
// -2 for a slot outside 0..3.
int slot_input_source(int slot);
// Online games write the shared slots here: a remote seat, or a local seat placed by the host.
void set_slot_source(int slot, int source);
// The join screen's line for a slot: who holds it and, for a keyboard seat,
// the keys it steers with (all of the old keyboard keys while the arrow seat
// is the only keyboard seat).
void slot_caption(int slot, char* out, int size);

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
