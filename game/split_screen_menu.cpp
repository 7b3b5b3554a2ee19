// split_screen_menu.cpp - joining slots and choosing the map of a split-screen match.
#include "split_screen_menu.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "brelion.h"
#include "button.h"
#include "camera.h"
#include "computer_player.h"
#include "controller_input.h"
#include "game_data.h"
#include "key_bindings.h"
#include "miniature.h"
#include "text_backdrop.h"
#include "split_screen_match.h"

namespace split_screen_menu {

// Rows are indexed by slot, not by input, so a slot keeps its colour whoever holds it; the join
// screen reads all three channels of the row for an occupied slot.
const int SLOT_COLORS[SLOT_COUNT][3] = {
    {0, 255, 255},   // slot 1: cyan
    {255, 0, 255},   // slot 2: magenta
    {0, 255, 0},     // slot 3: green
    {255, 140, 0},   // slot 4: orange
};

// The array index is the seat number: keyboard_seat_of returns it, and the join-screen legend
// passes it to seat_binding and seat_turn_keys, so the order here must match the binding order in
// key_bindings.
const keyboard_seat KEYBOARD_SEATS[KEYBOARD_SEAT_COUNT] = {
    {SOURCE_KEYS_ARROWS},  // seat 1: by default the arrows, joining with Return
    {SOURCE_KEYS_AD},      // seat 2: A D, W
    {SOURCE_KEYS_JL},      // seat 3: J L, I
    {SOURCE_KEYS_KEYPAD},  // seat 4: keypad 4 6, keypad 8
};

} // namespace split_screen_menu

namespace {

using split_screen_menu::SLOT_COUNT;
using split_screen_menu::SOURCE_EMPTY;
using split_screen_menu::SOURCE_KEYBOARD;
using split_screen_menu::KEYBOARD_SEATS;
using split_screen_menu::KEYBOARD_SEAT_COUNT;

// The catalogue maps are cursor values 0 to this value; the value one above it is the custom
// stage, reachable only while one is loaded.
constexpr int LAST_CATALOGUE_MAP = kCatalogueStages - 1; // 24
constexpr int NAME_BUFFER = 48;
constexpr int LEGEND_BUFFER = 80;

// The split-screen captions read like every other caption of the game.
void draw_text(const char* text, float x, float y, float scale, int r, int g, int b, int a) {
    draw_hud_text(text, x, y, scale, r, g, b, a);
}

// Back from the map screen to the join screen, which is drawn over the menu
// field; the slots stay taken.
void back_to_join(brelion* game) {
    // Only the status and stage change here, so every slot, computer players included, is still
    // held when the join screen returns.
    game->request_status(STATUS_SPLIT_JOIN);
    game->actual_stage = STAGE_MENU;
}

} // namespace

namespace split_screen_menu {

void menu::reset() {
    // Any source, including remote and computer codes, is dropped, so the next join screen starts
    // empty.
    for (int& s : slot_source_) s = SOURCE_EMPTY;
}

int menu::slot_input_source(int slot) const {
    if (slot < 0 || slot >= SLOT_COUNT) return SOURCE_EMPTY;
    return slot_source_[slot];
}

// Computer players and remote seats count as occupied, so a single local player with one computer
// already meets the two-player minimum of try_start_match.
int menu::occupied_slots() const {
    int n = 0;
    for (int s : slot_source_)
        if (s != SOURCE_EMPTY) ++n;
    return n;
}

bool menu::add_computer(int source) {
    // Only the two computer codes pass; any other source returns false without touching the slots.
    if (computer_level_of(source) < 0) return false;
    int free_slot = slot_of_source(SOURCE_EMPTY);
    if (free_slot < 0) return false;
    slot_source_[free_slot] = source;
    return true;
}

bool menu::remove_computer() {
    // Scanning from the highest slot down removes the most recently placed computer when they were
    // added into the lowest free slots, for example computers in slots 1 and 3 lose slot 3 first.
    for (int i = SLOT_COUNT - 1; i >= 0; --i) {
        if (computer_level_of(slot_source_[i]) >= 0) {
            slot_source_[i] = SOURCE_EMPTY;
            return true;
        }
    }
    return false;
}

int menu::slot_of_source(int source) const {
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (slot_source_[i] == source) return i;
    return -1;
}

// An input that holds a slot leaves it; any other takes the first empty one.
void menu::toggle_join(int source) {
    // A second press of the same join key or button leaves the slot, so joining and leaving share
    // one key; when every slot is taken a new input is ignored.
    int held = slot_of_source(source);
    if (held >= 0) {
        slot_source_[held] = SOURCE_EMPTY;
        return;
    }
    int free_slot = slot_of_source(SOURCE_EMPTY);
    if (free_slot >= 0) slot_source_[free_slot] = source;
}

// S belongs to every keyboard player: it starts for whichever keyboard seat
// holds a slot, and for none when no keyboard seat has joined.
int menu::joined_keyboard_source() const {
    // The first keyboard seat in slot order is returned. With none joined, the arrow seat's code
    // comes back, and since no slot holds it, try_start_match returns without starting.
    for (int s : slot_source_)
        if (keyboard_seat_of(s) >= 0) return s;
    return SOURCE_KEYBOARD;
}

void menu::try_start_match(brelion* game, int source) {
    // Only an input that holds a slot may start, and only with at least two slots taken.
    if (slot_of_source(source) < 0 || occupied_slots() < 2) return;
    game->refresh_custom_stage();
    game->request_status(STATUS_SPLIT_MAP);
    game->actual_stage = STAGE_BROWSER;
    // The miniatures must exist before the camera is placed, because it is aimed from the first
    // one's eye at its target; a null first miniature leaves the camera where it was.
    game->create_miniatures();
    miniature* first = game->miniatures[0];
    assert(game->scene_camera);
    if (first)
        game->scene_camera->update_pos(first->view_eye[0], first->view_eye[1], first->view_eye[2],
                                       (float)first->view_target[0], (float)first->view_target[1],
                                       (float)first->view_target[2]);
    // The map screen always opens on RANDOM, whatever map was chosen last time.
    game->map_cursor = MAP_RANDOM;
}

void menu::leave_to_main_menu(brelion* game) {
    reset();
    game->actual_stage = STAGE_MENU;
    game->request_status(STATUS_MENU);
}

int remote_machine_of(int source) {
    // Remote codes run downwards from -10: remote_source(2) is -12, and -10 - (-12) gives machine
    // 2. A controller index such as 0 gives -10, which fails the range check and yields -1.
    int machine = SOURCE_REMOTE_FIRST - source;
    return machine >= 0 && machine < net_packet::MAX_MACHINES ? machine : -1;
}

void menu::set_slot_source(int slot, int source) {
    // The slot index is range-checked but the source is stored as given.
    if (slot >= 0 && slot < SLOT_COUNT) slot_source_[slot] = source;
}

int computer_level_of(int source) {
    if (source == SOURCE_COMPUTER_EASY) return computer_player::LEVEL_EASY;
    if (source == SOURCE_COMPUTER_HARD) return computer_player::LEVEL_HARD;
    return -1;
}

int keyboard_seat_of(int source) {
    for (int k = 0; k < KEYBOARD_SEAT_COUNT; ++k)
        if (KEYBOARD_SEATS[k].source == source) return k;
    return -1;
}

int keyboard_seats_among(const int sources[SLOT_COUNT]) {
    int n = 0;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (keyboard_seat_of(sources[i]) >= 0) ++n;
    return n;
}

// The branches are tried in order: empty, computer, remote, keyboard seat, and anything left over
// is shown as a controller numbered from 1. The text is cut to size by snprintf.
void menu::slot_caption(int slot, char* out, int size, const key_bindings& keys) const {
    if (!out || size <= 0) return;
    int source = slot_input_source(slot);
    int seat = keyboard_seat_of(source);
    if (source == SOURCE_EMPTY) {
        std::snprintf(out, size, "SLOT %d: EMPTY", slot + 1);
    } else if (computer_level_of(source) >= 0) {
        std::snprintf(out, size, "SLOT %d: COMPUTER (%s)", slot + 1,
                      computer_level_of(source) == computer_player::LEVEL_HARD ? "HARD" : "EASY");
    } else if (remote_machine_of(source) >= 0) {
        std::snprintf(out, size, "SLOT %d: ONLINE - MACHINE %d", slot + 1, remote_machine_of(source) + 1);
    } else if (seat >= 0) {
        // the arrow seat alone keeps the one player's turn keys and Q E as well
        bool alone = source == SOURCE_KEYS_ARROWS && keyboard_seats_among(slot_source_) == 1;
        std::snprintf(out, size, "SLOT %d: KEYBOARD - %s", slot + 1,
                      (alone ? keys.lone_seat_keys() : keys.seat_turn_keys(seat)).c_str());
    } else {
        std::snprintf(out, size, "SLOT %d: CONTROLLER %d", slot + 1, source + 1);
    }
}

int map_cursor_back(int cursor, bool custom) {
    // Without a custom stage, stepping back from RANDOM (-1) gives 24 and from 0 gives RANDOM.
    // With one loaded, RANDOM steps back to 25.
    int last = custom ? LAST_CATALOGUE_MAP + 1 : LAST_CATALOGUE_MAP;
    return cursor == MAP_RANDOM ? last : cursor - 1;
}

int map_cursor_forward(int cursor, bool custom) {
    int last = custom ? LAST_CATALOGUE_MAP + 1 : LAST_CATALOGUE_MAP;
    // Forward from 24 gives RANDOM without a custom stage and 25 with one; 25 then wraps to
    // RANDOM.
    return cursor < last ? cursor + 1 : MAP_RANDOM;
}

const char* map_name(const custom_stage_slot& custom, int cursor) {
    if (cursor == MAP_RANDOM) return "RANDOM";
    if (cursor >= 0 && cursor <= LAST_CATALOGUE_MAP) return catalogue_stage_name(custom, cursor);
    if (cursor == kCustomStageIndex && custom.present) return catalogue_stage_name(custom, cursor);
    // A custom index with no stage loaded, or any value outside these ranges, gets the
    // absent-stage name rather than a catalogue lookup.
    return ABSENT_CUSTOM_STAGE_NAME;
}

void menu::apply(brelion* game, split_screen_match::match& match, const game_command& c) {
    if (!game) return;
    // Controller commands with a negative pad index are dropped, since the pad index is used
    // directly as the slot source.
    if (c.device == DEVICE_KEYBOARD) press_key(game, match, c.key);
    else if (c.device == DEVICE_CONTROLLER && c.pad >= 0) press_pad(game, match, c);
}

void menu::press_key(brelion* game, split_screen_match::match& match, int key) {
    bool confirm = key == SDLK_RETURN || key == SDLK_SPACE || key == SDLK_z;
    if (game->status == STATUS_SPLIT_JOIN) {
        // A seat's join key is checked before every other join-screen key, so a join key rebound
        // to S, C, V, X or Escape joins or leaves instead of doing that key's job.
        int seat = game->keys.seat_joined_by(key);
        if (seat >= 0) toggle_join(KEYBOARD_SEATS[seat].source);
        else if (key == SDLK_s) try_start_match(game, joined_keyboard_source());
        else if (key == KEY_ADD_EASY) add_computer(SOURCE_COMPUTER_EASY);
        else if (key == KEY_ADD_HARD) add_computer(SOURCE_COMPUTER_HARD);
        else if (key == KEY_REMOVE_COMPUTER) remove_computer();
        else if (key == SDLK_ESCAPE) leave_to_main_menu(game);
    } else if (game->status == STATUS_SPLIT_MAP) {
        // On the map screen the arrow keys and A D browse whichever seats are joined, and Return,
        // Space or Z confirm.
        if (key == SDLK_LEFT || key == SDLK_a)
            game->map_cursor = map_cursor_back(game->map_cursor, game->custom_stage.present);
        else if (key == SDLK_RIGHT || key == SDLK_d)
            game->map_cursor = map_cursor_forward(game->map_cursor, game->custom_stage.present);
        else if (confirm) match.start_match(game, slot_source_, game->map_cursor);
        else if (key == SDLK_ESCAPE) back_to_join(game);
    }
}

// A joins or leaves, START starts, B goes back, the d-pad adds (up easy, down hard) and removes
// (left) computer players; on the map the shoulders and the d-pad browse.
void menu::press_pad(brelion* game, split_screen_match::match& match, const game_command& c) {
    if (game->status == STATUS_SPLIT_JOIN) {
        // The controller's own index is its slot source, so controller 0 joins as source 0.
        if (c.kind == CMD_CONFIRM) toggle_join(c.pad);
        else if (c.kind == CMD_BACK) try_start_match(game, c.pad);
        else if (c.kind == CMD_VIEW) leave_to_main_menu(game);
        else if (c.kind == CMD_UP) add_computer(SOURCE_COMPUTER_EASY);
        else if (c.kind == CMD_DOWN) add_computer(SOURCE_COMPUTER_HARD);
        else if (c.kind == CMD_LEFT) remove_computer();
    } else if (game->status == STATUS_SPLIT_MAP) {
        if (c.kind == CMD_CONFIRM) match.start_match(game, slot_source_, game->map_cursor);
        else if (c.kind == CMD_VIEW) back_to_join(game);
        else if (c.kind == CMD_LEFT)
            game->map_cursor = map_cursor_back(game->map_cursor, game->custom_stage.present);
        else if (c.kind == CMD_RIGHT)
            game->map_cursor = map_cursor_forward(game->map_cursor, game->custom_stage.present);
    }
}

void update_map_select(brelion* game) {
    if (!game) return;
    // The map screen runs at its own tick interval, set on every tick.
    game->tick_interval = 30;
    int last = game->custom_stage.present ? kCustomStageIndex : LAST_CATALOGUE_MAP;
    // The loop bound is inclusive, so the custom stage's miniature turns only while one is loaded;
    // null entries are skipped. Angles stay within 0 to 359, for example 359 becomes 0.
    for (int i = 0; i <= last; ++i) {
        miniature* m = game->miniatures[i];
        if (m) m->angle = (m->angle + 1) % 360;
    }
    // Called after the angles change, every tick.
    game->on_miniature_change();
}

void menu::print_join_screen(bool guest, const key_bindings& keys, const char* begins) const {
    begin_2d();
    // the menu battle runs behind the join screen: every line stands on a dark backdrop
    backed_text screen;
    screen.add("SPLIT SCREEN", 160, 250, 2.0f, 255, 255, 255, 255);
    screen.add("UP TO 4 PLAYERS - JOIN WITH KEYBOARD OR A CONTROLLER", 25, 222, 1.0f, 200, 200, 200, 220);
    screen.next_panel();
    char line[NAME_BUFFER];
    for (int i = 0; i < SLOT_COUNT; ++i) {
        // The four slot lines stand 30 units apart, at y 185, 155, 125 and 95.
        float y = 185.0f - 30.0f * i;
        slot_caption(i, line, sizeof line, keys);
        if (slot_source_[i] == SOURCE_EMPTY) screen.add(line, 90, y, 1.5f, 140, 140, 140, 200);
        else screen.add(line, 90, y, 1.5f, SLOT_COLORS[i][0], SLOT_COLORS[i][1], SLOT_COLORS[i][2], 255);
    }
    screen.next_panel();
    // Each keyboard seat's join key, two seats to a line.
    char legend[LEGEND_BUFFER];
    // Each line names seats k and k + 1, so the loop needs an even seat count; with four seats it
    // draws two lines, at y 76 and 64.
    for (int k = 0; k < KEYBOARD_SEAT_COUNT; k += 2) {
        std::snprintf(legend, sizeof legend, "[%s] JOIN/LEAVE %s   [%s] JOIN/LEAVE %s",
                      key_name(keys.key(seat_binding(k, KEY_JOIN))), keys.seat_turn_keys(k).c_str(),
                      key_name(keys.key(seat_binding(k + 1, KEY_JOIN))), keys.seat_turn_keys(k + 1).c_str());
        // long key names write the line smaller rather than off the screen
        const float room = 415.0f / (5.5f * (float)std::strlen(legend));
        screen.add(legend, 60, 76.0f - 6.0f * k, room < 1.2f ? room : 1.2f, 255, 255, 0, 220);
    }
    // computer players are the host's to add: a guest's keys for them do nothing
    if (!guest) screen.add("[C] ADD EASY   [V] ADD HARD   [X] REMOVE COMPUTER", 60, 52, 1.2f, 255, 255, 0, 220);
    if (guest) screen.add("[A] JOIN/LEAVE   [B] BACK   (CONTROLLER)", 60, 38, 1.2f, 255, 255, 0, 220);
    else screen.add("[A] JOIN/LEAVE [B] BACK [UP:DOWN] ADD [LEFT] REMOVE (PAD)", 48, 38, 1.2f, 255, 255, 0, 220);
    // A guest never sees the start key; it sees the caller's text, or the default line when none
    // is given.
    if (guest) screen.add(begins ? begins : "THE HOST BEGINS THE MATCH", 135, 22, 1.3f, 0, 255, 0, 240);
    else if (occupied_slots() >= 2) screen.add("[S] OR [START] BEGIN", 150, 22, 1.3f, 0, 255, 0, 240);
    else screen.add("NEED AT LEAST 2 PLAYERS TO BEGIN", 110, 22, 1.2f, 255, 120, 120, 220);
    screen.draw();
    end_2d();
}

void print_map_select(const custom_stage_slot& custom, int cursor) {
    begin_2d();
    draw_text("SPLIT SCREEN - CHOOSE A MAP", 110, 255, 1.6f, 0, 255, 255, 255);
    draw_text("MAP:", 150, 225, 1.4f, 255, 255, 255, 220);
    // The name comes from map_name, so an out-of-range cursor shows the absent-stage name rather
    // than failing.
    draw_text(map_name(custom, cursor), 230, 225, 1.4f, 255, 255, 0, 255);
    draw_text("[LEFT:RIGHT] BROWSE MAPS", 120, 45, 1.4f, 255, 255, 0, 255);
    draw_text("[ENTER] CONFIRM   [ESC] BACK", 110, 22, 1.4f, 200, 200, 200, 220);
    end_2d();
}

} // namespace split_screen_menu
