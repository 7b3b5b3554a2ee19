// key_bindings.h - the keys the players chose: each keyboard seat's and the one player's, what
// each screen makes of a key through them, their names on screen and in the save file, and the
// rules that refuse a key.
#pragma once

#include <string>

#include "game_command.h"

// Four keyboard seats share one keyboard in a split-screen match; the one player of the
// single-player screens has keys of its own. Binding ids run seat by seat, three to a seat
// (left, right, join), then the one player's (left, right, view): id = row * 3 + column.
constexpr int KEY_SEATS = 4;
constexpr int KEY_COLUMNS = 3;
constexpr int KEY_ROWS = KEY_SEATS + 1;  // the seats, then the one player
constexpr int KEY_SOLO_ROW = KEY_SEATS;

enum key_column : int {
    KEY_LEFT = 0,   // turns left
    KEY_RIGHT = 1,  // turns right
    KEY_JOIN = 2,   // a seat's: joins and leaves on the join screen
    KEY_VIEW = 2,   // the one player's: chase view or overview
};

enum key_binding_id : int {
    BIND_SEAT1_LEFT, BIND_SEAT1_RIGHT, BIND_SEAT1_JOIN,
    BIND_SEAT2_LEFT, BIND_SEAT2_RIGHT, BIND_SEAT2_JOIN,
    BIND_SEAT3_LEFT, BIND_SEAT3_RIGHT, BIND_SEAT3_JOIN,
    BIND_SEAT4_LEFT, BIND_SEAT4_RIGHT, BIND_SEAT4_JOIN,
    BIND_SOLO_LEFT, BIND_SOLO_RIGHT, BIND_SOLO_VIEW,
    BIND_COUNT
};

constexpr int binding_id(int row, int column) { return row * KEY_COLUMNS + column; }
constexpr int seat_binding(int seat, key_column column) { return binding_id(seat, column); }
constexpr int solo_binding(key_column column) { return binding_id(KEY_SOLO_ROW, column); }

// The name a key is shown and saved by ("A", "KEYPAD 8", "LEFT SHIFT"): upper case, letters,
// digits and blanks only, so that the game's font prints it and a hand edit reads it back.
// Null for a key that cannot be bound.
const char* key_name(int key);
// The key a name stands for, in any case and with blanks at either end; 0 for none.
int key_from_name(const std::string& name);
// How a binding is named on the controls page and in its messages: "SEAT 2 LEFT", "1 PLAYER VIEW".
std::string binding_label(int id);
// The binding's line in the save file, without the prefix: "seat2.left", "solo.view".
const char* binding_setting(int id);
// The prefix of the bindings' lines in the save file.
constexpr const char* SAVE_KEY_PREFIX = "key.";

// The outcome of a key offered to a binding.
enum bind_result : int {
    BIND_DONE = 0,      // bound (or was already)
    BIND_UNNAMED,       // a key with no name: not one a player can bind
    BIND_RESERVED,      // a key the screens keep for themselves
    BIND_IN_USE,        // another binding live beside it has the key
    BIND_RESULT_COUNT
};

class key_bindings {
public:
    // Every binding at its default: the arrows, A D, J L and keypad 4 6 steer the seats, which
    // join with Return, W, I and keypad 8; the one player turns with A and D and views with V.
    key_bindings();

    int key(int id) const;
    static int default_key(int id);
    // Binds the key when no rule refuses it; `clash` (when not null) gets the binding that
    // has the key already for BIND_IN_USE, else -1.
    bind_result bind(int id, int key, int* clash = nullptr);
    // The page's words for the outcome of bind(id, key): "SEAT 2 LEFT: K", "KEY IN USE: SEAT 3
    // LEFT", "KEY RESERVED: ESC", "THAT KEY CANNOT BE USED".
    std::string bind_message(int id, int key, bind_result result, int clash) const;
    void reset();
    bool operator==(const key_bindings& other) const;
    bool operator!=(const key_bindings& other) const { return !(*this == other); }

    // What a key means, screen by screen: the one place that reads the bindings.
    // The single-player screens: CMD_LEFT, CMD_RIGHT or CMD_VIEW for the one player's keys,
    // CMD_NONE for any other key (the fixed keys are game_command's).
    command_kind solo_command(int key) const;
    // The join screen: the seat (0..3) a key joins and leaves; the confirm keys Return, Space
    // and Z join the first seat as well. -1 for any other key.
    int seat_joined_by(int key) const;
    // The match: the seat a key steers and its column (KEY_LEFT or KEY_RIGHT), -1 for none.
    // A first seat playing as the only keyboard seat also steers with the one player's turn
    // keys and with Q and E.
    int seat_steered_by(int key, bool first_seat_alone, key_column* column) const;

    // The texts that name keys.
    // A seat's turn keys: "ARROWS", "A D", "KEYPAD 4 6".
    std::string seat_turn_keys(int seat) const;
    // The first seat's keys when it plays as the only keyboard seat: "ARROWS A D Q E".
    std::string lone_seat_keys() const;
    // The hint "[A:D] STEER" and "[V] VIEW" of the single-player screens.
    std::string steer_hint() const;
    std::string view_hint() const;

    // The save file's lines, in binding order: "key.seat1.left=LEFT\n" ...
    std::string save_lines() const;
    // One line of a save file; false when its key is not a binding's. A name that names no key
    // leaves the binding at its default.
    bool read_setting(const std::string& key, const std::string& value);
    // After a file is read: a binding to a key it may not have, or to a key a binding live
    // beside it has as well, goes back to its default, until no two clash.
    void settle();
    // No binding has a key it may not have, and no two live side by side share one.
    bool valid() const;

private:
    int keys_[BIND_COUNT];
};

// The controls page beside its cursor: the binding waiting for a key, and what the last key did.
struct controls_page_state {
    int waiting = -1;        // the binding the next key goes to; -1 while none waits
    std::string message;     // what the last key did; empty: nothing to say
    bool refused = false;    // the message tells why a key was not taken
};
