// split_screen_menu.h - the split-screen join screen and map selection before a match.
#pragma once

#include <SDL.h>

#include "game_command.h"
#include "net_packet.h"

class brelion;
class key_bindings;
struct SDL_ControllerButtonEvent;
struct custom_stage_slot;

namespace split_screen_match {
class match;
}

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
// steering keys and a key that joins and leaves: the seat's bindings in
// key_bindings, which also tell what a key does on the join screen and in the match.
constexpr int KEYBOARD_SEAT_COUNT = 4;
struct keyboard_seat {
    int source;             // SOURCE_KEYS_*
};
// The arrow seat, the A D seat, the J L seat and the keypad seat by their
// default keys, in binding order.
extern const keyboard_seat KEYBOARD_SEATS[KEYBOARD_SEAT_COUNT];
// The seat (0..3) of a keyboard source; -1 for the empty slot and controllers.
int keyboard_seat_of(int source);
// How many of the four sources are keyboard seats.
int keyboard_seats_among(const int sources[SLOT_COUNT]);
// A slot held by a seat on another machine of an online game: one code per machine
// (0..4, the host or server being 0), so that no local key or controller ever steers it.
constexpr int SOURCE_REMOTE_FIRST = -10;
constexpr int remote_source(int machine) { return SOURCE_REMOTE_FIRST - machine; }
// The machine of a remote source; -1 for a local source or the empty slot.
int remote_machine_of(int source);
// A slot held by a computer player, by its level (computer_player::level). The host of an online
// game adds them, and every machine steers them alike.
constexpr int SOURCE_COMPUTER_EASY = -6;
constexpr int SOURCE_COMPUTER_HARD = -7;
static_assert(net_packet::SOURCE_COMPUTER_EASY == SOURCE_COMPUTER_EASY &&
                  net_packet::SOURCE_COMPUTER_HARD == SOURCE_COMPUTER_HARD,
              "online slot tables carry the computer players' sources as they are");
// The level of a computer source; -1 for every other source.
int computer_level_of(int source);
// The join screen's keys for computer players: add an easy one, add a hard one, remove the last.
constexpr int KEY_ADD_EASY = SDLK_c;
constexpr int KEY_ADD_HARD = SDLK_v;
constexpr int KEY_REMOVE_COMPUTER = SDLK_x;
// map_cursor value for a random map.
constexpr int MAP_RANDOM = -1;

// Colour (red, green, blue) of each slot, here and in the match.
extern const int SLOT_COLORS[SLOT_COUNT][3];

// The map cursor one step back or forward: -1 (random), 0..24, and 25 only
// when a custom stage is loaded, wrapping at both ends.
int map_cursor_back(int cursor, bool has_custom_stage);
int map_cursor_forward(int cursor, bool has_custom_stage);
// What the map screen shows for a cursor value; 25 is the custom stage's name while there is one.
const char* map_name(const custom_stage_slot& custom, int cursor);

// One tick of the map screen: turns the miniatures and glides the camera to the selected one.
void update_map_select(brelion* game);
// The map screen's captions for the game's map cursor.
void print_map_select(const custom_stage_slot& custom, int cursor);

// The slots of the join screen and the keys of the join and map screens. Owned by the
// shell beside the game; an online session writes the shared slots into it.
class menu {
public:
    // Empties every slot.
    void reset();
    // -2 empty, 0..3 controller index, else a keyboard seat's SOURCE_KEYS_* code or a
    // remote source; -2 for a slot outside 0..3.
    int slot_input_source(int slot) const;
    // Online games write the shared slots here: a remote seat, or a local seat placed by the host.
    void set_slot_source(int slot, int source);
    // The four slots' sources, for a match that starts from them.
    const int* sources() const { return slot_source_; }
    int occupied_slots() const;
    // A computer player of the level (SOURCE_COMPUTER_*) takes the first empty slot; false when
    // every slot is taken.
    bool add_computer(int source);
    // The computer player in the highest slot leaves it; false when there is none.
    bool remove_computer();
    // The join screen's line for a slot: who holds it and, for a keyboard seat,
    // the keys it steers with (the one player's turn keys and Q E as well while
    // the arrow seat is the only keyboard seat).
    void slot_caption(int slot, char* out, int size, const key_bindings& keys) const;

    // A command of the join screen (status 20) or the map screen (status 21): the keyboard's
    // by its key, for each seat has keys of its own; a controller's by its slot. A map
    // confirmed starts `match` with these slots.
    void apply(brelion* game, split_screen_match::match& match, const game_command& command);

    // The join screen over the menu battle, naming the keys as chosen; a guest of an online
    // game hears that its host begins, or `begins` when it says who else does.
    void print_join_screen(bool guest, const key_bindings& keys, const char* begins = nullptr) const;

private:
    int slot_source_[SLOT_COUNT] = {SOURCE_EMPTY, SOURCE_EMPTY, SOURCE_EMPTY, SOURCE_EMPTY};

    void press_key(brelion* game, split_screen_match::match& match, int key);
    void press_pad(brelion* game, split_screen_match::match& match, const game_command& command);

    int slot_of_source(int source) const;
    void toggle_join(int source);
    int joined_keyboard_source() const;
    void try_start_match(brelion* game, int source);
    void leave_to_main_menu(brelion* game);
};

} // namespace split_screen_menu
