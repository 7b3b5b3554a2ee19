// key_bindings.cpp - the key names, the default keys, the rules that refuse a key, and what each
// screen makes of a key.
#include "key_bindings.h"

#include <cassert>
#include <cctype>

#include <SDL.h>

#include "command_apply.h"
#include "shell_modes.h"
#include "split_screen_menu.h"

namespace {

struct named_key {
    int key;
    const char* name;
};

// Every key a player can bind, by the name the screens print and the save file keeps. Words
// stand for punctuation, so that every name reads in the font and none holds "=" or a bracket.
const named_key KEY_NAMES[] = {
    {SDLK_a, "A"}, {SDLK_b, "B"}, {SDLK_c, "C"}, {SDLK_d, "D"}, {SDLK_e, "E"}, {SDLK_f, "F"},
    {SDLK_g, "G"}, {SDLK_h, "H"}, {SDLK_i, "I"}, {SDLK_j, "J"}, {SDLK_k, "K"}, {SDLK_l, "L"},
    {SDLK_m, "M"}, {SDLK_n, "N"}, {SDLK_o, "O"}, {SDLK_p, "P"}, {SDLK_q, "Q"}, {SDLK_r, "R"},
    {SDLK_s, "S"}, {SDLK_t, "T"}, {SDLK_u, "U"}, {SDLK_v, "V"}, {SDLK_w, "W"}, {SDLK_x, "X"},
    {SDLK_y, "Y"}, {SDLK_z, "Z"},
    {SDLK_0, "0"}, {SDLK_1, "1"}, {SDLK_2, "2"}, {SDLK_3, "3"}, {SDLK_4, "4"},
    {SDLK_5, "5"}, {SDLK_6, "6"}, {SDLK_7, "7"}, {SDLK_8, "8"}, {SDLK_9, "9"},
    {SDLK_LEFT, "LEFT"}, {SDLK_RIGHT, "RIGHT"}, {SDLK_UP, "UP"}, {SDLK_DOWN, "DOWN"},
    {SDLK_RETURN, "ENTER"}, {SDLK_SPACE, "SPACE"}, {SDLK_ESCAPE, "ESC"}, {SDLK_TAB, "TAB"},
    {SDLK_BACKSPACE, "BACKSPACE"}, {SDLK_INSERT, "INSERT"}, {SDLK_DELETE, "DELETE"},
    {SDLK_HOME, "HOME"}, {SDLK_END, "END"}, {SDLK_PAGEUP, "PAGE UP"}, {SDLK_PAGEDOWN, "PAGE DOWN"},
    {SDLK_MINUS, "MINUS"}, {SDLK_EQUALS, "EQUALS"}, {SDLK_LEFTBRACKET, "LEFT BRACKET"},
    {SDLK_RIGHTBRACKET, "RIGHT BRACKET"}, {SDLK_BACKSLASH, "BACKSLASH"}, {SDLK_SEMICOLON, "SEMICOLON"},
    {SDLK_QUOTE, "QUOTE"}, {SDLK_BACKQUOTE, "BACKQUOTE"}, {SDLK_COMMA, "COMMA"},
    {SDLK_PERIOD, "PERIOD"}, {SDLK_SLASH, "SLASH"},
    {SDLK_KP_0, "KEYPAD 0"}, {SDLK_KP_1, "KEYPAD 1"}, {SDLK_KP_2, "KEYPAD 2"}, {SDLK_KP_3, "KEYPAD 3"},
    {SDLK_KP_4, "KEYPAD 4"}, {SDLK_KP_5, "KEYPAD 5"}, {SDLK_KP_6, "KEYPAD 6"}, {SDLK_KP_7, "KEYPAD 7"},
    {SDLK_KP_8, "KEYPAD 8"}, {SDLK_KP_9, "KEYPAD 9"}, {SDLK_KP_PERIOD, "KEYPAD PERIOD"},
    {SDLK_KP_DIVIDE, "KEYPAD SLASH"}, {SDLK_KP_MULTIPLY, "KEYPAD STAR"}, {SDLK_KP_MINUS, "KEYPAD MINUS"},
    {SDLK_KP_PLUS, "KEYPAD PLUS"}, {SDLK_KP_ENTER, "KEYPAD ENTER"},
    {SDLK_F1, "F1"}, {SDLK_F2, "F2"}, {SDLK_F3, "F3"}, {SDLK_F4, "F4"}, {SDLK_F5, "F5"}, {SDLK_F6, "F6"},
    {SDLK_F7, "F7"}, {SDLK_F8, "F8"}, {SDLK_F9, "F9"}, {SDLK_F10, "F10"}, {SDLK_F11, "F11"}, {SDLK_F12, "F12"},
    {SDLK_LSHIFT, "LEFT SHIFT"}, {SDLK_RSHIFT, "RIGHT SHIFT"}, {SDLK_LCTRL, "LEFT CTRL"},
    {SDLK_RCTRL, "RIGHT CTRL"}, {SDLK_LALT, "LEFT ALT"}, {SDLK_RALT, "RIGHT ALT"},
};

struct binding_row {
    int default_key;
    const char* setting;  // its save-file line after "key."
    const char* label;    // on the controls page
};

// One row per binding, in binding-id order.
const binding_row BINDINGS[BIND_COUNT] = {
    {SDLK_LEFT, "seat1.left", "SEAT 1 LEFT"},          // the arrow seat
    {SDLK_RIGHT, "seat1.right", "SEAT 1 RIGHT"},
    {SDLK_RETURN, "seat1.join", "SEAT 1 JOIN"},
    {SDLK_a, "seat2.left", "SEAT 2 LEFT"},             // the A D seat
    {SDLK_d, "seat2.right", "SEAT 2 RIGHT"},
    {SDLK_w, "seat2.join", "SEAT 2 JOIN"},
    {SDLK_j, "seat3.left", "SEAT 3 LEFT"},             // the J L seat
    {SDLK_l, "seat3.right", "SEAT 3 RIGHT"},
    {SDLK_i, "seat3.join", "SEAT 3 JOIN"},
    {SDLK_KP_4, "seat4.left", "SEAT 4 LEFT"},          // the keypad seat
    {SDLK_KP_6, "seat4.right", "SEAT 4 RIGHT"},
    {SDLK_KP_8, "seat4.join", "SEAT 4 JOIN"},
    {SDLK_a, "solo.left", "1 PLAYER LEFT"},            // the single-player screens
    {SDLK_d, "solo.right", "1 PLAYER RIGHT"},
    {SDLK_v, "solo.view", "1 PLAYER VIEW"},
};

// What the split-screen screens keep for themselves: Escape leaves; the confirm keys join the
// first seat, race again and confirm the map; S begins; C, V and X add and remove computer
// players; H and N host and join online; the arrows and Q E stay the first seat's and the menus'.
const int SEAT_RESERVED[] = {
    SDLK_ESCAPE, SDLK_RETURN, SDLK_SPACE, SDLK_z, SDLK_s,
    split_screen_menu::KEY_ADD_EASY, split_screen_menu::KEY_ADD_HARD, split_screen_menu::KEY_REMOVE_COMPUTER,
    SDLK_h, SDLK_n, SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_q, SDLK_e,
};

bool is_seat(int id) { return id >= 0 && id < BIND_SOLO_LEFT; }
bool valid_id(int id) { return id >= 0 && id < BIND_COUNT; }

bool seat_reserved(int key) {
    for (int k : SEAT_RESERVED)
        if (k == key) return true;
    return false;
}

// What the single-player screens keep besides their fixed table and the typed sequence: a
// replay's watcher fast-forwards with F and pauses with P, and R watches a result again.
const int SOLO_RESERVED[] = {SDLK_f, SDLK_p, KEY_WATCH_AGAIN};

bool solo_reserved(int key) {
    if (is_fixed_key(key)) return true;
    for (int k : CHEAT_SEQUENCE)
        if (k == key) return true;
    for (int k : SOLO_RESERVED)
        if (k == key) return true;
    return false;
}

// A binding may have its own default key, or any named key its screens leave free.
bool allowed(int id, int key) {
    if (!key_name(key)) return false;
    if (key == BINDINGS[id].default_key) return true;
    return is_seat(id) ? !seat_reserved(key) : !solo_reserved(key);
}

// Two bindings that one screen reads side by side may not share a key: every seat's (the join
// screen and the match take all four seats' keys at once), the one player's three, and the first
// seat's turns with the one player's, which it steers with as well when it plays alone.
bool live_together(int a, int b) {
    if (a == b) return false;
    if (is_seat(a) == is_seat(b)) return true;
    const int seat = is_seat(a) ? a : b;
    const int solo = is_seat(a) ? b : a;
    return (seat == BIND_SEAT1_LEFT || seat == BIND_SEAT1_RIGHT) && (solo == BIND_SOLO_LEFT || solo == BIND_SOLO_RIGHT);
}

// Two turn keys as the screens name them: the arrows and a keypad pair in a word less.
std::string turn_pair(int left, int right) {
    if (left == SDLK_LEFT && right == SDLK_RIGHT) return "ARROWS";
    const std::string l = key_name(left) ? key_name(left) : "?";
    const std::string r = key_name(right) ? key_name(right) : "?";
    const std::string keypad = "KEYPAD ";
    if (l.compare(0, keypad.size(), keypad) == 0 && r.compare(0, keypad.size(), keypad) == 0)
        return l + " " + r.substr(keypad.size());
    return l + " " + r;
}

} // namespace

const char* key_name(int key) {
    for (const named_key& k : KEY_NAMES)
        if (k.key == key) return k.name;
    return nullptr;
}

int key_from_name(const std::string& name) {
    const size_t first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 0;
    const size_t last = name.find_last_not_of(" \t\r\n");
    std::string upper = name.substr(first, last - first + 1);
    for (char& c : upper) c = (char)std::toupper((unsigned char)c);
    for (const named_key& k : KEY_NAMES)
        if (upper == k.name) return k.key;
    return 0;
}

std::string binding_label(int id) { return valid_id(id) ? BINDINGS[id].label : "?"; }

const char* binding_setting(int id) { return valid_id(id) ? BINDINGS[id].setting : nullptr; }

key_bindings::key_bindings() { reset(); }

int key_bindings::key(int id) const { return valid_id(id) ? keys_[id] : 0; }

int key_bindings::default_key(int id) { return valid_id(id) ? BINDINGS[id].default_key : 0; }

void key_bindings::reset() {
    for (int id = 0; id < BIND_COUNT; ++id) keys_[id] = BINDINGS[id].default_key;
}

bool key_bindings::operator==(const key_bindings& other) const {
    for (int id = 0; id < BIND_COUNT; ++id)
        if (keys_[id] != other.keys_[id]) return false;
    return true;
}

bind_result key_bindings::bind(int id, int key, int* clash) {
    if (clash) *clash = -1;
    assert(valid_id(id));
    if (!key_name(key)) return BIND_UNNAMED;
    if (!allowed(id, key)) return BIND_RESERVED;
    for (int other = 0; other < BIND_COUNT; ++other) {
        if (keys_[other] == key && live_together(id, other)) {
            if (clash) *clash = other;
            return BIND_IN_USE;
        }
    }
    keys_[id] = key;
    return BIND_DONE;
}

std::string key_bindings::bind_message(int id, int key, bind_result result, int clash) const {
    const char* name = key_name(key);
    switch (result) {
    case BIND_DONE: return binding_label(id) + ": " + (name ? name : "?");
    case BIND_UNNAMED: return "THAT KEY CANNOT BE USED";
    case BIND_RESERVED: return std::string("KEY RESERVED: ") + (name ? name : "?");
    case BIND_IN_USE: return "KEY IN USE: " + binding_label(clash);
    case BIND_RESULT_COUNT: break;
    }
    return std::string();
}

command_kind key_bindings::solo_command(int key) const {
    if (key == keys_[BIND_SOLO_LEFT]) return CMD_LEFT;
    if (key == keys_[BIND_SOLO_RIGHT]) return CMD_RIGHT;
    if (key == keys_[BIND_SOLO_VIEW]) return CMD_VIEW;
    return CMD_NONE;
}

int key_bindings::seat_joined_by(int key) const {
    for (int seat = 0; seat < KEY_SEATS; ++seat)
        if (key == keys_[seat_binding(seat, KEY_JOIN)]) return seat;
    if (key == SDLK_RETURN || key == SDLK_SPACE || key == SDLK_z) return 0;
    return -1;
}

int key_bindings::seat_steered_by(int key, bool first_seat_alone, key_column* column) const {
    key_column turn = KEY_LEFT;
    int seat = -1;
    if (first_seat_alone) {
        if (key == keys_[BIND_SEAT1_LEFT] || key == keys_[BIND_SOLO_LEFT] || key == SDLK_q) seat = 0;
        else if (key == keys_[BIND_SEAT1_RIGHT] || key == keys_[BIND_SOLO_RIGHT] || key == SDLK_e) seat = 0, turn = KEY_RIGHT;
    } else {
        for (int s = 0; s < KEY_SEATS && seat < 0; ++s) {
            if (key == keys_[seat_binding(s, KEY_LEFT)]) seat = s;
            else if (key == keys_[seat_binding(s, KEY_RIGHT)]) seat = s, turn = KEY_RIGHT;
        }
    }
    if (column) *column = turn;
    return seat;
}

std::string key_bindings::seat_turn_keys(int seat) const {
    if (seat < 0 || seat >= KEY_SEATS) return "?";
    return turn_pair(keys_[seat_binding(seat, KEY_LEFT)], keys_[seat_binding(seat, KEY_RIGHT)]);
}

std::string key_bindings::lone_seat_keys() const {
    return seat_turn_keys(0) + " " + turn_pair(keys_[BIND_SOLO_LEFT], keys_[BIND_SOLO_RIGHT]) + " Q E";
}

std::string key_bindings::steer_hint() const {
    const char* l = key_name(keys_[BIND_SOLO_LEFT]);
    const char* r = key_name(keys_[BIND_SOLO_RIGHT]);
    return std::string("[") + (l ? l : "?") + ":" + (r ? r : "?") + "] STEER";
}

std::string key_bindings::view_hint() const {
    const char* v = key_name(keys_[BIND_SOLO_VIEW]);
    return std::string("[") + (v ? v : "?") + "] VIEW";
}

std::string key_bindings::save_lines() const {
    std::string out;
    for (int id = 0; id < BIND_COUNT; ++id) {
        const char* name = key_name(keys_[id]);
        out += SAVE_KEY_PREFIX;
        out += BINDINGS[id].setting;
        out += '=';
        out += name ? name : key_name(BINDINGS[id].default_key);
        out += '\n';
    }
    return out;
}

bool key_bindings::read_setting(const std::string& key, const std::string& value) {
    const std::string prefix = SAVE_KEY_PREFIX;
    if (key.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string setting = key.substr(prefix.size());
    for (int id = 0; id < BIND_COUNT; ++id) {
        if (setting != BINDINGS[id].setting) continue;
        const int k = key_from_name(value);
        keys_[id] = k ? k : BINDINGS[id].default_key;
        return true;
    }
    return false;
}

void key_bindings::settle() {
    for (int id = 0; id < BIND_COUNT; ++id)
        if (!allowed(id, keys_[id])) keys_[id] = BINDINGS[id].default_key;
    // each round puts one binding that is not at its default back to it, and the defaults never
    // clash, so this ends within one round a binding
    for (int round = 0; round <= BIND_COUNT; ++round) {
        int a = -1, b = -1;
        for (int i = 0; i < BIND_COUNT && a < 0; ++i)
            for (int j = i + 1; j < BIND_COUNT; ++j)
                if (keys_[i] == keys_[j] && live_together(i, j)) {
                    a = i;
                    b = j;
                    break;
                }
        if (a < 0) return;
        // the later one goes back first; if it is at its default, the earlier one is the stranger
        const int back = keys_[b] != BINDINGS[b].default_key ? b : a;
        assert(keys_[back] != BINDINGS[back].default_key);
        keys_[back] = BINDINGS[back].default_key;
    }
    assert(!"the default keys clash");
}

bool key_bindings::valid() const {
    for (int i = 0; i < BIND_COUNT; ++i) {
        if (!allowed(i, keys_[i])) return false;
        for (int j = i + 1; j < BIND_COUNT; ++j)
            if (keys_[i] == keys_[j] && live_together(i, j)) return false;
    }
    return true;
}
