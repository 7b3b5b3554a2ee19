// Controller slots, the primary controller's buttons and the polled stick and triggers.
#include <gtest/gtest.h>

#include "main.h"
#include "input_workdir.h"

#include "brelion.h"
#include "input_virtual_pad.h"
#include "player.h"
#include "ship.h"
#include "sound_mixer.h"
#include "main.h"
#include "shell_modes.h"
#include "stage_interface.h"

namespace {

// Each test starts with one virtual pad attached in slot 0 and a game on the main menu.
class input_controller : public virtual_pad_test {
protected:
    void SetUp() override {
        virtual_pad_test::SetUp();
        // A skipped base SetUp leaves game null; TearDown still deletes it, which does nothing for
        // a null pointer.
        if (IsSkipped()) return;
        game = new brelion(0, 0, 1, false, 100, false);
        game->status = STATUS_MENU;
        game->actual_stage = STAGE_MENU;
        pad = attach();
    }
    void TearDown() override {
        delete game;
        virtual_pad_test::TearDown();
    }

    // Sends button b of the fixture's own pad through the button-down handler.
    void press(int b) { handle_controller_button_down(game, modes, button(pad, b)); }
    // The stick's commands of one frame, applied as the frame applies them.
    void poll(unsigned now) {
        // Axes are polled first and the queued commands applied after, in the order one frame
        // calls them.
        poll_controller_axes(game, modes, now);
        apply_commands(*game, modes);
    }
    int& option() { return game->interface->actual_option; }

    // A running round on stage 1 with the proton on its field.
    void start_round() {
        // The status change_stage returns is stored and then overwritten with STATUS_PLAYING; the
        // proton must exist for the heading checks.
        game->status = game->change_stage(1, false);
        game->status = STATUS_PLAYING;
        ASSERT_NE(game->proton, nullptr);
    }
    // The heading one turn would give from the proton's current orientation and heading, computed
    // for comparison after a press.
    int turned(int turn) {
        return turned_heading(game->proton->orientation, game->proton->heading, turn);
    }

    brelion* game = nullptr;
    SDL_JoystickID pad = -1;
};

// Three pads fill slots 0, 1 and 2; slot 3 stays empty, and -1 and 4 lie outside the slots, so all
// three give null.
TEST_F(input_controller, slots_fill_in_order_and_free_one_by_one) {
    SDL_JoystickID second = attach();
    SDL_JoystickID third = attach();
    EXPECT_EQ(modes.pads.num_connected(), 3);
    EXPECT_EQ(modes.pads.slot_of_instance(third), 2);
    for (int slot : {-1, 3, 4}) EXPECT_EQ(modes.pads.get_controller(slot), nullptr) << slot;

    // an id that names no slot changes nothing
    detach(9999);
    EXPECT_EQ(modes.pads.num_connected(), 3);

    // Detaching the first pad frees slot 0 without moving the others.
    detach(pad);
    EXPECT_EQ(modes.pads.num_connected(), 2);
    EXPECT_EQ(modes.pads.get_controller(0), nullptr);

    // slot 1 is primary now: slot 2's buttons are ignored, slot 1's count
    handle_controller_button_down(game, modes, button(third, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    EXPECT_EQ(option(), 0);
    handle_controller_button_down(game, modes, button(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    EXPECT_EQ(option(), 1);

    // a controller plugged in again takes the lowest free slot and is primary
    SDL_JoystickID again = attach();
    EXPECT_EQ(modes.pads.slot_of_instance(again), 0);
    // The second pad's presses no longer move the cursor, which stays at 1.
    handle_controller_button_down(game, modes, button(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    EXPECT_EQ(option(), 1);
}

TEST_F(input_controller, a_device_announced_again_keeps_its_one_slot) {
    // SDL announces the controllers that were already open at start-up
    SDL_ControllerDeviceEvent added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // Device index 0 names the pad already attached, so the count stays at one and a single detach
    // empties every slot.
    added.which = 0;
    modes.pads.handle_device_added(added);
    EXPECT_EQ(modes.pads.num_connected(), 1);
    detach(pad);
    EXPECT_EQ(modes.pads.num_connected(), 0);
}

TEST_F(input_controller, a_fifth_controller_stays_closed) {
    // Four more pads on top of the one from SetUp make five; only four slots fill.
    for (int i = 0; i < 4; ++i) attach();
    EXPECT_EQ(modes.pads.num_connected(), 4);
    for (int slot = 0; slot < 4; ++slot) EXPECT_NE(modes.pads.get_controller(slot), nullptr);
}

TEST_F(input_controller, without_game_or_controller_buttons_do_nothing) {
    // A null game is ignored by both the button handler and the axis poll.
    handle_controller_button_down(nullptr, modes, button(pad, SDL_CONTROLLER_BUTTON_A));
    poll_controller_axes(nullptr, modes, 1000);
    detach(pad);
    // With its pad detached, the press moves nothing.
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(option(), 0);
}

// Each row sets a cursor, presses one button and expects the new cursor with the status still
// STATUS_MENU. The main page 0 to 6, the setup page 10 to 14 and the graphics page 30 to 33 wrap
// at both ends, and left and right change nothing on rows without a value.
TEST_F(input_controller, menu_cursor_runs_round_each_page) {
    struct row { int from, button, to; };
    // A on 5 opens the setup page at 10, on 10 the graphics page at 30, on 13 the controls at 40,
    // on 14 and 33 goes back, and on 31 does nothing. On the controls page down steps by 3 (40 to
    // 43), left and right wrap inside a row of three (40 left to 42), 52 drops to 55, and down
    // from 56 wraps to 40.
    const row rows[] = {
        {0, SDL_CONTROLLER_BUTTON_DPAD_UP, 6},     {6, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0},
        {3, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 4},   {0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0},
        {10, SDL_CONTROLLER_BUTTON_DPAD_UP, 14},   {14, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 10},
        {11, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 11}, {30, SDL_CONTROLLER_BUTTON_DPAD_UP, 33},
        {33, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 30}, {32, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 32},
        // START: nothing on the main page, one page back on the others
        {0, SDL_CONTROLLER_BUTTON_START, 0},       {12, SDL_CONTROLLER_BUTTON_START, 0},
        {31, SDL_CONTROLLER_BUTTON_START, 10},
        // A on the rows that only move the cursor
        {5, SDL_CONTROLLER_BUTTON_A, 10},          {10, SDL_CONTROLLER_BUTTON_A, 30},
        {14, SDL_CONTROLLER_BUTTON_A, 0},          {33, SDL_CONTROLLER_BUTTON_A, 10},
        {31, SDL_CONTROLLER_BUTTON_A, 31},         {13, SDL_CONTROLLER_BUTTON_A, 40},
        // the controls page: the d-pad walks the cells, START goes back to its setup row
        {40, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 43}, {41, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 42},
        {40, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 42}, {52, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 55},
        {56, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 40}, {40, SDL_CONTROLLER_BUTTON_DPAD_UP, 56},
        {47, SDL_CONTROLLER_BUTTON_START, 13},     {56, SDL_CONTROLLER_BUTTON_A, 13},
    };
    for (const row& r : rows) {
        option() = r.from;
        game->status = STATUS_MENU;
        press(r.button);
        EXPECT_EQ(option(), r.to) << "from " << r.from << " button " << r.button;
        EXPECT_EQ(game->status, STATUS_MENU) << "from " << r.from << " button " << r.button;
    }
}

TEST_F(input_controller, volume_row_takes_left_and_right) {
    option() = 31;
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    // Left lowers the volume; the right shoulder then raises it above the lowered value.
    int lowered = game->mixer->volume;
    EXPECT_LT(lowered, 100);
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_GT(game->mixer->volume, lowered);
}

TEST_F(input_controller, a_on_the_main_page_opens_credits_and_split_screen) {
    // A on option 6 opens the credits.
    option() = 6;
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game->status, STATUS_CREDITS);
    // on the credits screen the cursor does not move and A goes back
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(option(), 6);
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_NE(game->status, STATUS_CREDITS);

    game->status = STATUS_MENU;
    game->actual_stage = STAGE_MENU;
    option() = 4;
    // through the shell, whose join screen opens empty whatever an earlier visit left in it
    modes.menu.set_slot_source(2, split_screen_menu::SOURCE_KEYS_AD);
    SDL_Event e{};
    // The press goes through handle_event as a full SDL event, with its controller part filled
    // from button().
    e.cbutton = button(pad, SDL_CONTROLLER_BUTTON_A);
    handle_event(game, modes, e);
    EXPECT_EQ(game->status, STATUS_SPLIT_JOIN);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(modes.menu.slot_input_source(s), split_screen_menu::SOURCE_EMPTY);
}

TEST_F(input_controller, a_skips_the_intro) {
    game->status = STATUS_INTRO;
    game->intro_counter = 12;
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game->status, STATUS_MENU);
    // A leaves the intro for the menu and sets intro_counter to 93, the counter at which the intro
    // drawing test sees the whole title.
    EXPECT_EQ(game->intro_counter, 93);
}

// In a running round a first START pauses and a second one leaves to the menu unpaused, while A
// only resumes and keeps the stage.
TEST_F(input_controller, start_pauses_then_leaves_while_a_only_resumes) {
    start_round();
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(game->paused);
    EXPECT_EQ(game->status, STATUS_PLAYING);
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->actual_stage, 1);

    press(SDL_CONTROLLER_BUTTON_START);
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

TEST_F(input_controller, browser_buttons_move_play_and_leave) {
    // all_stages_unlocked lets A play the stage under the cursor; right and the left shoulder step
    // the cursor by one.
    game->all_stages_unlocked = true;
    game->status = STATUS_BROWSER;
    game->actual_stage = STAGE_BROWSER;
    game->map_cursor = 3;
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(game->map_cursor, 4);
    press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP); // up and down do nothing here
    EXPECT_EQ(game->map_cursor, 3);
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game->actual_stage, 4);

    game->status = STATUS_BROWSER;
    game->actual_stage = STAGE_BROWSER;
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

TEST_F(input_controller, a_and_start_after_a_round_and_in_the_tutorial) {
    start_round();
    game->status = STATUS_CRASHED;
    game->round_result = ROUND_LOST;
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game->status, STATUS_COUNTDOWN); // retried without the fly-in
    game->status = STATUS_STAGE_OVER;
    // Once the stage is over, START leaves to the menu.
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);

    start_round();
    game->status = STATUS_TUTORIAL;
    game->tutorial_step = 4;
    // In the tutorial A advances step 4 to 5, but steps 5, 6, 10 and 16 ignore it.
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game->tutorial_step, 5);
    for (int waiting : {5, 6, 10, 16}) {
        game->tutorial_step = waiting;
        press(SDL_CONTROLLER_BUTTON_A);
        EXPECT_EQ(game->tutorial_step, waiting);
    }
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

TEST_F(input_controller, a_calls_an_enemy_in_training) {
    game->status = game->change_stage(STAGE_TRAINING, false);
    game->status = STATUS_PLAYING;
    int ships = game->ship_count;
    // A spawns an enemy in training, so ship_count grows.
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_GT(game->ship_count, ships);
}

// B switches view_mode between 0 and 1 in a round, even while paused, and in the tutorial, but not
// once the stage is over.
TEST_F(input_controller, b_toggles_the_view_in_rounds_and_tutorial_even_paused) {
    start_round();
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(game->view_mode, 1);
    game->paused = true;
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(game->view_mode, 0);
    game->paused = false;
    game->status = STATUS_TUTORIAL;
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(game->view_mode, 1);
    game->status = STATUS_STAGE_OVER;
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(game->view_mode, 1);
}

// The d-pad left and the right shoulder each turn once; while paused, neither they nor X change
// the heading.
TEST_F(input_controller, turns_only_while_the_round_runs) {
    start_round();
    int left = turned(TURN_LEFT);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(game->proton->heading, left);
    int right = turned(TURN_RIGHT);
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_EQ(game->proton->heading, right);

    game->paused = true;
    int before = game->proton->heading;
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    press(SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(game->proton->heading, before);
}

// The stick must pass 12000 either way: -12000 does nothing, -12001 counts as up and wraps the
// cursor from 0 to 6, and 12001 down wraps it back. The second pair is polled 1000 ms later so the
// hold from the first push has run out.
TEST_F(input_controller, stick_needs_to_pass_the_dead_zone) {
    unsigned int now = 100000;
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTY, -12000);
    poll(now);
    EXPECT_EQ(option(), 0);
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTY, -12001);
    poll(now);
    EXPECT_EQ(option(), 6);
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTY, 12000);
    poll(now + 1000);
    EXPECT_EQ(option(), 6);
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTY, 12001);
    poll(now + 1000);
    EXPECT_EQ(option(), 0);
}

TEST_F(input_controller, held_stick_repeats_every_150_ms) {
    unsigned int now = 200000;
    // A full push down moves the cursor at once, then again only when 150 ms have passed since the
    // last move.
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTY, 30000);
    poll(now);
    EXPECT_EQ(option(), 1);
    poll(now + 149);
    EXPECT_EQ(option(), 1);
    poll(now + 150);
    EXPECT_EQ(option(), 2);
    // a centred stick does not push the next repeat further away
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTY, 0);
    poll(now + 400);
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTY, 30000);
    poll(now + 401);
    EXPECT_EQ(option(), 3);

    // across the wrap of the millisecond clock the hold still lasts 150 ms
    poll(0xFFFFFF00u);
    EXPECT_EQ(option(), 4);
    poll(0xFFFFFF00u + 149u);
    EXPECT_EQ(option(), 4);
    poll(0x10u); // 272 ms later
    EXPECT_EQ(option(), 5);
    poll(0x10u + 149u);
    EXPECT_EQ(option(), 5);
}

// A trigger turns only above 8000; with the left trigger and a full right stick held together, the
// proton turns left.
TEST_F(input_controller, triggers_turn_above_8000_and_left_wins) {
    start_round();
    unsigned int now = 300000;
    set_trigger(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000);
    int before = game->proton->heading;
    poll(now);
    EXPECT_EQ(game->proton->heading, before);

    int right = turned(TURN_RIGHT);
    set_trigger(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8001);
    poll(now);
    EXPECT_EQ(game->proton->heading, right);

    set_trigger(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    set_trigger(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 8001);
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    int left = turned(TURN_LEFT);
    poll(now + 150);
    EXPECT_EQ(game->proton->heading, left);
}

TEST_F(input_controller, diagonal_acts_on_both_axes_in_one_poll) {
    // on the graphics page the volume row answers left while up moves the cursor
    option() = 32;
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTY, -20000);
    set_axis(0, SDL_CONTROLLER_AXIS_LEFTX, -20000);
    poll(400000);
    // Up is applied before left: the cursor moves from the fullscreen row 32 to the volume row 31,
    // and left then lowers the volume there.
    EXPECT_EQ(option(), 31);
    EXPECT_LT(game->mixer->volume, 100);
}

// Only this platform's lines reach SDL, read the way SDL reads them, and no more than the limit.
TEST(controller_mappings, only_this_platforms_lines_up_to_the_limit) {
    // Only lines for the asked platform are kept. Case is ignored (linux), the name must match
    // whole (Linux Mint is dropped), and the platform field must be followed by a comma (Four is
    // dropped); lines with no platform and comment lines are dropped too.
    const std::string file =
        "# Game controller mappings\n"
        "03000000000000000000000000000001,One,a:b0,platform:Linux,\n"
        "03000000000000000000000000000002,Two,a:b0,platform:Windows,\n"
        "03000000000000000000000000000003,Three,a:b0,platform:linux,\r\n"
        "03000000000000000000000000000004,Four,a:b0,platform:Linux\n"
        "03000000000000000000000000000005,Five,a:b0,platform:Linux Mint,\n"
        "03000000000000000000000000000006,Six,a:b0,\n"
        "03000000000000000000000000000007,Seven,a:b0,platform:Linux,\n"
        "03000000000000000000000000000008,Eight,a:b0,platform:Linux,";
    const std::string one = "03000000000000000000000000000001,One,a:b0,platform:Linux,\n";
    const std::string three = "03000000000000000000000000000003,Three,a:b0,platform:linux,\r\n";
    const std::string seven = "03000000000000000000000000000007,Seven,a:b0,platform:Linux,\n";
    const std::string eight = "03000000000000000000000000000008,Eight,a:b0,platform:Linux,\n";
    // Matching lines past the limit are counted as skipped: limit 2 keeps One and Three and skips
    // Seven and Eight, and limit 0 skips all four. A CRLF line is kept with its \r, and the last
    // line gains a newline.
    const struct {
        int limit;
        std::string taken;
        int skipped;
    } cases[] = {
        {100, one + three + seven + eight, 0},
        {2, one + three, 2},
        {0, "", 4},
    };
    for (const auto& c : cases) {
        int skipped = -1;
        EXPECT_EQ(c.taken, controller_input::platform_mappings(file, "Linux", c.limit, &skipped)) << c.limit;
        EXPECT_EQ(c.skipped, skipped) << c.limit;
    }
    // No line names Mac OS X, and a null pointer for the skipped count is accepted.
    EXPECT_EQ("", controller_input::platform_mappings(file, "Mac OS X", 100, nullptr));
}

} // namespace
