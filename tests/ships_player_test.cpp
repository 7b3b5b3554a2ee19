// Player light-cycle: colours, restart, trail laying and crash codes, animations and turn guides.
#include <gtest/gtest.h>

#include "frame_time.h"
#include "player.h"
#include "ships_fields.h"
#include "ships_gl_fixture.h"

namespace {

// The same single cube that the movement tests use, defined again in this file's own unnamed
// namespace.
const int LONE_CUBE[1][3] = {{0, 0, 0}};

TEST(PlayerColor, ChangeColorTakesTheTableRow) {
    // Indices 0, 1 and 2 pick their own rows, and 7 and -1 both get the row of index 2.
    // color_index keeps the value that was passed in.
    struct { int index; int rgba[4]; } rows[] = {
        {0, {60, 200, 255, 200}}, {1, {255, 100, 200, 200}}, {2, {50, 255, 180, 200}},
        {7, {50, 255, 180, 200}}, {-1, {50, 255, 180, 200}},
    };
    for (const auto& r : rows) {
        player p;
        p.change_color(r.index);
        EXPECT_EQ(p.color_index, r.index);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(p.color[c], r.rgba[c]) << r.index;
    }
    player fresh;
    // A new player already has row 0's colour and is active.
    EXPECT_EQ(fresh.color[0], 60);
    EXPECT_EQ(fresh.state, SHIP_ACTIVE);
}

// A player on the top (+z) face of a lone cube heading +y from (5, 5).
class PlayerMove : public ::testing::Test {
protected:
    // restart uses the start fields set here and returns the start face. ship_id 3 becomes the
    // owner written into the cells the player leaves.
    void SetUp() override {
        field = ships_field_from_cubes(LONE_CUBE, 1);
        top = ships_face_at(*field, 1, 5, 5, 19);
        ASSERT_GE(top, 0);
        p.start_x = 5;
        p.start_y = 5;
        p.start_z = 19;
        p.start_face = top;
        p.start_orientation = 1;
        p.start_heading = HEADING_PLUS_Y;
        p.ship_id = 3;
        EXPECT_EQ(p.restart(), top);
    }
    // Does not check whether find_piece_index returned -1, so it is only called with points on the
    // top face.
    piece* cell(float x, float y) { return field->planes[top]->pieces[field->planes[top]->find_piece_index(x, y, 19)]; }

    std::unique_ptr<terrain> field;
    int top = -1;
    player p;
};

// Everything is disturbed first, to show what restart resets: position, trail count, state, drawn
// size (to cube_size) and alpha (to 200). It leaves direction alone.
TEST_F(PlayerMove, RestartPutsTheShipOnItsStartCell) {
    p.set_position(1, 1, 1);
    p.trail_count = 9;
    p.state = SHIP_STOPPED;
    p.direction = -2;
    p.draw_size = 3.0f;
    p.restart();
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.ahead_y, 5);
    EXPECT_EQ(p.z, 19);
    EXPECT_EQ(p.heading, HEADING_PLUS_Y);
    EXPECT_EQ(p.orientation, 1);
    EXPECT_EQ(p.trail_count, 0);
    EXPECT_EQ(p.state, SHIP_ACTIVE);
    EXPECT_EQ(p.draw_size, p.cube_size);
    EXPECT_EQ(p.draw_alpha, 200.0f);
    EXPECT_EQ(p.direction, -2) << "direction is kept";
}

// Play mode 0 is navigation. The cell left behind takes the player's colour, owner and player
// state, and is marked expiring, while the cell now under the ship stays free.
TEST_F(PlayerMove, TrailIsLaidOnTheCellBeingLeft) {
    EXPECT_FALSE(cell(5, 5)->taken);
    EXPECT_EQ(p.move(field->planes, 0), CRASH_NONE);
    EXPECT_EQ(p.y, 6);
    const piece* left = cell(5, 5);
    EXPECT_TRUE(left->taken);
    EXPECT_EQ(left->state, PIECE_STATE_PLAYER);
    EXPECT_EQ(left->owner, 3);
    EXPECT_TRUE(left->expiring);
    EXPECT_EQ(left->color[0], p.color[0]);
    EXPECT_FALSE(cell(5, 6)->taken) << "the cell the ship stands on is not trail yet";
    // the chase camera jumps to the left cell's spot and looks at the ship
    const int* spot = field->planes[top]->camera_spots[left->index];
    EXPECT_EQ(p.chase_camera->eye[1], spot[1]);
    EXPECT_EQ(p.chase_camera->target[1], 6.0f);
}

// In navigation the ship drives over its own trail and an enemy's trail without crashing. Its own
// cell keeps age 3 but becomes expiring again, and the enemy cell is taken over.
TEST_F(PlayerMove, NavigationDrivesOverEveryTrailAndKeepsItsAge) {
    piece* own = cell(5, 5);
    own->change_state(p.color, PIECE_STATE_PLAYER);
    own->age = 3;
    own->expiring = false;
    piece* foe = cell(5, 6);
    foe->change_state(p.color, PIECE_STATE_ENEMY);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(p.move(field->planes, 0), CRASH_NONE);
    EXPECT_EQ(p.y, 7);
    EXPECT_EQ(own->age, 3.0);
    EXPECT_TRUE(own->expiring);
    EXPECT_EQ(foe->state, PIECE_STATE_PLAYER);
    EXPECT_EQ(foe->owner, 3);
    EXPECT_EQ(p.trail_count, 0) << "navigation cells are not counted";
}

// In combat, starting a move on a taken cell returns that cell's state as the crash code. The
// player cell gives the player code and the enemy cell gives the enemy code.
TEST_F(PlayerMove, CombatCrashReturnsTheStateOfTheTakenCell) {
    for (int state : {PIECE_STATE_PLAYER, PIECE_STATE_ENEMY}) {
        p.restart();
        piece* under = cell(5, 5);
        under->restart();
        under->change_state(p.color, state);
        under->owner = 17;
        EXPECT_EQ(p.move(field->planes, PLAY_MODE_COMBAT), state);
        EXPECT_EQ(p.y, 5) << "a crashed ship does not move";
        EXPECT_EQ(under->owner, 17) << "and marks nothing";
        EXPECT_EQ(p.trail_count, 0);
    }
}

// In combat, three moves leave the cells at y 5, 6 and 7. Cell i gets age -i (0, -1, -2) and is
// not marked expiring.
TEST_F(PlayerMove, CombatTrailCountsAndAgesItsCells) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.move(field->planes, PLAY_MODE_COMBAT), CRASH_NONE);
    EXPECT_EQ(p.trail_count, 3);
    for (int i = 0; i < 3; ++i) {
        const piece* c = cell(5, 5 + i);
        EXPECT_TRUE(c->taken);
        EXPECT_FALSE(c->expiring);
        EXPECT_EQ(c->age, -static_cast<double>(i));
    }
    // driving into its own trail in combat crashes the next tick with code 1
    p.change_direction(TURN_RIGHT);
    p.move(field->planes, PLAY_MODE_COMBAT);
    p.change_direction(TURN_RIGHT);
    p.move(field->planes, PLAY_MODE_COMBAT);
    p.change_direction(TURN_RIGHT);
    EXPECT_EQ(p.move(field->planes, PLAY_MODE_COMBAT), CRASH_NONE);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 7);
    EXPECT_EQ(p.move(field->planes, PLAY_MODE_COMBAT), CRASH_PLAYER_TRAIL);

    // After restart and the field's combat_mode, the first cell left gets age 0 again, the same as
    // at the start of the pattern above.
    p.restart();
    EXPECT_EQ(p.trail_count, 0);
    field->combat_mode();
    p.move(field->planes, PLAY_MODE_COMBAT);
    EXPECT_EQ(cell(5, 5)->age, 0.0);
}

// With a null face list, an empty face list, a negative face or a point off every cell, move
// returns CRASH_NONE and the ship stays where it was.
TEST_F(PlayerMove, AbsentPartsReturnZeroWithoutMoving) {
    plane* holes[kMaxFaces] = {};
    EXPECT_EQ(p.move(nullptr, PLAY_MODE_COMBAT), CRASH_NONE);
    EXPECT_EQ(p.move(holes, PLAY_MODE_COMBAT), CRASH_NONE);
    p.face = -4;
    EXPECT_EQ(p.move(field->planes, PLAY_MODE_COMBAT), CRASH_NONE);
    p.face = top;
    p.set_position(50, 50, 50); // on no cell of the face
    EXPECT_EQ(p.move(field->planes, PLAY_MODE_COMBAT), CRASH_NONE);
    EXPECT_EQ(p.x, 50);
    // With the camera pointer cleared, restart and a navigation move still step the ship from y 5
    // to y 6.
    delete p.chase_camera;
    p.chase_camera = nullptr;
    p.restart();
    EXPECT_EQ(p.move(field->planes, 0), CRASH_NONE);
    EXPECT_EQ(p.y, 6);
}

// right_side gives the signed axis on the right of the travel direction. On orientation 1, moving
// +y has +x on the right, and moving +x has -y on the right. Orientation 4 mirrors this.
TEST(PlayerGuides, SidesOfTheTurns) {
    // right_side is the blue guide's side, the left (red) one is opposite
    struct { int orientation, direction, right; } rows[] = {
        {1, 2, 1}, {1, 1, -2}, {4, 2, -1}, {4, 1, 2}, {5, 3, -1}, {3, 2, -3}, {1, 3, 0}, {0, 2, 0}, {1, 0, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(right_side(r.orientation, r.direction), r.right) << r.orientation << " " << r.direction;
}

// The shells' pictures step once a frame (animate); the tick ends the appear and the
// explosion once as many milliseconds passed as their frames take at 60 a second.
TEST(PlayerAnimation, ExplosionFadesOverTwentyNineFramesAndTheTickEndsIt) {
    player p;
    p.explode();
    EXPECT_EQ(p.state, SHIP_EXPLODING);
    EXPECT_EQ(p.draw_size, p.cube_size);
    EXPECT_EQ(p.draw_alpha, 200.0f);
    // Each animate takes 7 from the alpha: after 28 frames, 200 - 7*28 = 4.
    for (int frame = 1; frame <= 28; ++frame) {
        p.animate();
        EXPECT_EQ(p.draw_alpha, 200.0f - 7.0f * frame);
        EXPECT_EQ(p.state, SHIP_EXPLODING);
    }
    // The 29th frame leaves alpha at 0 rather than going to -3, and the shell has grown to about
    // size 3.
    p.animate();
    EXPECT_EQ(p.draw_alpha, 0.0f);
    EXPECT_NEAR(p.draw_size, 3.0f, 0.11f);
    EXPECT_FALSE(p.shell_visible()) << "a faded shell is not drawn";
    EXPECT_EQ(p.state, SHIP_EXPLODING) << "frames alone end nothing";

    EXPECT_EQ(p.animation_ms, animation_frames_ms(29));
    // advance counts down animation_ms. One millisecond short leaves the ship exploding, reaching
    // the full length stops it, and further time keeps it stopped.
    p.advance(animation_frames_ms(29) - 1);
    EXPECT_EQ(p.state, SHIP_EXPLODING);
    p.advance(1);
    EXPECT_EQ(p.state, SHIP_STOPPED);
    p.advance(1000);
    EXPECT_EQ(p.state, SHIP_STOPPED);
}

TEST(PlayerAnimation, AppearShrinksOntoTheShipWithoutOverflowingAlpha) {
    // the stage start's shell, a slower one, and the tutorial's fade-in
    struct { float size, alpha; int frames; } rows[] = {{3.0f, 128.0f, 11}, {3.0f, 200.0f, 11}, {0.3f, 0.0f, 29}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.alpha);
        player p;
        p.begin_appear(r.size, r.alpha);
        EXPECT_EQ(p.state, SHIP_APPEARING);
        EXPECT_EQ(p.animation_ms, animation_frames_ms(r.frames));
        // the frames the appear lasts at 60 a second shrink the shell onto the ship
        p.animate();
        EXPECT_EQ(p.draw_size, r.size) << "the first frame shows the appear as it begins";
        EXPECT_EQ(p.draw_alpha, r.alpha);
        for (int frame = 2; frame <= r.frames; ++frame) {
            p.animate();
            ASSERT_LE(p.draw_alpha, 255.0f) << "the drawn alpha keeps to one byte";
        }
        // By the last frame the shell has shrunk to cube_size or a hair less.
        EXPECT_LE(p.draw_size, p.cube_size + 0.001f);
        // A hundred further frames beyond the length must still keep alpha within a byte.
        for (int frame = 0; frame < 100; ++frame) {
            p.animate();
            ASSERT_LE(p.draw_alpha, 255.0f);
        }
        EXPECT_EQ(p.state, SHIP_APPEARING) << "frames alone end nothing";
        p.advance(p.animation_ms - 1);
        EXPECT_EQ(p.state, SHIP_APPEARING);
        p.advance(1);
        EXPECT_EQ(p.state, SHIP_ACTIVE);
    }
}

// However long the ticks, the appear and the explosion end on the first tick at or after
// their length: within one tick of it.
TEST(PlayerAnimation, TheTickEndsTheAnimationsWithinOneTickOfTheirLength) {
    // Tick lengths that do not divide the animation lengths. For each, elapsed must land in
    // [length, length + tick).
    for (int tick_ms : {30, 55, 75, 200}) {
        SCOPED_TRACE(tick_ms);
        player appearing, exploding;
        appearing.begin_appear(3.0f, 128.0f);
        exploding.explode();
        // Both players are driven through ship pointers, so advance, state and animation_ms are
        // reached through the ship type.
        for (ship* s : {static_cast<ship*>(&appearing), static_cast<ship*>(&exploding)}) {
            const int length = s->animation_ms;
            int elapsed = 0;
            while (s->state == SHIP_APPEARING || s->state == SHIP_EXPLODING) {
                s->advance(tick_ms);
                elapsed += tick_ms;
            }
            EXPECT_GE(elapsed, length);
            EXPECT_LT(elapsed, length + tick_ms);
        }
        EXPECT_EQ(appearing.state, SHIP_ACTIVE);
        EXPECT_EQ(exploding.state, SHIP_STOPPED);
    }
}

using PlayerDrawing = ships_gl_test;

TEST_F(PlayerDrawing, GuidesShowRedLeftAndBlueRight) {
    player p;
    p.set_position(5, 5, 19);
    p.direction = 2; // +y on the +z face: left is -x, right is +x
    // The fixture looks down on the +z face with screen right as +x, so pixels 0.8 units either
    // side of the ship fall on the two guides.
    p.print(0, false);
    p.print_guides(1, 3);
    unsigned char ship_px[4], left_px[4], right_px[4];
    pixel_at(5, 5, 19, ship_px);
    pixel_at(4.2, 5, 19, left_px);
    pixel_at(5.8, 5, 19, right_px);
    // Full red and full blue under the ship itself, while the left side should read mostly red and
    // the right side mostly blue.
    EXPECT_EQ(ship_px[0], 255);
    EXPECT_EQ(ship_px[2], 255);
    EXPECT_GT(left_px[0], 150);
    EXPECT_LT(left_px[2], 80);
    EXPECT_LT(right_px[0], 80);
    EXPECT_GT(right_px[2], 150);
}

} // namespace
