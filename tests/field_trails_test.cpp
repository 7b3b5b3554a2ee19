// Trails on the field: bursting, retracting, the two modes, and expiry and burst timing by the tick.
#include <gtest/gtest.h>

#include <memory>

#include "gfx_gl_fixture.h"
#include "game_data.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "terrain.h"

namespace {

const int kRed[4] = {255, 0, 0, 255};

// The "cube" field with helpers that lay and age trails the way the game does.
struct trail_field {
    std::unique_ptr<terrain> field;

    trail_field()
    {
        miniature mini(CUBE_MINI_DATA, 1, 0, 0, 0, "cube");
        field.reset(new terrain());
        field->create_from_miniature(&mini);
        field->init(0, 0, 0, 20);
    }

    piece& cell(int k) { return *field->planes[0]->pieces[k]; }

    // A ship lays cell k the way the light-cycles do: combat trails count down
    // from 0 by trail index, navigation trails start at 0 and expire.
    void lay(int k, int owner, double age)
    {
        cell(k).change_state(kRed, owner == 0 ? PIECE_STATE_PLAYER : PIECE_STATE_ENEMY);
        cell(k).owner = owner;
        cell(k).age = age;
    }

    // One game tick of the trails, as the game object runs it on its menu pace.
    void age_cells() { field->age_trails(TICK_MS); }

    static constexpr int TICK_MS = 30;
};

class field_trails : public ::testing::Test, public trail_field {};

// The same, drawn: expiry and bursts advance by the tick, their pictures once a frame.
class field_trails_drawn : public gl_test, public trail_field {};

} // namespace

TEST_F(field_trails, ModesClearEveryTrail)
{
    lay(1, 0, 0);
    lay(2, 3, 0);
    field->fire_up_cue(3);
    field->combat_mode();
    for (int k : {1, 2}) {
        EXPECT_FALSE(cell(k).taken);
        EXPECT_FALSE(cell(k).expiring);
        EXPECT_EQ(cell(k).owner, PIECE_NO_OWNER);
    }
    lay(1, 0, 0);
    lay(2, 3, -1);
    field->fire_up_cue(3);  // cell 2 is bursting
    field->navigation_mode();
    EXPECT_TRUE(cell(1).expiring);
    EXPECT_FALSE(cell(2).expiring);  // a burst keeps its mode
    EXPECT_FALSE(cell(1).taken);
    EXPECT_EQ(cell(1).age, 0);
    EXPECT_TRUE(cell(5).expiring);

    lay(4, 1, 0);
    field->restart();
    EXPECT_FALSE(cell(4).taken);
    EXPECT_EQ(cell(4).phase, PIECE_PHASE_IDLE);
    EXPECT_EQ(cell(4).owner, 1);  // restart keeps owner and age
    EXPECT_TRUE(cell(2).expiring);
}

TEST_F(field_trails, BurstOnlyTouchesItsOwner)
{
    field->combat_mode();
    lay(1, 1, 0);
    lay(2, 2, 0);
    field->fire_up_cue(1);
    EXPECT_FALSE(cell(1).taken);
    EXPECT_EQ(cell(1).phase, PIECE_PHASE_BURSTING);
    EXPECT_EQ(cell(1).owner, PIECE_NO_OWNER);
    EXPECT_TRUE(cell(2).taken);

    // -2 is nobody: every unowned cell bursts, the empty ones included.
    field->fire_up_cue(PIECE_NO_OWNER);
    EXPECT_EQ(cell(3).phase, PIECE_PHASE_BURSTING);
    EXPECT_EQ(field->planes[5]->pieces[399]->phase, PIECE_PHASE_BURSTING);
    EXPECT_EQ(cell(2).phase, PIECE_PHASE_LAID);
}

TEST_F(field_trails, ChangeColorOnlyRecoloursTheSkeleton)
{
    lay(1, 0, 0);
    field->change_color(100, 100, 100, 255);
    EXPECT_EQ(field->color[0], 100);
    EXPECT_EQ(field->color[3], 255);
    EXPECT_EQ(cell(1).color[0], 255);
    EXPECT_EQ(cell(1).color[1], 0);
}

TEST_F(field_trails_drawn, ExpiryAndBurstAdvanceByTheTick)
{
    // Navigation tail: drawn while its age is 0..5; at 6 it is no longer shown, and the
    // next tick frees it.
    lay(1, 0, 0);
    for (int tick = 0; tick < 6; ++tick) {
        EXPECT_EQ(field->print(false, 0, false), 1) << "tick " << tick;
        EXPECT_TRUE(cell(1).taken);
        age_cells();
    }
    EXPECT_EQ(field->print(false, 0, false), 1);
    EXPECT_TRUE(cell(1).taken) << "drawing frees nothing";
    age_cells();
    EXPECT_FALSE(cell(1).taken);
    EXPECT_EQ(cell(1).age, 0);
    EXPECT_EQ(field->print(false, 0, false), 0);

    // Combat trail of five cells retracted: oldest first, one per tick, the oldest free for
    // the seventh tick's moves.
    field->combat_mode();
    for (int k = 0; k < 5; ++k)
        lay(10 + k, 1, -k);
    age_cells();  // not expiring yet: nothing ages
    EXPECT_EQ(cell(10).age, 0);
    for (int k = 0; k < 5; ++k)
        cell(10 + k).set_expiring(true);
    int freed_at[5] = {0, 0, 0, 0, 0};
    for (int tick = 1; tick <= 12; ++tick) {
        age_cells();
        field->animate();
        field->print(false, 0, false);
        for (int k = 0; k < 5; ++k)
            if (!cell(10 + k).taken && freed_at[k] == 0)
                freed_at[k] = tick;
    }
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(freed_at[k], 7 + k) << "cell " << k;

    // A combat burst: its picture grows to 0.6 and fades by 5 a frame, 37 frames at 60 a
    // second; the tick ends it once that long has passed, whatever the frames.
    lay(20, 2, 0);
    field->fire_up_cue(2);
    EXPECT_EQ(PIECE_BURST_MS, animation_frames_ms(37));
    for (int frame = 1; frame <= 37; ++frame) {
        field->animate();
        EXPECT_EQ(field->print(false, 0, false), 1) << "frame " << frame;
        EXPECT_EQ(cell(20).burst_alpha, 180 - 5 * (frame - 1)) << "frame " << frame;
        if (frame == 4) {
            EXPECT_NEAR(cell(20).burst_size, 0.6f, 1e-4);
        }
    }
    field->animate();
    EXPECT_EQ(cell(20).burst_alpha, 0);
    EXPECT_EQ(cell(20).phase, PIECE_PHASE_BURSTING) << "frames alone end nothing";
    field->age_trails(PIECE_BURST_MS - 1);
    EXPECT_EQ(cell(20).phase, PIECE_PHASE_BURSTING);
    field->age_trails(1);
    EXPECT_EQ(cell(20).phase, PIECE_PHASE_IDLE);
    EXPECT_EQ(cell(20).owner, PIECE_NO_OWNER);
    EXPECT_EQ(cell(20).burst_alpha, 180);
    EXPECT_EQ(cell(20).color[1], 255);  // back to the empty cell's white

    // restart ends a burst at once and leaves the mode alone.
    lay(21, 2, 0);
    field->fire_up_cue(2);
    field->animate();
    field->print(false, 0, false);
    cell(21).restart();
    EXPECT_EQ(cell(21).phase, PIECE_PHASE_IDLE);
    EXPECT_FALSE(cell(21).expiring);
    EXPECT_EQ(field->print(false, 0, false), 0);
}

TEST_F(field_trails_drawn, ABurstInNavigationModeEndsWithItsExpiry)
{
    lay(1, 2, 0);
    field->fire_up_cue(2);
    for (int tick = 0; tick < 7; ++tick) {
        field->animate();
        field->print(false, 0, false);
        age_cells();
    }
    EXPECT_EQ(cell(1).phase, PIECE_PHASE_IDLE);
    // Once over, it is neither aged nor drawn again.
    for (int tick = 0; tick < 10; ++tick) {
        age_cells();
        field->animate();
        EXPECT_EQ(field->print(false, 0, false), 0);
    }
    EXPECT_EQ(cell(1).age, 0);
}
