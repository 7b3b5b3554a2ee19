// Split-screen joining, map choice and the match: spawns, crashes, winner, draw, retry and leaving.
#include <gtest/gtest.h>

#include "main.h"
#include "input_workdir.h"

#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "brelion.h"
#include "game_data.h"
#include "input_virtual_pad.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "ship.h"
#include "sound_mixer.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"
#include "stage_interface.h"
#include "terrain.h"

namespace {

using split_screen_menu::SOURCE_EMPTY;
using split_screen_menu::SOURCE_KEYBOARD;
using split_screen_menu::SOURCE_KEYS_AD;
using split_screen_menu::SOURCE_KEYS_ARROWS;
using split_screen_menu::SOURCE_KEYS_JL;
using split_screen_menu::SOURCE_KEYS_KEYPAD;

// An input in a joining sequence: a key code, or PAD(n) for button A of the
// controller in slot n (negative, so it never meets a key code).
constexpr int PAD(int n) { return -1 - n; }

// Fixture that feeds key and controller presses straight into the game's handlers, using the base
// fixture's game and modes. Tests walk the join screen, the map screen and the match the way
// players would, then read back the menu's slots and the match's state.
class input_split_screen : public split_game_test {
protected:
    void key(SDL_Keycode k) { handle_key_down(game, modes, k); }
    void pad_press(SDL_JoystickID id, int b) { handle_controller_button_down(game, modes, button(id, b)); }
    // Returns the slot's source: a controller index from 0 up, one of the SOURCE_ constants, or
    // SOURCE_EMPTY for a slot outside 0..3.
    int source(int slot) const { return modes.menu.slot_input_source(slot); }
    // A turn pressed waits for the next tick's set: the slot's latest waiting turn, -1 for none.
    int waiting_turn(int slot) const {
        // The queue holds turns pressed since the last tick. The newest sits at index waiting - 1.
        // With one press waiting that is turn_at(slot, 0); with none it is index -1, which reads
        // as -1.
        const turn_queue& q = modes.match.waiting_turns();
        return q.turn_at(slot, q.waiting(slot) - 1);
    }

    // Attaches virtual controllers until controller n exists. For example, n = 1 with none
    // connected attaches two. Returns the instance ID that button events carry.
    SDL_JoystickID pad_id(int n) {
        while (modes.pads.num_connected() <= n) attach();
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(modes.pads.get_controller(n)));
    }
    // Keys and controllers pressed in this order on the screen of the moment.
    void press_all(const std::vector<int>& inputs) {
        // Negative entries are PAD values, and -1 - input undoes PAD. For example, PAD(1) = -2
        // becomes controller 1.
        for (int input : inputs) {
            if (input < 0) pad_press(pad_id(-1 - input), SDL_CONTROLLER_BUTTON_A);
            else key(input);
        }
    }

    // The keyboard and `pads` controllers joined, then a match on `map`, its count run out
    // unless `counted` is false.
    void match_with(int pads, int map, bool counted = true) {
        // Return on an empty join screen seats the keyboard in slot 0. So controller i lands in
        // slot i + 1, and a match has pads + 1 players.
        key(SDLK_RETURN);
        for (int i = 0; i < pads; ++i) {
            // Reuses controllers already attached, so calling this again adds no extra ones.
            if (modes.pads.num_connected() <= i) attach();
            SDL_GameController* c = modes.pads.get_controller(i);
            pad_press(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)), SDL_CONTROLLER_BUTTON_A);
        }
        // Skips the map screen and the S key, and starts the match on the given map directly.
        modes.match.start_match(game, modes.menu.sources(), map);
        if (counted) count_out();
    }

    // Lays a foreign trail on the cell a slot's light-cycle stands on.
    void take_cell_under(int slot) {
        // Precondition: the cycle stands on a cell of its own face, because the found index is
        // used without a check. The next tick then counts the cell as a crash for this slot.
        player* p = modes.match.player_at_slot(slot);
        plane* f = game->stage_terrain->planes[p->face];
        piece* cell = f->pieces[f->find_piece_index(p->x, p->y, p->z)];
        cell->taken = true;
        cell->state = 1;
    }
};

// Return seats the keyboard in slot 0 and the controller takes slot 1. When the keyboard leaves,
// the controller stays in slot 1, because slots never shift down. Z then rejoins at the lowest
// free slot, which is 0 again.
TEST_F(input_split_screen, keyboard_joins_and_leaves_and_the_lowest_slot_is_taken) {
    SDL_JoystickID pad = attach();
    key(SDLK_RETURN);
    EXPECT_EQ(source(0), SOURCE_KEYBOARD);
    pad_press(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(source(1), 0);
    key(SDLK_SPACE); // leaves again
    EXPECT_EQ(source(0), SOURCE_EMPTY);
    EXPECT_EQ(source(1), 0);
    key(SDLK_z);
    EXPECT_EQ(source(0), SOURCE_KEYBOARD);

    // Out-of-range slot numbers read as empty instead of indexing past the four slots.
    for (int slot : {-1, 4, 100}) EXPECT_EQ(source(slot), SOURCE_EMPTY);
    static_assert(split_screen_menu::SLOT_COUNT == 4, "four seats share the screen");
}

TEST_F(input_split_screen, a_fifth_input_cannot_join) {
    // Each controller's A press seats it in order, so controller index equals slot. Return then
    // finds no free slot.
    SDL_JoystickID pads[4];
    for (SDL_JoystickID& id : pads) {
        id = attach();
        pad_press(id, SDL_CONTROLLER_BUTTON_A);
    }
    key(SDLK_RETURN);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(source(slot), slot);

    // one leaves, and the keyboard gets its slot
    pad_press(pads[2], SDL_CONTROLLER_BUTTON_A);
    // Pressing A again on a seated controller frees its slot, here slot 2, and the keyboard fills
    // that gap rather than a new slot at the end.
    key(SDLK_RETURN);
    EXPECT_EQ(source(2), SOURCE_KEYBOARD);

    // a controller missing from the slot list is ignored
    pad_press(12345, SDL_CONTROLLER_BUTTON_A);
    // An ID that belongs to no seated controller changes nothing.
    EXPECT_EQ(source(2), SOURCE_KEYBOARD);
}

TEST_F(input_split_screen, starting_needs_two_joined_slots_and_a_joined_starter) {
    SDL_JoystickID a = attach();
    SDL_JoystickID b = attach();
    // With only the keyboard seated, S cannot start, because fewer than two slots are joined.
    key(SDLK_RETURN);
    key(SDLK_s);
    EXPECT_EQ(game->status, STATUS_SPLIT_JOIN);

    key(SDLK_RETURN); // the keyboard leaves; two controllers join
    pad_press(a, SDL_CONTROLLER_BUTTON_A);
    pad_press(b, SDL_CONTROLLER_BUTTON_A);
    // Two controllers are joined, but the keyboard holds no slot, so its S is refused. The
    // controller's START from a joined slot then opens the map screen.
    key(SDLK_s);
    EXPECT_EQ(game->status, STATUS_SPLIT_JOIN);

    pad_press(b, SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(game->status, STATUS_SPLIT_MAP);
    EXPECT_EQ(game->actual_stage, STAGE_BROWSER);
    // The map screen opens with the cursor on random and the miniatures prepared.
    EXPECT_EQ(game->map_cursor, split_screen_menu::MAP_RANDOM);
    EXPECT_NE(game->miniatures[0], nullptr);
}

TEST_F(input_split_screen, back_and_escape_between_the_screens) {
    SDL_JoystickID pad = attach();
    key(SDLK_RETURN);
    pad_press(pad, SDL_CONTROLLER_BUTTON_A);
    key(SDLK_s);
    ASSERT_EQ(game->status, STATUS_SPLIT_MAP);

    // back to the join screen over the menu field; the slots stay
    key(SDLK_ESCAPE);
    EXPECT_EQ(game->status, STATUS_SPLIT_JOIN);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
    EXPECT_EQ(source(0), SOURCE_KEYBOARD);
    EXPECT_EQ(source(1), 0);

    // START opens the map screen again and B comes back from it, leaving slot 1 seated.
    pad_press(pad, SDL_CONTROLLER_BUTTON_START);
    pad_press(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(game->status, STATUS_SPLIT_JOIN);
    EXPECT_EQ(source(1), 0);

    // leaving the join screen empties every slot
    pad_press(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(game->status, STATUS_MENU);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(source(slot), SOURCE_EMPTY);
}

// The cursor runs random, then maps 0..24, or 0..25 when a custom map slot counts, then back to
// random. Backward from random wraps to the last map.
TEST(input_split_cursor, runs_through_every_map_and_wraps) {
    for (bool custom : {false, true}) {
        int last = custom ? 25 : 24;
        int c = split_screen_menu::MAP_RANDOM;
        for (int expected = 0; expected <= last; ++expected) {
            c = split_screen_menu::map_cursor_forward(c, custom);
            EXPECT_EQ(c, expected) << "custom " << custom;
        }
        EXPECT_EQ(split_screen_menu::map_cursor_forward(c, custom), -1) << "custom " << custom;
        EXPECT_EQ(split_screen_menu::map_cursor_back(-1, custom), last) << "custom " << custom;
        EXPECT_EQ(split_screen_menu::map_cursor_back(0, custom), -1) << "custom " << custom;
    }
    // a stale cursor beyond the end still comes back to random
    EXPECT_EQ(split_screen_menu::map_cursor_forward(25, false), -1);
}

// Names: -1 is RANDOM, catalogue maps by name, and GRID for 25 when no custom map is present and
// for any other index outside the range. A present custom map is named at 25 only.
TEST(input_split_cursor, names_of_the_maps) {
    custom_stage_slot custom = {};
    EXPECT_STREQ(split_screen_menu::map_name(custom, -1), "RANDOM");
    EXPECT_STREQ(split_screen_menu::map_name(custom, 0), "cube");
    EXPECT_STREQ(split_screen_menu::map_name(custom, 24), "helix");
    EXPECT_STREQ(split_screen_menu::map_name(custom, 25), "GRID");
    EXPECT_STREQ(split_screen_menu::map_name(custom, -7), "GRID");
    custom.present = true;
    std::strcpy(custom.name, "my ring");
    EXPECT_STREQ(split_screen_menu::map_name(custom, 25), "my ring");
    EXPECT_STREQ(split_screen_menu::map_name(custom, 26), "GRID");
}

TEST_F(input_split_screen, map_keys_step_the_cursor_and_confirm_starts) {
    SDL_JoystickID pad = attach();
    key(SDLK_RETURN);
    pad_press(pad, SDL_CONTROLLER_BUTTON_A);
    key(SDLK_s);
    // Left from random wraps to 24 because no custom map is loaded. D then steps forward back to
    // random.
    key(SDLK_LEFT);
    EXPECT_EQ(game->map_cursor, 24);
    key(SDLK_d);
    EXPECT_EQ(game->map_cursor, -1);
    // The right shoulder and the D-pad both step forward, from random to 0 to 1.
    pad_press(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    pad_press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(game->map_cursor, 1);
    pad_press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(game->map_cursor, 0);
    key(SDLK_RETURN);
    EXPECT_EQ(game->status, STATUS_SPLIT_MATCH);
    EXPECT_EQ(game->actual_stage, STAGE_SPLIT);
    // Map 0 is the six-faced cube.
    EXPECT_EQ(game->stage_terrain->count, 6); // "cube"
}

// The keyboard plus three controllers fill all four slots. Every catalogue map is started in turn
// on the same match.
TEST_F(input_split_screen, four_slots_spawn_apart_on_every_map) {
    match_with(3, 0);
    for (int map = 0; map < kCatalogueStages; ++map) {
        modes.match.start_match(game, modes.menu.sources(), map);
        terrain* field = game->stage_terrain;
        ASSERT_NE(field, nullptr);
        std::set<std::tuple<float, float, float>> cells;
        for (int slot = 0; slot < 4; ++slot) {
            player* p = modes.match.player_at_slot(slot);
            ASSERT_NE(p, nullptr) << "map " << map << " slot " << slot;
            EXPECT_EQ(p->ship_id, slot + 1);
            // Slots spread over consecutive faces from start_face, wrapping. For example, with 6
            // faces and start_face 5, slot 3 goes to face (5 + 3) % 6 = 2.
            EXPECT_EQ(p->face, (field->start_face + slot) % field->count) << "map " << map;
            const plane* f = field->planes[p->face];
            EXPECT_EQ(p->orientation, f->orientation);
            EXPECT_TRUE(heading_allowed(f->orientation, p->heading)) << "map " << map << " slot " << slot;
            EXPECT_GE(f->find_piece_index(p->x, p->y, p->z), 0) << "map " << map << " slot " << slot;
            // The set keeps distinct positions, so a size of 4 means no two cycles share a start
            // cell.
            cells.insert(std::make_tuple(p->x, p->y, p->z));
            EXPECT_EQ(modes.match.colision_for_slot(slot), 0);
        }
        EXPECT_EQ(cells.size(), 4u) << "map " << map;
        count_out();
        // Three race ticks after the count must bring no crash and keep the match running on any
        // map.
        for (int t = 0; t < 3; ++t) modes.match.tick(game);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(modes.match.colision_for_slot(slot), 0) << "map " << map << " slot " << slot;
        EXPECT_EQ(game->status, STATUS_SPLIT_MATCH) << "map " << map;
    }
}

// Trail cells on the whole field.
int trail_cells(const terrain* field) {
    // Counts the taken cells over every face, skipping null planes and pieces.
    int n = 0;
    for (int f = 0; f < field->count; ++f)
        for (int k = 0; field->planes[f] && k < field->planes[f]->cell_count(); ++k)
            if (field->planes[f]->pieces[k] && field->planes[f]->pieces[k]->taken) ++n;
    return n;
}

// Checks both the first match and the retry started with Return after a crash.
TEST_F(input_split_screen, the_count_holds_everyone_still_then_the_race_starts_and_again_after_a_retry) {
    game->user_difficulty = 1; // the count keeps its pace on hard too
    match_with(1, 0, false);
    SDL_JoystickID pad = pad_id(0);
    for (int match = 0; match < 2; ++match) {
        SCOPED_TRACE(match == 0 ? "first match" : "raced again");
        player* p[2] = {modes.match.player_at_slot(0), modes.match.player_at_slot(1)};
        ASSERT_TRUE(p[0] && p[1]);
        struct spot { float x, y, z; int heading; };
        spot start[2];
        for (int i = 0; i < 2; ++i) start[i] = {p[i]->x, p[i]->y, p[i]->z, p[i]->heading};
        // Each match starts with the full count. Every tick takes one off, and the cycles neither
        // move nor turn meanwhile.
        EXPECT_EQ(modes.match.count_ticks_left(), split_screen_match::COUNT_TICKS);
        int shown[4] = {};
        for (int t = 0; t < split_screen_match::COUNT_TICKS; ++t) {
            // Tallies which digit the count shows before each tick. Each of 3, 2 and 1 must show
            // for a third of COUNT_TICKS.
            ++shown[countdown_number(modes.match.count_ticks_left(), split_screen_match::COUNT_TICKS)];
            // the players' turn keys are not taken yet
            key(SDLK_LEFT);
            pad_press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            modes.match.tick(game);
            ASSERT_EQ(modes.match.count_ticks_left(), split_screen_match::COUNT_TICKS - 1 - t);
            if (modes.match.count_ticks_left() > 0) {
                // While count ticks remain, the tick interval is the count's own. After the last
                // one it is 55 ms, and the race pace holds on hard difficulty too.
                EXPECT_FLOAT_EQ(game->tick_interval, split_screen_match::COUNT_TICK_MS);
            }
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(p[i]->x == start[i].x && p[i]->y == start[i].y && p[i]->z == start[i].z)
                    << "slot " << i << " moved in count tick " << t;
                EXPECT_EQ(p[i]->heading, start[i].heading) << "slot " << i << " turned in count tick " << t;
            }
        }
        EXPECT_EQ(trail_cells(game->stage_terrain), 0);
        EXPECT_EQ(game->status, STATUS_SPLIT_MATCH);
        const int third = split_screen_match::COUNT_TICKS / 3;
        EXPECT_EQ(shown[3], third);
        EXPECT_EQ(shown[2], third);
        EXPECT_EQ(shown[1], third);
        EXPECT_FLOAT_EQ(game->tick_interval, 55.0f);

        // the race: everyone moves off the start cell, and the keys steer
        modes.match.tick(game);
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(p[i]->x == start[i].x && p[i]->y == start[i].y && p[i]->z == start[i].z) << "slot " << i;
        EXPECT_EQ(trail_cells(game->stage_terrain), 2);
        int left = turned_heading(p[0]->orientation, p[0]->heading, TURN_LEFT);
        key(SDLK_LEFT);
        EXPECT_EQ(waiting_turn(0), TURN_LEFT);
        modes.match.tick(game); // the turn is made at the top of the next tick
        EXPECT_EQ(p[0]->heading, left);

        // Slot 1 crashes, so slot 0 wins, and Return on the result screen starts the next loop's
        // match with a fresh count.
        take_cell_under(1);
        modes.match.tick(game);
        ASSERT_EQ(game->status, STATUS_SPLIT_OVER);
        key(SDLK_RETURN);
        ASSERT_EQ(game->status, STATUS_SPLIT_MATCH);
    }
    // Escape leaves during the count as at any time of the match
    key(SDLK_ESCAPE);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

// Pins start_cell's positions. On a 20-cell side, u steps 5, 8, 11, 14 by slot, starting a quarter
// in, while v alternates 5 and 10. Sides of 1 and 0 give (0, 0), and a side of 3 with slot 1 gives
// (0, 2).
TEST(input_split_cells, start_cells_keep_a_quarter_from_the_rim) {
    struct row { int size, slot, u, v; };
    const row rows[] = {
        {20, 0, 5, 5}, {20, 1, 8, 10}, {20, 2, 11, 5}, {20, 3, 14, 10},
        {1, 3, 0, 0},  {0, 2, 0, 0},   {3, 1, 0, 2},
    };
    for (const row& r : rows) {
        int u = -1, v = -1;
        split_screen_match::start_cell(r.size, r.slot, u, v);
        EXPECT_EQ(u, r.u) << "size " << r.size << " slot " << r.slot;
        EXPECT_EQ(v, r.v) << "size " << r.size << " slot " << r.slot;
    }
}

// Three players. Slot 1 is put on slot 0's cell and face. On the tick only the higher slot, 1,
// crashes and explodes, while slot 0 keeps the cell.
TEST_F(input_split_screen, shared_cell_goes_to_the_lower_slot) {
    match_with(2, 0);
    player* p0 = modes.match.player_at_slot(0);
    player* p1 = modes.match.player_at_slot(1);
    p1->x = p0->x;
    p1->y = p0->y;
    p1->z = p0->z;
    p1->face = p0->face;
    modes.match.tick(game);
    EXPECT_EQ(modes.match.colision_for_slot(0), 0);
    EXPECT_EQ(modes.match.colision_for_slot(1), 1);
    EXPECT_EQ(modes.match.colision_for_slot(2), 0);
    EXPECT_EQ(p1->state, SHIP_EXPLODING);
    // Slot 2 still races, so the match goes on until slot 2 crashes too. Slot 0 then wins and
    // sound effect request 6 is raised.
    EXPECT_EQ(game->status, STATUS_SPLIT_MATCH); // slot 2 still races
    take_cell_under(2);
    modes.match.tick(game);
    EXPECT_EQ(game->status, STATUS_SPLIT_OVER);
    EXPECT_EQ(modes.match.winner_slot(), 0);
    EXPECT_TRUE(game->mixer->effect_requests[6]);
}

// Both players crash on the same tick. The match ends with winner -1, meaning no winner.
TEST_F(input_split_screen, crashing_together_is_a_draw) {
    match_with(1, 3);
    take_cell_under(0);
    take_cell_under(1);
    modes.match.tick(game);
    EXPECT_EQ(modes.match.colision_for_slot(0), 1);
    EXPECT_EQ(modes.match.colision_for_slot(1), 1);
    EXPECT_EQ(game->status, STATUS_SPLIT_OVER);
    EXPECT_EQ(modes.match.winner_slot(), -1);
}

TEST_F(input_split_screen, colision_for_slot_values) {
    match_with(1, 0);
    take_cell_under(1);
    modes.match.tick(game);
    struct row { int slot, value; };
    // Values are 0 while racing and 1 after a crash. A slot with no player or outside 0..3 gives
    // -1.
    const row rows[] = {{0, 0}, {1, 1}, {2, -1}, {3, -1}, {5, -1}, {-1, -1}};
    for (const row& r : rows) EXPECT_EQ(modes.match.colision_for_slot(r.slot), r.value) << r.slot;
    EXPECT_EQ(modes.match.player_at_slot(2), nullptr);
    EXPECT_EQ(modes.match.player_at_slot(-3), nullptr);
}

// The fixed seed makes the random map reproducible for the failure message.
TEST_F(input_split_screen, retry_keeps_the_random_map_and_the_players) {
    unsigned seed = 4242;
    modes.match.random.seed(seed);
    match_with(1, split_screen_match::MAP_RANDOM);
    int faces = game->stage_terrain->count;
    float x0 = modes.match.player_at_slot(1)->x;
    take_cell_under(0);
    modes.match.tick(game);
    ASSERT_EQ(game->status, STATUS_SPLIT_OVER);
    EXPECT_EQ(modes.match.winner_slot(), 1);

    // Emptying the menu's slots and advancing the generator 20 draws must not change the retry. It
    // must bring back the same face count and slot 1's start x, so the retry neither draws a new
    // map nor reads the menu again.
    modes.menu.reset(); // the match keeps its own copy of the slots
    for (int i = 0; i < 20; ++i) modes.match.random.next();
    key(SDLK_RETURN);
    EXPECT_EQ(game->status, STATUS_SPLIT_MATCH) << "seed " << seed;
    EXPECT_EQ(game->actual_stage, STAGE_SPLIT);
    EXPECT_EQ(game->stage_terrain->count, faces) << "seed " << seed;
    ASSERT_NE(modes.match.player_at_slot(1), nullptr);
    EXPECT_EQ(modes.match.player_at_slot(1)->x, x0) << "seed " << seed;
    EXPECT_EQ(modes.match.colision_for_slot(0), 0);
    EXPECT_EQ(modes.match.colision_for_slot(2), -1);
    EXPECT_EQ(modes.match.winner_slot(), -1);
}

// The keyboard is the lone keyboard seat here, so Q, arrows, A and D all steer slot 0.
TEST_F(input_split_screen, keyboard_steers_only_while_racing_and_escape_leaves) {
    match_with(1, 0);
    player* p = modes.match.player_at_slot(0);
    const int straight = p->heading;
    int left = turned_heading(p->orientation, p->heading, TURN_LEFT);
    // The press only queues the turn. The heading changes on the next tick.
    key(SDLK_q);
    EXPECT_EQ(p->heading, straight) << "a turn waits for the next tick";
    EXPECT_EQ(waiting_turn(0), TURN_LEFT);
    modes.match.tick(game);
    EXPECT_EQ(p->heading, left);
    int right = turned_heading(p->orientation, p->heading, TURN_RIGHT);
    key(SDLK_RIGHT);
    modes.match.tick(game);
    EXPECT_EQ(p->heading, right);

    take_cell_under(0);
    modes.match.tick(game);
    // After the crash, A queues nothing and the heading stays fixed.
    int heading = p->heading;
    key(SDLK_a);
    EXPECT_EQ(waiting_turn(0), -1) << "a crashed light-cycle takes no turn";
    modes.match.tick(game);
    EXPECT_EQ(p->heading, heading);

    // Escape leaves to the menu and clears the match's players.
    key(SDLK_ESCAPE);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
    EXPECT_TRUE(game->status == STATUS_MENU || game->status == STATUS_MENU_RETURN);
    EXPECT_EQ(modes.match.player_at_slot(0), nullptr);
}

TEST_F(input_split_screen, controllers_steer_their_own_slot) {
    // The keyboard takes slot 0, controller 0 slot 1, and controller 1 slot 2, so the second
    // controller steers slot 2 alone.
    match_with(2, 1);
    SDL_JoystickID second = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(modes.pads.get_controller(1)));
    player* p2 = modes.match.player_at_slot(2);
    player* p1 = modes.match.player_at_slot(1);
    int h1 = p1->heading;
    int left = turned_heading(p2->orientation, p2->heading, TURN_LEFT);
    pad_press(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(waiting_turn(2), TURN_LEFT);
    EXPECT_EQ(waiting_turn(1), -1);
    modes.match.tick(game);
    EXPECT_EQ(p2->heading, left);
    EXPECT_EQ(p1->heading, h1);
    // X does nothing during the race, while START leaves to the menu.
    pad_press(second, SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(game->status, STATUS_SPLIT_MATCH);
    pad_press(second, SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

TEST_F(input_split_screen, match_over_buttons_retry_or_leave) {
    // On the result screen the D-pad does nothing, A races again, and B leaves.
    match_with(1, 2);
    SDL_JoystickID pad = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(modes.pads.get_controller(0)));
    take_cell_under(1);
    modes.match.tick(game);
    ASSERT_EQ(game->status, STATUS_SPLIT_OVER);
    pad_press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(game->status, STATUS_SPLIT_OVER);
    pad_press(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game->status, STATUS_SPLIT_MATCH);
    // Racing again clears the crash. The count starts anew, so it must be run out before the next
    // crash can happen.
    EXPECT_EQ(modes.match.colision_for_slot(1), 0);
    count_out();
    take_cell_under(1);
    modes.match.tick(game);
    ASSERT_EQ(game->status, STATUS_SPLIT_OVER);
    pad_press(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

// Map 25 with no custom map loaded still starts, on some catalogue map.
TEST_F(input_split_screen, custom_map_plays_only_when_loaded) {
    match_with(1, 25);
    EXPECT_GT(game->stage_terrain->count, 0); // some catalogue map instead

    // one lone cube far from the catalogue's shapes
    custom_stage_slot& custom = game->custom_stage;
    // A one-cube custom map gives six faces, and both cycles spawn on it, which the checks confirm
    // by coordinates of at least 95.
    custom.present = true;
    std::strcpy(custom.name, "far cube");
    custom.count = 1;
    custom.cubes[0][0] = custom.cubes[0][1] = custom.cubes[0][2] = 10;
    modes.match.start_match(game, modes.menu.sources(), 25);
    EXPECT_EQ(game->stage_terrain->count, 6);
    for (int slot = 0; slot < 2; ++slot) {
        player* p = modes.match.player_at_slot(slot);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->x, 95.0f);
        EXPECT_GE(p->y, 95.0f);
    }
}

// Slot sources as a line for failure messages.
std::string sources_text(const split_screen_menu::menu& menu) {
    // Joins the four slot sources with spaces. An empty slot prints as -2, as the expected strings
    // below show.
    std::string t;
    for (int slot = 0; slot < 4; ++slot) t += std::to_string(menu.slot_input_source(slot)) + " ";
    return t;
}

// Each row starts from reset slots, presses its inputs in order, and expects the resulting source
// in each slot. A seat's own join key pressed again frees its slot, and the next joiner takes the
// lowest free one.
TEST_F(input_split_screen, keyboard_seats_and_controllers_fill_slots_in_joining_order) {
    const int E = SOURCE_EMPTY;
    struct row { std::vector<int> inputs; int sources[4]; };
    const row rows[] = {
        {{SDLK_w, PAD(0), SDLK_RETURN, SDLK_KP_8}, {SOURCE_KEYS_AD, 0, SOURCE_KEYS_ARROWS, SOURCE_KEYS_KEYPAD}},
        {{SDLK_i, SDLK_KP_8, PAD(0), PAD(1)}, {SOURCE_KEYS_JL, SOURCE_KEYS_KEYPAD, 0, 1}},
        // a fifth input finds no slot
        {{PAD(0), SDLK_RETURN, SDLK_i, SDLK_w, SDLK_KP_8}, {0, SOURCE_KEYS_ARROWS, SOURCE_KEYS_JL, SOURCE_KEYS_AD}},
        // a seat's own key again leaves; the next joiner takes the freed lowest slot
        {{SDLK_w, SDLK_i, SDLK_w, SDLK_KP_8}, {SOURCE_KEYS_KEYPAD, SOURCE_KEYS_JL, E, E}},
        {{SDLK_w, SDLK_i, SDLK_KP_8, SDLK_RETURN, SDLK_i, PAD(1)}, {SOURCE_KEYS_AD, 1, SOURCE_KEYS_KEYPAD, SOURCE_KEYS_ARROWS}},
        // Return, Space and Z are all the arrow seat's
        {{SDLK_RETURN, SDLK_w, SDLK_SPACE, SDLK_z}, {SOURCE_KEYS_ARROWS, SOURCE_KEYS_AD, E, E}},
    };
    int n = 0;
    for (const row& r : rows) {
        // Clears the slots between rows. Status is not reset, because no row leaves the join
        // screen.
        modes.menu.reset();
        press_all(r.inputs);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(source(slot), r.sources[slot]) << "row " << n << " slot " << slot << ": " << sources_text(modes.menu);
        EXPECT_EQ(game->status, STATUS_SPLIT_JOIN) << "row " << n;
        ++n;
    }
}

// Every key a seat uses, joining or steering, against what the two screens do with it.
TEST_F(input_split_screen, seat_keys_clash_with_no_screen_key) {
    // on the join screen only a seat's join key takes a slot, and only its own seat's
    for (SDL_Keycode k : {SDLK_LEFT, SDLK_RIGHT, SDLK_a, SDLK_d, SDLK_q, SDLK_e, SDLK_j, SDLK_l, SDLK_KP_4, SDLK_KP_6}) {
        // Steering keys on the join screen neither take a slot nor change screens.
        key(k);
        EXPECT_EQ(sources_text(modes.menu), "-2 -2 -2 -2 ") << "key " << SDL_GetKeyName(k);
        EXPECT_EQ(game->status, STATUS_SPLIT_JOIN) << "key " << SDL_GetKeyName(k);
    }
    // Each keyboard seat's bound join key seats that seat's source in slot 0, and pressing it
    // again frees the slot. Slot 0 is empty again before the next seat.
    for (int k = 0; k < split_screen_menu::KEYBOARD_SEAT_COUNT; ++k) {
        const int join = game->keys.key(seat_binding(k, KEY_JOIN));
        key(join);
        EXPECT_EQ(source(0), split_screen_menu::KEYBOARD_SEATS[k].source) << key_name(join);
        EXPECT_EQ(game->status, STATUS_SPLIT_JOIN) << key_name(join);
        key(join);
        EXPECT_EQ(source(0), SOURCE_EMPTY) << key_name(join);
    }

    // on the map screen the join keys other than Return do nothing at all
    press_all({SDLK_RETURN, SDLK_w});
    key(SDLK_s);
    ASSERT_EQ(game->status, STATUS_SPLIT_MAP);
    key(SDLK_RIGHT);
    for (SDL_Keycode k : {SDLK_w, SDLK_i, SDLK_KP_8, SDLK_j, SDLK_l, SDLK_KP_4, SDLK_KP_6}) {
        key(k);
        EXPECT_EQ(game->status, STATUS_SPLIT_MAP) << "key " << SDL_GetKeyName(k);
        EXPECT_EQ(game->map_cursor, 0) << "key " << SDL_GetKeyName(k);
        EXPECT_EQ(sources_text(modes.menu), std::to_string(SOURCE_KEYS_ARROWS) + " " + std::to_string(SOURCE_KEYS_AD) + " -2 -2 ")
            << "key " << SDL_GetKeyName(k);
    }
}

// S starts when a keyboard seat is joined and at least two slots are filled. A single seat, or
// controllers only, stay on the join screen.
TEST_F(input_split_screen, s_starts_for_any_joined_keyboard_seat) {
    struct row { std::vector<int> inputs; int status; };
    const row rows[] = {
        {{SDLK_w, SDLK_i}, STATUS_SPLIT_MAP},
        {{PAD(0), SDLK_KP_8}, STATUS_SPLIT_MAP},
        {{SDLK_w}, STATUS_SPLIT_JOIN},
        {{PAD(0), PAD(1)}, STATUS_SPLIT_JOIN}, // no keyboard seat holds a slot
    };
    int n = 0;
    for (const row& r : rows) {
        modes.menu.reset();
        // Resets the screen, because an earlier row has moved on to the map screen.
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_SPLIT_JOIN;
        press_all(r.inputs);
        key(SDLK_s);
        EXPECT_EQ(game->status, r.status) << "row " << n++;
    }
}

// Each row lists its joins, then keys with the slot expected to queue a turn. NONE means no slot
// queues one. A lone arrow seat steers with arrows, A D and Q E. Beside other keyboard seats it
// keeps only the arrows, and A D go to their own seat.
TEST_F(input_split_screen, each_keyboard_seat_steers_with_its_own_keys) {
    const int NONE = -1;
    struct turn_case { SDL_Keycode key; int slot; int turn; };
    struct row { std::vector<int> joins; std::vector<turn_case> turns; };
    const row rows[] = {
        // the arrow seat beside a controller: every old steering key
        {{SDLK_RETURN, PAD(0)},
         {{SDLK_a, 0, TURN_LEFT}, {SDLK_q, 0, TURN_LEFT}, {SDLK_LEFT, 0, TURN_LEFT}, {SDLK_d, 0, TURN_RIGHT},
          {SDLK_e, 0, TURN_RIGHT}, {SDLK_RIGHT, 0, TURN_RIGHT}, {SDLK_j, NONE, 0}, {SDLK_KP_4, NONE, 0}}},
        // beside another keyboard seat only the arrows
        {{PAD(0), SDLK_RETURN, SDLK_w},
         {{SDLK_LEFT, 1, TURN_LEFT}, {SDLK_RIGHT, 1, TURN_RIGHT}, {SDLK_a, 2, TURN_LEFT}, {SDLK_d, 2, TURN_RIGHT},
          {SDLK_q, NONE, 0}, {SDLK_e, NONE, 0}, {SDLK_l, NONE, 0}}},
        // a lone seat other than the arrows keeps to its own pair
        {{SDLK_i, PAD(0)}, {{SDLK_j, 0, TURN_LEFT}, {SDLK_l, 0, TURN_RIGHT}, {SDLK_LEFT, NONE, 0}, {SDLK_a, NONE, 0}}},
        {{SDLK_KP_8, SDLK_i, SDLK_w, SDLK_RETURN},
         {{SDLK_KP_4, 0, TURN_LEFT}, {SDLK_KP_6, 0, TURN_RIGHT}, {SDLK_j, 1, TURN_LEFT}, {SDLK_l, 1, TURN_RIGHT},
          {SDLK_a, 2, TURN_LEFT}, {SDLK_d, 2, TURN_RIGHT}, {SDLK_LEFT, 3, TURN_LEFT}, {SDLK_RIGHT, 3, TURN_RIGHT},
          {SDLK_q, NONE, 0}, {SDLK_e, NONE, 0}, {SDLK_4, NONE, 0}}},
    };
    int n = 0;
    for (const row& r : rows) {
        // Clears the previous row's match and slots and returns to the join screen before joining.
        modes.match.clear();
        modes.menu.reset();
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_SPLIT_JOIN;
        press_all(r.joins);
        modes.match.start_match(game, modes.menu.sources(), 0);
        ASSERT_EQ(game->status, STATUS_SPLIT_MATCH) << "row " << n;
        count_out();
        // each key's turn waits for the next tick in its own slot's queue, and nowhere else
        for (const turn_case& t : r.turns) {
            // Snapshots every slot's waiting count, so each key must grow exactly one queue, its
            // own slot's, by one, or none when the slot is NONE.
            int before[4];
            for (int slot = 0; slot < 4; ++slot) before[slot] = modes.match.waiting_turns().waiting(slot);
            key(t.key);
            for (int slot = 0; slot < 4; ++slot) {
                const bool turned = slot == t.slot;
                EXPECT_EQ(modes.match.waiting_turns().waiting(slot), before[slot] + (turned ? 1 : 0))
                    << "row " << n << " key " << SDL_GetKeyName(t.key) << " slot " << slot;
                if (turned) {
                    EXPECT_EQ(waiting_turn(slot), t.turn) << "row " << n << " key " << SDL_GetKeyName(t.key);
                }
            }
        }
        ++n;
    }
}

// Captions number slots and controllers from 1, so controller 1 shows as CONTROLLER 2. A lone
// arrow seat lists all its keys, A D Q E included. Beside other keyboard seats it lists only
// ARROWS.
TEST_F(input_split_screen, join_screen_names_each_seats_keys) {
    struct row { std::vector<int> inputs; const char* captions[4]; };
    const row rows[] = {
        {{SDLK_RETURN, PAD(0)},
         {"SLOT 1: KEYBOARD - ARROWS A D Q E", "SLOT 2: CONTROLLER 1", "SLOT 3: EMPTY", "SLOT 4: EMPTY"}},
        {{SDLK_RETURN, SDLK_w, SDLK_i, SDLK_KP_8},
         {"SLOT 1: KEYBOARD - ARROWS", "SLOT 2: KEYBOARD - A D", "SLOT 3: KEYBOARD - J L",
          "SLOT 4: KEYBOARD - KEYPAD 4 6"}},
        {{PAD(1), SDLK_w}, {"SLOT 1: CONTROLLER 2", "SLOT 2: KEYBOARD - A D", "SLOT 3: EMPTY", "SLOT 4: EMPTY"}},
    };
    int n = 0;
    for (const row& r : rows) {
        modes.menu.reset();
        press_all(r.inputs);
        for (int slot = 0; slot < 4; ++slot) {
            // Room for the longest caption, the keypad seat's, plus its terminator.
            char line[48];
            modes.menu.slot_caption(slot, line, sizeof line, game->keys);
            EXPECT_STREQ(line, r.captions[slot]) << "row " << n;
        }
        ++n;
    }
}

} // namespace
