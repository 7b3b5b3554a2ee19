// Enemy light-cycle: restart, look-ahead, side tests, steering, the four trail kinds, drawing.
#include <gtest/gtest.h>

#include <set>

#include "enemy.h"
#include "frame_time.h"
#include "game_random.h"
#include "player.h"
#include "ships_fields.h"
#include "ships_gl_fixture.h"

namespace {

// A single cube at the origin, giving the faces that EnemyOnTop places the enemy on.
const int LONE_CUBE[1][3] = {{0, 0, 0}};

// The first seed whose first number does (or does not) fall on the one-in-fifteen turn.
unsigned seed_where_random_turn(bool turn) {
    // Scans seeds upward from 1 and returns the first whose first number, mod 15, is 5 (the random
    // turn) or is not, as asked.
    for (unsigned s = 1;; ++s) {
        game_random r(s);
        if ((r.next() % 15 == 5) == turn) return s;
    }
}

// An enemy on the top (+z) face of a lone cube; cells x 0..19, y 0..19 at z = 19.
class EnemyOnTop : public ::testing::Test {
protected:
    // The top face is found through the cell (5, 5, 19) with orientation 1. ship_id 4 shows up
    // later as the owner of trail cells.
    void SetUp() override {
        field = ships_field_from_cubes(LONE_CUBE, 1);
        top = ships_face_at(*field, 1, 5, 5, 19);
        ASSERT_GE(top, 0);
        e.ship_id = 4;
        // The tests reseed this generator to pick which branch a move takes.
        e.random = &random;
        place(10, 5, HEADING_PLUS_Y);
    }
    // restart() copies the start_* values into the position but keeps direction and leaves the
    // enemy dormant. So direction is set from the heading afterwards, and the enemy is then made
    // active so move() will run.
    void place(int x, int y, int heading) {
        e.start_x = x;
        e.start_y = y;
        e.start_z = 19;
        e.start_face = top;
        e.start_orientation = 1;
        e.start_heading = heading;
        e.restart();
        e.direction = heading_to_travel(heading);
        e.state = SHIP_ACTIVE;
    }
    // The piece at (x, y) on the top face, always at z = 19.
    piece* cell(int x, int y) { return field->planes[top]->pieces[field->planes[top]->find_piece_index(x, y, 19)]; }
    // Marks a cell as taken in the given state, enemy by default, to build obstacles and trails by
    // hand.
    void take(int x, int y, int state = PIECE_STATE_ENEMY) {
        const int c[4] = {1, 2, 3, 255};
        cell(x, y)->change_state(c, state);
    }
    const plane& face() const { return *field->planes[top]; }

    std::unique_ptr<terrain> field;
    int top = -1;
    game_random random; // what the enemy's owner would lend it
    enemy e;
};

TEST_F(EnemyOnTop, ConstructorAndRestart) {
    enemy fresh;
    EXPECT_EQ(fresh.state, SHIP_DORMANT);
    EXPECT_EQ(fresh.color[0], 250);
    EXPECT_EQ(fresh.color[3], 200);
    EXPECT_TRUE(fresh.trail_on);
    EXPECT_EQ(fresh.direction, 1);

    e.trail_on = false;
    e.trail_count = 5;
    e.direction = -1;
    e.color[3] = 255;
    e.set_position(0, 0, 0);
    // restart returns the start face and resets position, look-ahead, trail, alpha and size; the
    // state becomes dormant again.
    EXPECT_EQ(e.restart(), top);
    EXPECT_EQ(e.x, 10);
    EXPECT_EQ(e.ahead_y, 5);
    EXPECT_EQ(e.state, SHIP_DORMANT);
    EXPECT_TRUE(e.trail_on);
    EXPECT_EQ(e.trail_count, 0);
    EXPECT_EQ(e.draw_alpha, 255.0f);
    EXPECT_EQ(e.draw_size, e.cube_size);
    EXPECT_EQ(e.direction, -1) << "direction is kept";
}

TEST_F(EnemyOnTop, LookAheadStaysOnTheFaceAndStopsEarlyOnThePlusSide) {
    // Direction codes: 2 is +y, -2 is -y, 1 is +x, -1 is -x. On the plus side both cell 18 and
    // cell 19 see themselves, but on the minus side cell 1 still sees cell 0. Directions 0 and 3
    // leave the look-ahead on the enemy's own cell.
    struct { int x, y, direction; float ax, ay; } rows[] = {
        {10, 5, 2, 10, 6}, {10, 17, 2, 10, 18},
        {10, 18, 2, 10, 18},  // second-to-last cell sees itself
        {10, 19, 2, 10, 19},  // at the edge nothing across it
        {10, 5, -2, 10, 4}, {10, 0, -2, 10, 0}, {18, 5, 1, 18, 5}, {1, 5, -1, 0, 5},
        {10, 5, 0, 10, 5}, {10, 5, 3, 10, 5},
    };
    for (const auto& r : rows) {
        e.set_position(r.x, r.y, 19);
        e.direction = r.direction;
        e.predict(field->planes);
        EXPECT_EQ(e.ahead_x, r.ax) << r.x << "," << r.y << " d" << r.direction;
        EXPECT_EQ(e.ahead_y, r.ay) << r.x << "," << r.y << " d" << r.direction;
        EXPECT_EQ(e.ahead_z, 19);
    }
    e.set_position(3, 3, 19);
    // With no planes, the look-ahead falls back to the current position.
    e.predict(nullptr);
    EXPECT_EQ(e.ahead_x, 3);
    EXPECT_EQ(e.ahead_y, 3);
}

// Heading +y on the +z face: the right side is +x, the left side -x.
TEST_F(EnemyOnTop, SideTestAndRunComparison) {
    // One row of the side test. Heading +y has direction 2, heading +x direction 1 and heading -x
    // direction -1.
    struct Row {
        const char* what;
        int x, y, direction;
        int taken[2][2]; // up to two taken cells, {-1, -1} for none
        int want;
    } rows[] = {
        {"left run longer", 10, 5, 2, {{-1, -1}, {-1, -1}}, WAY_LEFT},
        {"right run longer", 9, 5, 2, {{-1, -1}, {-1, -1}}, WAY_RIGHT},
        {"equal runs", 9, 5, 2, {{19, 5}, {-1, -1}}, WAY_EITHER},
        {"right taken", 5, 5, 2, {{6, 5}, {-1, -1}}, WAY_LEFT},
        {"left taken", 15, 5, 2, {{14, 5}, {-1, -1}}, WAY_RIGHT},
        {"both taken", 10, 5, 2, {{9, 5}, {11, 5}}, WAY_NONE},
        {"left beyond the face", 0, 5, 2, {{-1, -1}, {-1, -1}}, WAY_RIGHT},
        {"right beyond the face", 19, 5, 2, {{-1, -1}, {-1, -1}}, WAY_LEFT},
        {"travel off the face, cell 0 free", 10, 5, 3, {{-1, -1}, {-1, -1}}, WAY_EITHER},
        {"travel off the face, cell 0 taken", 10, 5, 3, {{0, 0}, {-1, -1}}, WAY_NONE},
        // heading +x at y = 19: the left probe (x, 20) wraps onto cell (x + 1, 0)
        {"wrapped left probe finds a free far cell", 7, 19, 1, {{7, 18}, {-1, -1}}, WAY_LEFT},
        {"wrapped left probe finds a taken far cell", 7, 19, 1, {{7, 18}, {8, 0}}, WAY_NONE},
        // heading -x at y = 0: the left probe (x, -1) wraps back onto cell (x - 1, 19)
        {"wrapped probe at the low edge", 7, 0, -1, {{7, 1}, {6, 19}}, WAY_NONE},
        {"wrapped probe at the low edge, free", 7, 0, -1, {{7, 1}, {-1, -1}}, WAY_LEFT},
        // no wrap from the last row or the first
        {"no wrap past the last cell", 19, 19, 1, {{19, 18}, {-1, -1}}, WAY_NONE},
        {"no wrap before the first cell", 0, 0, -1, {{0, 1}, {-1, -1}}, WAY_NONE},
    };
    for (const Row& r : rows) {
        // Clears the taken cells from the previous row.
        field->restart();
        for (const auto& t : r.taken)
            if (t[0] >= 0) take(t[0], t[1]);
        // Worked example: at x = 10 the left run x 0..9 is 10 free cells and the right run 11..19
        // is 9, so WAY_LEFT. At x = 9 the counts are 9 and 10, giving WAY_RIGHT. With (19, 5)
        // taken the right run shrinks to 9, so the runs are equal and the result is WAY_EITHER.
        EXPECT_EQ(face().available_ways(r.x, r.y, 19, r.direction), r.want) << r.what;
    }
    field->restart();
    // With directions 1 and -1 at x = 9, the +x run (10 cells) beats the -x run (9 cells), which
    // gives WAY_RIGHT. At (10, 0) with 2 and -2, the +y run is 19 cells and the -y run is none.
    EXPECT_EQ(face().longest_way(9, 5, 19, 1, -1), WAY_RIGHT);
    EXPECT_EQ(face().longest_way(10, 5, 19, 1, -1), WAY_LEFT);
    EXPECT_EQ(face().longest_way(10, 0, 19, 2, -2), WAY_RIGHT);
    take(10, 6);
    take(10, 4);
    EXPECT_EQ(face().longest_way(10, 5, 19, 2, -2), WAY_EITHER) << "the own cell counts on both sides";
}

// The look-ahead from y = 5 only reaches y = 6, which is free, so the trail at y = 7 is not seen.
// The seed rules out the random turn.
TEST_F(EnemyOnTop, KeepsGoingPastATrailTwoCellsAhead) {
    take(10, 7);
    random.seed(seed_where_random_turn(false));
    EXPECT_EQ(e.move(field->planes, 0), 0);
    EXPECT_EQ(e.heading, HEADING_PLUS_Y);
    EXPECT_EQ(e.y, 6);
}

// At x = 3 the +x run is longer, and at x = 16 the -x run is, so a cell taken straight ahead turns
// the enemy toward the longer side.
TEST_F(EnemyOnTop, BlockedAheadTurnsTowardTheLongerRun) {
    struct { int x; int heading; } rows[] = {{3, HEADING_PLUS_X}, {16, HEADING_MINUS_X}};
    for (const auto& r : rows) {
        field->restart();
        place(r.x, 5, HEADING_PLUS_Y);
        take(r.x, 6);
        EXPECT_EQ(e.move(field->planes, 0), 0);
        EXPECT_EQ(e.heading, r.heading) << r.x;
        EXPECT_EQ(e.y, 5);
        EXPECT_NE(e.x, r.x) << "the turn takes effect in the same tick";
    }
}

// On equal runs, random.next() % 2 picks the side. Reseeding replays that same first number inside
// move, and twelve seeds are expected to produce both headings.
TEST_F(EnemyOnTop, EqualRunsPickASideAtRandom) {
    std::set<int> seen;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        field->restart();
        place(9, 5, HEADING_PLUS_Y);
        take(9, 6);
        take(19, 5);
        random.seed(seed);
        const int turn = random.next() % 2;
        random.seed(seed);
        e.move(field->planes, 0);
        EXPECT_EQ(e.heading, turn == TURN_LEFT ? HEADING_MINUS_X : HEADING_PLUS_X) << "seed " << seed;
        seen.insert(e.heading);
    }
    EXPECT_EQ(seen.size(), 2u);
}

// With both sides taken the enemy turns right anyway, into a player cell. move checks the cell the
// enemy stands on before moving, so the crash is only reported on the next call.
TEST_F(EnemyOnTop, NoFreeSideTurnsRightAndCrashes) {
    take(10, 6);
    take(9, 5);
    take(11, 5, PIECE_STATE_PLAYER);
    EXPECT_EQ(e.move(field->planes, 0), 0);
    EXPECT_EQ(e.heading, HEADING_PLUS_X);
    EXPECT_EQ(e.x, 11);
    EXPECT_EQ(e.move(field->planes, 0), PIECE_STATE_PLAYER);
    EXPECT_EQ(e.x, 11) << "a crashed enemy does not move";
}

// From y = 18 the look-ahead sees only itself, so the enemy drives onto the taken cell at y = 19
// and crashes on the following move.
TEST_F(EnemyOnTop, BlindToTheLastCellOnThePlusSide) {
    place(10, 18, HEADING_PLUS_Y);
    take(10, 19);
    random.seed(seed_where_random_turn(false));
    EXPECT_EQ(e.move(field->planes, 0), 0);
    EXPECT_EQ(e.y, 19);
    EXPECT_EQ(e.move(field->planes, 0), PIECE_STATE_ENEMY);
}

// At x = 3 the +x side has the longer run, so the random turn goes to +x and the enemy moves on to
// x = 4 in the same tick.
TEST_F(EnemyOnTop, OneTickInFifteenTurnsTowardTheBetterSide) {
    place(3, 5, HEADING_PLUS_Y);
    random.seed(seed_where_random_turn(true));
    e.move(field->planes, 0);
    EXPECT_EQ(e.heading, HEADING_PLUS_X);
    EXPECT_EQ(e.x, 4);
}

// Each move marks the cell it leaves with the enemy state and owner 4, while the cell it moves to
// stays free.
TEST_F(EnemyOnTop, PlainTrailMarksEveryCellLeft) {
    random.seed(7);
    for (int i = 0; i < 6; ++i) {
        const float px = e.x, py = e.y;
        ASSERT_EQ(e.move(field->planes, 0), 0);
        const piece* c = cell((int)px, (int)py);
        EXPECT_TRUE(c->taken);
        EXPECT_EQ(c->state, PIECE_STATE_ENEMY);
        EXPECT_EQ(c->owner, 4);
        // The ages run 0, -1, -2, and so on, one less for each cell laid.
        EXPECT_EQ(c->age, -static_cast<double>(i));
        EXPECT_TRUE(c->expiring) << "the enemy leaves the mode's expiry alone";
        EXPECT_FALSE(cell((int)e.x, (int)e.y)->taken);
    }
    EXPECT_EQ(e.trail_count, 6);
}

// The cells left by n moves: true where a trail cell was laid. Stops at a crash.
std::vector<bool> laid_pattern(enemy& e, terrain& t, int n) {
    std::vector<bool> laid;
    for (int i = 0; i < n; ++i) {
        const plane* f = t.planes[e.face];
        const int k = f->find_piece_index(e.x, e.y, e.z);
        if (e.move(t.planes, 0) != 0) break;
        laid.push_back(f->pieces[k]->taken);
    }
    return laid;
}

// Dashed trail: 10 moves give gap, cell, gap, cell, and so on, 5 cells in all. The second run
// checks the pattern starts again with a gap after restart.
TEST_F(EnemyOnTop, DashedTrailLeavesEveryOtherCellStartingWithAGap) {
    e.kind = ENEMY_KIND_DASHED;
    random.seed(11);
    for (int run = 0; run < 2; ++run) {
        const std::vector<bool> laid = laid_pattern(e, *field, 10);
        ASSERT_EQ(laid.size(), 10u);
        for (size_t i = 0; i < laid.size(); ++i) EXPECT_EQ(laid[i], i % 2 == 1) << "run " << run << " cell " << i;
        EXPECT_EQ(e.trail_count, 5);
        field->restart();
        e.restart();
        e.state = SHIP_ACTIVE;
    }
    // another ship drives through a gap
    field->restart();
    // Two moves from (10, 5) leave a gap at (10, 5) and a trail cell at (10, 6).
    place(10, 5, HEADING_PLUS_Y);
    e.kind = ENEMY_KIND_DASHED;
    random.seed(seed_where_random_turn(false));
    e.move(field->planes, 0);
    random.seed(seed_where_random_turn(false));
    e.move(field->planes, 0);
    player p;
    p.face = top;
    p.orientation = 1;
    p.heading = HEADING_PLUS_X;
    p.set_position(9, 5, 19);
    // The player also checks the cell it stands on. So it crosses the gap without harm, but from
    // (9, 6) its second move reports the enemy cell at (10, 6).
    EXPECT_EQ(p.move(field->planes, PLAY_MODE_COMBAT), 0);
    EXPECT_EQ(p.move(field->planes, PLAY_MODE_COMBAT), 0) << "the gap at (10, 5) is free";
    p.set_position(9, 6, 19);
    p.move(field->planes, PLAY_MODE_COMBAT);
    EXPECT_EQ(p.move(field->planes, PLAY_MODE_COMBAT), PIECE_STATE_ENEMY);
}

TEST(EnemyRandomTrail, NeverTwoGapsInARowAndANewColourPerCell) {
    // Two cubes two apart. The start face is found through (10, 19, 10) with orientation 5.
    const int cubes[2][3] = {{0, 0, 0}, {2, 0, 0}};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        game_random random(seed);
        auto t = ships_field_from_cubes(cubes, 2);
        const int start = ships_face_at(*t, 5, 10, 19, 10);
        enemy e;
        e.random = &random;
        e.kind = ENEMY_KIND_RANDOM;
        e.start_x = 10;
        e.start_y = 19;
        e.start_z = 10;
        e.start_face = start;
        e.start_orientation = 5;
        e.start_heading = 6;
        e.restart();
        e.direction = 1;
        e.state = SHIP_ACTIVE;
        std::set<int> colours;
        bool previous_gap = false;
        for (int i = 0; i < 60; ++i) {
            plane* f = t->planes[e.face];
            const int k = f->find_piece_index(e.x, e.y, e.z);
            const int before[4] = {e.color[0], e.color[1], e.color[2], e.color[3]};
            if (e.move(t->planes, 0) != 0) break;
            const piece* c = f->pieces[k];
            if (c->taken) {
                // A laid cell takes the colour the enemy had before the move. The enemy then
                // switches to a new colour with each RGB channel under 200 and alpha fixed at 200.
                for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(c->color[ch], before[ch]) << "seed " << seed;
                for (int ch = 0; ch < 3; ++ch) ASSERT_LT(e.color[ch], 200) << "seed " << seed;
                ASSERT_EQ(e.color[3], 200) << "alpha stays";
                // Packs the three channels into one int, a unique key because each channel is
                // below 256.
                colours.insert(e.color[0] * 65536 + e.color[1] * 256 + e.color[2]);
                previous_gap = false;
            } else {
                ASSERT_FALSE(previous_gap) << "two gaps in a row, seed " << seed << " move " << i;
                for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(e.color[ch], before[ch]) << "a gap keeps the colour";
                previous_gap = true;
            }
        }
        // More than three distinct colours over up to 60 moves shows the colour really changes per
        // cell.
        EXPECT_GT(colours.size(), 3u) << "seed " << seed;
    }
}

// The enemy starts on a player cell, so the first move reports the crash, stays at y = 5 and lays
// no trail.
TEST_F(EnemyOnTop, CrashAndAbsentParts) {
    take(10, 5, PIECE_STATE_PLAYER);
    EXPECT_EQ(e.move(field->planes, 0), PIECE_STATE_PLAYER);
    EXPECT_EQ(e.y, 5);
    EXPECT_EQ(e.trail_count, 0);
    // A plane array of all nulls, checked alongside a null array, a face index out of range and a
    // position off the face. Each one makes move return 0 and leaves the enemy where it is.
    plane* holes[kMaxFaces] = {};
    EXPECT_EQ(e.move(nullptr, 0), 0);
    EXPECT_EQ(e.move(holes, 0), 0);
    e.face = kMaxFaces;
    EXPECT_EQ(e.move(field->planes, 0), 0);
    e.face = top;
    e.set_position(40, 40, 40);
    EXPECT_EQ(e.move(field->planes, 0), 0);
    EXPECT_EQ(e.x, 40);
}

using EnemyDrawing = ships_gl_test;

TEST_F(EnemyDrawing, ExplosionFadesThenStopsAndStaysVisible) {
    enemy e;
    e.set_position(5, 5, 19);
    e.color[0] = 220;
    e.color[1] = 90;
    e.color[2] = 5;
    // explode starts the fade at full cube size and alpha 200.
    e.explode();
    EXPECT_EQ(e.draw_size, e.cube_size);
    EXPECT_EQ(e.draw_alpha, 200.0f);
    // the shell fades to nothing over 29 frames, and the tick stops the enemy after as long
    int frames = 0;
    // The cap of 100 frames ends the loop even if the alpha never reaches zero.
    while (e.draw_alpha > 0.0f && frames < 100) {
        e.animate();
        e.print(0, false);
        ++frames;
        ASSERT_GE(e.draw_alpha, 0.0f);
        ASSERT_EQ(e.state, SHIP_EXPLODING);
    }
    EXPECT_EQ(frames, 29);
    // animation_ms has added up the time for the 29 frames drawn, so advancing by that amount ends
    // the explosion.
    EXPECT_EQ(e.animation_ms, animation_frames_ms(frames));
    e.advance(e.animation_ms);
    EXPECT_EQ(e.state, SHIP_STOPPED);
    EXPECT_EQ(e.draw_alpha, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    e.print(0, false);
    unsigned char px[4];
    pixel_at(5, 5, 19, px);
    // Once stopped, the enemy is still drawn at its cell, and the pixel there reads white in red
    // and green.
    EXPECT_EQ(px[0], 255) << "a stopped enemy is still drawn, white over its colour";
    EXPECT_EQ(px[1], 255);
}

} // namespace
