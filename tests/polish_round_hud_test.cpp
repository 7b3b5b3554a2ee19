// The round HUD tells the player what is going on: the count before the start,
// the mode the round is in, and how it ended.
#include "flow_test_support.h"
#include "gfx_gl_fixture.h"

#include <cstring>

#include "game_data.h"
#include "shell_modes.h"

// Under the sanitizers, LeakSanitizer's own tracer dies at exit while Mesa's threads from
// these whole-game frames wind down; this program's leaks are left to the other GL tests.
extern "C" int __lsan_is_turned_off() { return 1; }

[[maybe_unused]] static ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new flow_scratch_dir);

namespace {

const rgba PURE_WHITE = {255, 255, 255, 255};

class round_hud : public gl_test {
protected:
    brelion* game = nullptr;

    void SetUp() override {
        gl_test::SetUp();
        if (IsSkipped()) return;
        g_custom_stage = custom_stage_slot{};
        game = new brelion(0, 0, 1, true, 100, false);
    }
    void TearDown() override { delete game; }

    // Whole frames of the game as the shell draws them; fades move one step a frame.
    void frames(int n) {
        for (int i = 0; i < n; i++) {
            clear();
            game->animate();
            game->print();
        }
    }

    // One frame as the shell's frame loop makes it.
    void shell_frame() {
        game->animate();
        shell_modes modes;
        draw_game_frame(game, modes, GFX_WINDOW_W, GFX_WINDOW_H);
    }

    // White cells of the message line, under the HUD's top row.
    int message_pixels() { return count_color(100, MESSAGE_LINE_Y - 8, 380, MESSAGE_LINE_Y + 2, PURE_WHITE, 8); }

    // The message line as read back from the HUD alone, centred as it is drawn.
    std::string message_text(int length) {
        clear();
        game->interface->print_game_interface(game->actual_stage, game->status, game->round_result,
                                              game->new_high_score, game->paused, game->countdown);
        const float x = 240.0f - 0.5f * length * 4.5f * MESSAGE_LINE_SIZE;
        return read_text(x, MESSAGE_LINE_Y, MESSAGE_LINE_SIZE, length, 4.5f);
    }

    int count_shown() {
        clear();
        game->interface->print_game_interface(game->actual_stage, game->status, game->round_result,
                                              game->new_high_score, game->paused, game->countdown);
        const std::string digit = read_text(COUNT_X, COUNT_Y, COUNT_SCALE, 1);
        return digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9' ? digit[0] - '0' : -1;
    }

    // The count as it shows in a whole frame of the game: a cell counts as lit
    // only where the digit's own white is there and its dark cells are not, so a
    // digit lost in something as bright under it reads as a block, not as itself.
    std::string count_in_frame() {
        int cells[FONT_SIZE][FONT_SIZE - 1];
        for (int r = 0; r < FONT_SIZE; r++)
            for (int c = 0; c < FONT_SIZE - 1; c++) {
                const rgba p = overlay_pixel(COUNT_X + c * COUNT_SCALE, COUNT_Y - r * COUNT_SCALE);
                cells[r][c] = p.r >= 250 && p.g >= 250 && p.b >= 250 ? 1 : 0;
            }
        return std::string(1, glyph_char(cells));
    }
};

TEST(round_hud_count, three_two_one_in_equal_thirds) {
    const int cases[][2] = {{25, 3}, {17, 3}, {16, 2}, {9, 2}, {8, 1}, {1, 1}, {0, 1}, {40, 3}};
    for (const auto& c : cases) EXPECT_EQ(countdown_number(c[0]), c[1]) << c[0];
}

TEST_F(round_hud, count_mode_engagement_and_loss_on_the_message_line) {
    game->execute_action(ACTION_CONTINUE);
    for (int t = 0; t < 500 && game->status == STATUS_FLY_IN; ++t) game->main_loop();
    ASSERT_EQ(game->status, STATUS_COUNTDOWN);

    // the count runs 3, 2, 1 over the countdown, which keeps its length
    int seen[4] = {0, 0, 0, 0};
    int ticks = 0;
    while (game->status == STATUS_COUNTDOWN && ticks < 100) {
        const int n = count_shown();
        ASSERT_TRUE(n >= 1 && n <= 3) << "tick " << ticks << " shows " << n;
        seen[n]++;
        game->main_loop();
        ticks++;
    }
    EXPECT_EQ(ticks, 25);
    EXPECT_TRUE(seen[1] > 0 && seen[2] > 0 && seen[3] > 0);
    EXPECT_GE(seen[3], seen[2]);
    ASSERT_EQ(game->status, STATUS_PLAYING);
    EXPECT_EQ(count_shown(), -1) << "no count once the round runs";

    // navigation: the line fades in and can be read
    frames(30);
    EXPECT_GT(message_pixels(), 0);
    EXPECT_EQ(message_text(15), "NAVIGATION MODE");

    // after a few seconds of play it gets out of the way
    game->age_message(5000.0f);
    frames(1);
    EXPECT_EQ(message_pixels(), 0);

    // engagement: combat is announced
    set_enemies(*game, {game->proton->face});
    game->main_loop();
    ASSERT_EQ(game->play_mode, PLAY_COMBAT);
    frames(1);
    const int first = message_pixels();
    frames(30);
    EXPECT_GT(message_pixels(), first) << "it fades in";
    EXPECT_EQ(message_text(11), "COMBAT MODE");

    // a loss stays on the line however long the player looks at it
    block_cell_under(*game, game->proton, PIECE_STATE_ENEMY);
    game->main_loop();
    ASSERT_EQ(game->round_result, ROUND_LOST);
    for (int t = 0; t < 200; ++t) game->main_loop();
    game->age_message(60000.0f);
    frames(2);
    EXPECT_GT(message_pixels(), 0);
    EXPECT_EQ(message_text(8), "YOU LOSE");
}

// Every frame of the count, from its very first, shows the number readable,
// however the round began; the shell that shrinks onto the ship is drawn
// frame by frame over the same spot.
TEST_F(round_hud, every_frame_of_the_count_reads_as_its_number) {
    game->execute_action(ACTION_CONTINUE);
    for (int t = 0; t < 500 && game->status == STATUS_FLY_IN; ++t) {
        game->main_loop();
        shell_frame();
    }
    for (const char* start : {"after the fly-in", "on a retry"}) {
        SCOPED_TRACE(start);
        if (std::strcmp(start, "on a retry") == 0) game->status = game->change_stage(game->actual_stage, false);
        ASSERT_EQ(game->status, STATUS_COUNTDOWN);
        int frame = 0;
        // two frames a tick, as the display outpaces the menu tick
        for (int tick = 0; tick < 100 && game->status == STATUS_COUNTDOWN; ++tick) {
            for (int f = 0; f < 2; f++, frame++) {
                shell_frame();
                const std::string want(1, (char)('0' + countdown_number(game->countdown)));
                ASSERT_EQ(count_in_frame(), want) << "frame " << frame;
            }
            game->main_loop();
        }
        EXPECT_GT(frame, 40);
        EXPECT_EQ(game->status, STATUS_PLAYING);
    }
}

TEST_F(round_hud, a_text_shown_at_once_is_whole_again_after_a_fade_out) {
    start_round(*game, 3);
    game->show_message("combat mode", 255);
    game->age_message(10000.0f);
    EXPECT_EQ(game->interface->buttons[BUTTON_MESSAGE]->color[3], 0);
    // back in the browser, the stage names must show
    game->execute_action(ACTION_BROWSER);
    EXPECT_EQ(game->interface->buttons[BUTTON_MESSAGE]->color[3], 255);

    // the tutorial's words never fade
    game->execute_action(ACTION_NEW_GAME);
    game->status = STATUS_TUTORIAL;
    game->step_tutorial();
    frames(40);
    game->age_message(10000.0f);
    EXPECT_EQ(game->interface->buttons[BUTTON_MESSAGE]->color[3], 255);
}

TEST_F(round_hud, result_screen_says_what_enter_does) {
    stage_interface& si = *game->interface;
    si.print_game_interface(4, STATUS_STAGE_OVER, ROUND_RUNNING, false, false, 0, false);
    EXPECT_EQ(read_text(100, 100, 1.6f, 28), "PRESS <ENTER> FOR NEXT STAGE");
    clear();
    si.print_game_interface(4, STATUS_STAGE_OVER, ROUND_RUNNING, false, false, 0, true);
    EXPECT_EQ(read_text(105, 100, 1.6f, 27), "PRESS <ENTER> TO PLAY AGAIN");

    // the game asks for the replay text exactly when Enter replays
    for (bool pick : {false, true}) {
        start_round(*game, 4);
        game->browser_pick = pick;
        game->status = STATUS_STAGE_OVER;
        clear();
        game->print();
        if (pick) EXPECT_EQ(read_text(105, 100, 1.6f, 27), "PRESS <ENTER> TO PLAY AGAIN");
        else EXPECT_EQ(read_text(100, 100, 1.6f, 28), "PRESS <ENTER> FOR NEXT STAGE");
        const int stage = game->actual_stage;
        game->next_level();
        EXPECT_EQ(game->actual_stage == stage, pick) << "Enter replays exactly when the screen says so";
    }
}

} // namespace
