// Finger taps on every screen: menu rows, turning halves, hints, the tutorial and the browser.
#include <gtest/gtest.h>

#include "main.h"
#include "input_workdir.h"

#include "brelion.h"
#include "player.h"
#include "ship.h"
#include "sound_mixer.h"
#include "main.h"
#include "shell_modes.h"
#include "stage_interface.h"
#include "touch_input.h"

namespace {

// Each test starts from a fresh game on the menu stage with menu status; the tests then set the
// page, status or stage directly before tapping and read the same fields back.
class input_touch : public ::testing::Test {
protected:
    void SetUp() override {
        game = new brelion(0, 0, 1, false, 100, false);
        game->status = STATUS_MENU;
        game->actual_stage = STAGE_MENU;
    }
    void TearDown() override { delete game; }

    // A tap at a point of the 480 x 272 screen, origin bottom left.
    static SDL_TouchFingerEvent finger(float px, float py) {
        SDL_TouchFingerEvent e{};
        e.type = SDL_FINGERDOWN;
        e.x = px / 480.0f;
        // SDL fingers use 0..1 with the origin at the top left, so y is flipped: the point (240,
        // 68) becomes x 0.5 and y 1 - 68/272 = 0.75.
        e.y = 1.0f - py / 272.0f;
        return e;
    }
    void tap(float px, float py) { handle_finger_down(game, modes, finger(px, py)); }
    // A reference, so a test can both pick the menu page before a tap and read the page after it.
    int& option() { return game->interface->actual_option; }

    void start_round(int stage, game_status status) {
        // The status change_stage returns is overwritten at once, so a round can begin straight in
        // playing, tutorial or crashed state.
        game->status = game->change_stage(stage, false);
        game->status = status;
        ASSERT_NE(game->proton, nullptr);
    }
    // Computed before the tap, from the pose the tap starts from, because every turning tap
    // changes the heading the next expectation needs.
    int turned(int turn) { return turned_heading(game->proton->orientation, game->proton->heading, turn); }

    brelion* game = nullptr;
    shell_modes modes;
};

// Both layouts count y upward from the bottom, and -1 means no row. Near a border the higher point
// takes the upper row: 180.5 is main row 0 while 180.4 is row 1, and 158.0 is option row 0 while
// 157.9 is row 1. x 50 and 430 are inside both layouts, while 49.9 and 430.1 are outside.
TEST(input_touch_rows, borders_belong_to_the_upper_row) {
    struct row { float x, y; int main_row, option_row; };
    const row rows[] = {
        {200, 199.5f, 0, -1}, {200, 199.6f, -1, -1}, {200, 180.5f, 0, 0},  {200, 180.4f, 1, 0},
        {200, 161.5f, 1, 0},  {200, 158.0f, 2, 0},   {200, 157.9f, 2, 1},  {200, 134.0f, 3, 1},
        {200, 110.0f, 4, 2},  {200, 86.0f, 5, 3},    {200, 85.9f, 5, 4},   {200, 66.5f, 6, 4},
        {200, 62.0f, -1, 4},  {200, 61.9f, -1, -1},  {200, 66.4f, -1, 4},  {50, 190, 0, -1},
        {49.9f, 190, -1, -1}, {430, 170, 1, 0},
        {430.1f, 170, -1, -1},
    };
    for (const row& r : rows) {
        // The point is streamed into the message so a failing row names its coordinates.
        EXPECT_EQ(touch_input::main_page_row(r.x, r.y), r.main_row) << r.x << "," << r.y;
        EXPECT_EQ(touch_input::option_page_row(r.x, r.y), r.option_row) << r.x << "," << r.y;
    }
}

TEST_F(input_touch, without_a_game_nothing_happens) {
    SDL_TouchFingerEvent e{};
    handle_finger_down(nullptr, modes, e);
}

// actual_option holds the page being shown. Each row taps one point and checks the page and status
// that result. Main row 5 on page 0 opens page 10, and setup row 4 on page 10 returns to page 0.
// Taps outside every row leave the page unchanged.
TEST_F(input_touch, menu_rows_act_directly_on_each_page) {
    struct row { int page, px, py, option, status; };
    const row rows[] = {
        {0, 200, 95, 10, STATUS_MENU},       // main row 5: options
        {2, 200, 72, 2, STATUS_CREDITS},     // main row 6: credits
        {0, 200, 40, 0, STATUS_MENU},        // below every row
        {0, 20, 190, 0, STATUS_MENU},        // left of the rows
        {13, 200, 170, 30, STATUS_MENU},     // setup row 0: graphics and sound
        {10, 200, 98, 40, STATUS_MENU},      // setup row 3: controls
        {10, 200, 74, 0, STATUS_MENU},       // setup row 4: back
        {31, 200, 98, 10, STATUS_MENU},      // graphics row 3: back
        {30, 200, 74, 30, STATUS_MENU},      // graphics has no row 4
        {30, 200, 40, 30, STATUS_MENU},      // below the four rows
    };
    for (const row& r : rows) {
        option() = r.page;
        // Reset for every row, because the credits row leaves STATUS_CREDITS behind.
        game->status = STATUS_MENU;
        tap((float)r.px, (float)r.py);
        EXPECT_EQ(option(), r.option) << "page " << r.page << " at " << r.px << "," << r.py;
        EXPECT_EQ(game->status, r.status) << "page " << r.page << " at " << r.px << "," << r.py;
    }
}

// On page 30 the row at y 146 sets the volume. A tap at x 100 lowers it and a tap at x 240 raises
// it, so the centre line counts as the raising side.
TEST_F(input_touch, volume_row_splits_at_the_middle) {
    option() = 30;
    tap(100, 146);
    // Read after the first tap, so the second tap is measured against the lowered value and not
    // against the starting one.
    int lowered = game->mixer->volume;
    EXPECT_LT(lowered, 100);
    tap(240, 146);
    EXPECT_GT(game->mixer->volume, lowered);
    EXPECT_EQ(option(), 30); // the tap acts without moving the cursor
}

TEST_F(input_touch, row_four_opens_split_screen_with_empty_slots) {
    // through the shell, whose join screen opens empty whatever an earlier visit left in it
    shell_modes modes;
    modes.menu.set_slot_source(1, split_screen_menu::SOURCE_KEYS_JL);
    SDL_Event e{};
    // Only tfinger is filled; the union's shared type field still reads SDL_FINGERDOWN, because
    // finger() sets it.
    e.tfinger = finger(200, 114);
    handle_event(game, modes, e);
    EXPECT_EQ(game->status, STATUS_SPLIT_JOIN);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(modes.menu.slot_input_source(s), split_screen_menu::SOURCE_EMPTY);
}

TEST_F(input_touch, continue_row_does_not_start_a_new_game) {
    option() = 0;
    game->tutorial_active = false;
    // By the table above, y 166 lies in main row 1, between 180.4 and 161.5.
    tap(200, 166);
    EXPECT_FALSE(game->tutorial_active);
    EXPECT_NE(game->proton, nullptr);
    EXPECT_NE(game->actual_stage, STAGE_MENU);
}

// The intro leaves to the menu, and the credits leave their status, from a tap in any corner.
TEST_F(input_touch, intro_and_credits_take_a_tap_anywhere) {
    game->status = STATUS_INTRO;
    tap(5, 5);
    EXPECT_EQ(game->status, STATUS_MENU);
    EXPECT_EQ(game->intro_counter, 93);
    game->status = STATUS_CREDITS;
    tap(470, 260);
    EXPECT_NE(game->status, STATUS_CREDITS);
}

TEST_F(input_touch, split_screen_ignores_touches) {
    for (int stage : {STAGE_MENU, STAGE_BROWSER, STAGE_SPLIT}) {
        // Every split-screen status is tried on three stages. Three taps at scattered points must
        // leave the status, the stage and the page unchanged.
        for (game_status status : {STATUS_SPLIT_JOIN, STATUS_SPLIT_MAP, STATUS_SPLIT_MATCH, STATUS_SPLIT_OVER}) {
            game->actual_stage = stage;
            game->status = status;
            option() = 0;
            tap(200, 190);
            tap(100, 100);
            tap(300, 20);
            EXPECT_EQ(game->status, status);
            EXPECT_EQ(game->actual_stage, stage);
            EXPECT_EQ(option(), 0);
        }
    }
}

TEST_F(input_touch, halves_turn_and_the_middle_turns_right) {
    start_round(1, STATUS_PLAYING);
    struct row { float x; int turn; };
    // x 240 turns right and 239.5 turns left, so the two halves divide between these points.
    const row rows[] = {{100, TURN_LEFT}, {400, TURN_RIGHT}, {240, TURN_RIGHT}, {239.5f, TURN_LEFT}};
    for (const row& r : rows) {
        int expected = turned(r.turn);
        tap(r.x, 100);
        EXPECT_EQ(game->proton->heading, expected) << "x " << r.x;
    }
}

TEST_F(input_touch, pause_hint_pauses_and_paused_taps_resume_or_leave) {
    start_round(1, STATUS_PLAYING);
    int heading = game->proton->heading;
    // The heading stays the same, so the pause hint takes the tap instead of turning the ship.
    tap(260, 18);
    EXPECT_TRUE(game->paused);
    EXPECT_EQ(game->proton->heading, heading);

    tap(100, 100); // anywhere else only resumes
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->proton->heading, heading);
    EXPECT_EQ(game->actual_stage, 1);

    // (232, 4) also pauses, so the hint covers that corner too; a later tap at (290, 110) leaves
    // the round for the menu.
    tap(232, 4);
    EXPECT_TRUE(game->paused);
    tap(290, 110);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

TEST_F(input_touch, training_has_its_own_pause_and_enemy_hints) {
    start_round(STAGE_TRAINING, STATUS_PLAYING);
    int ships = game->ship_count;
    // In training, (60, 20) adds an enemy ship. (260, 18), the point that pauses a normal stage,
    // only turns here, and (300, 30) pauses.
    tap(60, 20);
    EXPECT_GT(game->ship_count, ships);
    EXPECT_FALSE(game->paused);
    tap(260, 18); // the stage pause hint is a plain right turn here
    EXPECT_FALSE(game->paused);
    tap(300, 30);
    EXPECT_TRUE(game->paused);
}

TEST_F(input_touch, tutorial_regions) {
    start_round(1, STATUS_TUTORIAL);
    game->tutorial_step = 3;
    // At step 3 a tap in the middle advances the tutorial. At step 10 the same tap does nothing.
    tap(200, 60);
    EXPECT_EQ(game->tutorial_step, 4);

    game->tutorial_step = 10; // waits for the enemy, not for a tap
    tap(200, 60);
    EXPECT_EQ(game->tutorial_step, 10);

    // beside the centred "next", a tap turns by its half of the screen
    int left = turned(TURN_LEFT);
    // The two taps sit 12 pixels outside "next", in mirror positions on either side of the screen
    // centre.
    tap(TUTORIAL_NEXT_X - 12, 60);
    EXPECT_EQ(game->proton->heading, left);
    int right = turned(TURN_RIGHT);
    tap(480 - TUTORIAL_NEXT_X + 12, 60);
    EXPECT_EQ(game->proton->heading, right);

    // The lower hint at (250, 20) quits the tutorial to the menu.
    tap(250, 20);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

TEST_F(input_touch, browser_regions) {
    game->all_stages_unlocked = true;
    game->status = STATUS_BROWSER;
    game->actual_stage = STAGE_BROWSER;
    struct row { float x, y; int cursor; };
    // The cursor starts at 5 for each row. Taps at x 321 or at (400, 20) move it to 6, and taps at
    // x 100 or 159 move it to 4; none of them leaves the browser.
    const row moves[] = {{321, 100, 6}, {400, 20, 6}, {100, 100, 4}, {159, 200, 4}};
    for (const row& r : moves) {
        game->map_cursor = 5;
        tap(r.x, r.y);
        EXPECT_EQ(game->map_cursor, r.cursor) << r.x << "," << r.y;
        EXPECT_EQ(game->actual_stage, STAGE_BROWSER) << r.x << "," << r.y;
    }

    game->map_cursor = 2;
    // x 320 plays instead of moving on, unlike 321, and cursor 2 starts stage 3.
    tap(320, 100);
    EXPECT_EQ(game->actual_stage, 3); // plays the selection

    // Playing changed both the status and the stage, so both are restored before the back hint at
    // (300, 20) is tried.
    game->status = STATUS_BROWSER;
    game->actual_stage = STAGE_BROWSER;
    tap(300, 20);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

TEST_F(input_touch, round_over_screens_take_a_tap_anywhere) {
    start_round(1, STATUS_CRASHED);
    game->round_result = ROUND_LOST;
    // After a lost round, any tap restarts the same stage at the countdown.
    tap(10, 10);
    EXPECT_EQ(game->status, STATUS_COUNTDOWN); // retried without the fly-in
    EXPECT_EQ(game->actual_stage, 1);
}

} // namespace
