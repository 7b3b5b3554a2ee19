// Computer players: the join screen's keys for them, how they steer, and how well they drive.
#include <gtest/gtest.h>

#include "main.h"
#include "input_workdir.h"

#include <cstring>
#include <string>
#include <vector>

#include "../bench/computer_tournament.h"
#include "computer_player.h"
#include "game_data.h"
#include "input_virtual_pad.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "ship.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"
#include "terrain.h"

namespace {

using computer_player::field_map;
using split_screen_menu::SOURCE_COMPUTER_EASY;
using split_screen_menu::SOURCE_COMPUTER_HARD;
using split_screen_menu::SOURCE_EMPTY;
using split_screen_menu::SOURCE_KEYBOARD;

// ---------------------------------------------------------------------------
// The join screen

class join_computers : public split_game_test {
protected:
    // Keys go through the same handler the shell uses, so the join screen reacts exactly as in
    // play.
    void key(SDL_Keycode k) { handle_key_down(game, modes, k); }
    std::string caption(int slot) const {
        char line[64];
        // The caption is written into a 64-byte buffer, which holds every caption the test
        // compares.
        modes.menu.slot_caption(slot, line, sizeof line, game->keys);
        return line;
    }
};

TEST_F(join_computers, keys_add_easy_and_hard_players_to_free_slots_and_remove_the_last) {
    struct row {
        const char* what;
        std::vector<SDL_Keycode> keys;
        int sources[4];
    };
    // The page is reset before each row. c adds an easy computer and v a hard one, each to the
    // first free slot. x removes the last computer. Return and w seat people. In the third row, c
    // takes slot 0, Return slot 1 and v slot 2. The first x clears slot 2 and the second x clears
    // slot 0. The third x finds no computer, so the person in slot 1 stays.
    const row rows[] = {
        {"easy then hard after a person", {SDLK_RETURN, SDLK_c, SDLK_v}, {SOURCE_KEYBOARD, SOURCE_COMPUTER_EASY, SOURCE_COMPUTER_HARD, SOURCE_EMPTY}},
        {"a fifth player finds no slot", {SDLK_c, SDLK_c, SDLK_v, SDLK_v, SDLK_c}, {SOURCE_COMPUTER_EASY, SOURCE_COMPUTER_EASY, SOURCE_COMPUTER_HARD, SOURCE_COMPUTER_HARD}},
        {"remove takes the last computer, never a person", {SDLK_c, SDLK_RETURN, SDLK_v, SDLK_x, SDLK_x, SDLK_x}, {SOURCE_EMPTY, SOURCE_KEYBOARD, SOURCE_EMPTY, SOURCE_EMPTY}},
        {"a person joins the slot a computer left", {SDLK_c, SDLK_v, SDLK_x, SDLK_w}, {SOURCE_COMPUTER_EASY, split_screen_menu::SOURCE_KEYS_AD, SOURCE_EMPTY, SOURCE_EMPTY}},
    };
    for (const row& r : rows) {
        modes.menu.reset();
        for (SDL_Keycode k : r.keys) key(k);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(modes.menu.slot_input_source(i), r.sources[i]) << r.what << ", slot " << i;
    }
    modes.menu.reset();
    key(SDLK_c);
    key(SDLK_v);
    EXPECT_EQ(caption(0), "SLOT 1: COMPUTER (EASY)");
    EXPECT_EQ(caption(1), "SLOT 2: COMPUTER (HARD)");
}

TEST_F(join_computers, a_controller_adds_with_up_and_down_and_removes_with_left) {
    // On a controller, up adds an easy computer and each down adds a hard one. Left then removes
    // the last of them, in slot 2.
    const SDL_JoystickID pad = attach();
    auto press = [&](int b) { handle_controller_button_down(game, modes, button(pad, b)); };
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(modes.menu.slot_input_source(0), SOURCE_COMPUTER_EASY);
    EXPECT_EQ(modes.menu.slot_input_source(1), SOURCE_COMPUTER_HARD);
    EXPECT_EQ(modes.menu.slot_input_source(2), SOURCE_COMPUTER_HARD);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(modes.menu.slot_input_source(2), SOURCE_EMPTY);
    EXPECT_EQ(modes.menu.slot_input_source(3), SOURCE_EMPTY);
}

TEST_F(join_computers, one_person_starts_against_computers_and_computers_alone_cannot_start) {
    key(SDLK_c);
    key(SDLK_v);
    // Both slots hold computers at this point, so s cannot start the match.
    key(SDLK_s); // nobody who could press it holds a slot
    EXPECT_EQ(game->status, STATUS_SPLIT_JOIN);
    // Return seats the person in slot 2, and c fills slot 3 with an easy computer, so s reaches
    // the map screen and the next Return starts the match.
    key(SDLK_RETURN);
    key(SDLK_c);
    key(SDLK_s);
    ASSERT_EQ(game->status, STATUS_SPLIT_MAP);
    key(SDLK_RETURN);
    ASSERT_EQ(game->status, STATUS_SPLIT_MATCH);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(modes.match.player_at_slot(i), nullptr) << i;
        EXPECT_EQ(modes.match.computer_at(i), i != 2) << i;
    }
    // the person never turns: the computer players race on until one is left
    for (int t = 0; t < 5000 && game->status == STATUS_SPLIT_MATCH; ++t) modes.match.tick(game);
    ASSERT_EQ(game->status, STATUS_SPLIT_OVER);
    EXPECT_EQ(modes.match.colision_for_slot(2), 1);
    EXPECT_TRUE(modes.match.computer_at(modes.match.winner_slot())) << modes.match.winner_slot();
}

// ---------------------------------------------------------------------------
// Steering

// A computer player in the middle of a face of the first stage's cube, with the field map it reads.
class steering_field {
public:
    steering_field() {
        // The first stage's cubes build the terrain. The pose is then set at cell [10][10] of face
        // 0, with the last heading from 1 to 6 that this face's orientation allows.
        const stage_entry& e = LEVEL_TABLE[0];
        mini = new miniature(e.cubes, e.cube_count, 0, 0, 0, e.name);
        field.create_from_miniature(mini);
        field.init(0, 0, 0, 20);
        const plane* f = field.planes[0];
        const piece* centre = f->pieces[f->cell_index[10][10]];
        self.x = centre->x;
        self.y = centre->y;
        self.z = centre->z;
        self.face = 0;
        self.orientation = f->orientation;
        for (int h = 1; h <= 6; ++h)
            if (heading_allowed(f->orientation, h)) self.heading = h;
        self.direction = heading_to_travel(self.heading);
        // The map is built only after the terrain is finished, since decisions read the map and
        // not the pieces.
        map.build(field.planes, field.count);
    }
    ~steering_field() { delete mini; }
    steering_field(const steering_field&) = delete;
    steering_field& operator=(const steering_field&) = delete;

    // The pose one step on from `from` along its heading turned by `turn` (-1 none).
    ship_pose step(ship_pose from, int turn) {
        // A turn of -1 keeps the heading. Otherwise the turn is applied before the step.
        if (turn >= 0) from.heading = turned_heading(from.orientation, from.heading, turn);
        step_pose(field.planes, from);
        return from;
    }
    void take(const ship_pose& p) {
        // The cell must exist on the map before its piece is marked taken.
        const int cell = map.cell_of(field.planes, p);
        ASSERT_NE(cell, field_map::NONE) << "the scene runs off the face";
        plane* f = field.planes[p.face];
        f->pieces[f->find_piece_index(p.x, p.y, p.z)]->taken = true;
        // Rebuilt after each change, because the brain reads only the map, so a stale map would
        // hide the new trail.
        map.build(field.planes, field.count);
    }
    int decide(computer_player::level level, unsigned seed = 7) {
        // A fresh brain and a random source seeded from the argument on every call, so equal
        // fields and seeds give equal decisions.
        computer_player::brain b(level);
        computer_player::view v;
        v.faces = field.planes;
        v.face_count = field.count;
        v.map = &map;
        v.self = self;
        game_random random(seed);
        return b.decide(v, random);
    }
    // The way ahead shut; to one side a corridor `corridor` cells long and closed at its end,
    // to the other one free cell with a trail beyond it, and the open field around that cell.
    void corridor_against_open_field(int corridor_side, int corridor) {
        // The cell straight ahead is taken first, shutting the way ahead.
        take(step(self, -1));
        const int other = corridor_side == TURN_LEFT ? TURN_RIGHT : TURN_LEFT;
        ship_pose c = step(self, corridor_side);
        for (int k = 0; k < corridor; ++k) {
            ship_pose along = c;
            along.heading = self.heading;
            // Each corridor cell gets trail on the sides reached by self.heading and by that
            // heading turned twice with turn 0, walling the corridor on both sides.
            take(step(along, -1));
            along.heading = turned_heading(self.orientation, turned_heading(self.orientation, self.heading, 0), 0);
            take(step(along, -1));
            c = step(c, -1);
        }
        // c is now one cell past the corridor, and taking it closes the corridor's end.
        take(c);
        // Beyond the free cell on the other side lies a trail, and the open field lies around that
        // cell.
        take(step(step(self, other), -1));
    }

    miniature* mini = nullptr;
    terrain field;
    field_map map;
    ship_pose self;
};

TEST(steering, the_map_joins_every_cell_of_a_closed_field_across_its_edges) {
    steering_field s;
    terrain& field = s.field;
    field_map& map = s.map;
    const ship_pose self = s.self;
    const int cells = field.count * field.planes[0]->cell_count();
    const int own = map.cell_of(field.planes, self);
    // A flood from the ship's own cell, with no cells excluded and a very high limit, reaches
    // every cell of every face. So the faces join into one closed field.
    EXPECT_EQ(map.room(own, nullptr, 0, 1 << 20), cells);
    for (int f = 0; f < field.count; ++f)
        for (int k = 0; k < field.planes[f]->cell_count(); ++k)
            ASSERT_EQ(map.open_neighbours(f * kMaxFaceCells + k), 4) << "face " << f << " cell " << k;
}

TEST(steering, with_the_way_shut_easy_takes_the_longer_run_and_hard_the_larger_room) {
    for (int side : {TURN_LEFT, TURN_RIGHT}) {
        SCOPED_TRACE(side == TURN_LEFT ? "corridor on the left" : "corridor on the right");
        steering_field s;
        // With a corridor four cells long, easy turns into the corridor and hard turns toward the
        // open field, whichever side the corridor lies on.
        s.corridor_against_open_field(side, 4);
        EXPECT_EQ(s.decide(computer_player::LEVEL_EASY), side);
        EXPECT_EQ(s.decide(computer_player::LEVEL_HARD), side == TURN_LEFT ? TURN_RIGHT : TURN_LEFT);
    }
}

TEST(steering, open_way_ahead_is_kept_and_a_trail_is_never_turned_into) {
    steering_field s;
    // with the field open, hard runs straight on whatever its sequence holds
    for (unsigned seed = 1; seed <= 20; ++seed) EXPECT_EQ(s.decide(computer_player::LEVEL_HARD, seed), -1) << seed;
    // both sides shut and the way open: neither level turns, whatever its sequence holds
    s.take(s.step(s.self, TURN_LEFT));
    s.take(s.step(s.self, TURN_RIGHT));
    // Once both side cells are taken, forty seeds show that neither level steers into trail.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        EXPECT_EQ(s.decide(computer_player::LEVEL_EASY, seed), -1) << seed;
        EXPECT_EQ(s.decide(computer_player::LEVEL_HARD, seed), -1) << seed;
    }
}

// ---------------------------------------------------------------------------
// Matches of computer players

// Every tick's checksum of a match of four computer players started from `seed`.
std::vector<uint32_t> checksums_of(unsigned seed, int map) {
    // The tournament's game and match are driven directly. Each tick's checksum is kept, so
    // comparing two vectors compares every step of two matches.
    computer_tournament::tournament t(seed);
    const int sources[4] = {SOURCE_COMPUTER_HARD, SOURCE_COMPUTER_EASY, SOURCE_COMPUTER_HARD, SOURCE_COMPUTER_EASY};
    t.match().start_match(t.game(), sources, map, seed);
    std::vector<uint32_t> sums;
    // The match stops at 3000 ticks, or earlier once the status leaves STATUS_SPLIT_MATCH.
    for (int i = 0; i < 3000 && t.game()->status == STATUS_SPLIT_MATCH; ++i) {
        t.match().tick(t.game());
        sums.push_back(t.match().state_checksum(*t.game()));
    }
    return sums;
}

TEST(match_computers, a_seed_decides_the_whole_match) {
    // For each map, the same seed must give an identical checksum history and seed 100 a different
    // one. The match must also run 50 ticks past the count, so the comparison covers real driving.
    for (int map : {0, 12, 23}) {
        const std::vector<uint32_t> a = checksums_of(99, map);
        EXPECT_EQ(a, checksums_of(99, map)) << "map " << map;
        EXPECT_NE(a, checksums_of(100, map)) << "map " << map;
        EXPECT_GT(a.size(), (size_t)split_screen_match::COUNT_TICKS + 50) << "map " << map;
    }
}

// Two rounds over every map: 300 one-on-one matches and 75 runs alone.
TEST(match_computers, the_tournament_meets_its_targets) {
    computer_tournament::tournament t(20261214);
    // run(2) plays two rounds. On a failure the results table is printed with the message, so a
    // missed target shows all the rates.
    const computer_tournament::results r = t.run(2);
    using namespace computer_tournament;
    const std::string table = computer_tournament::table(r);
    EXPECT_GE(r.matches, 200);
    EXPECT_GE(r.win_rate(HARD, EASY), 70.0) << table;
    EXPECT_GE(r.win_rate(EASY, RANDOM), 90.0) << table;
    // Hard's mean result when alone must be at least three times the random player's.
    EXPECT_GE(r.mean_alone(HARD), 3.0 * r.mean_alone(RANDOM)) << table;
}

} // namespace
