// The command tables of the keyboard and the controller, and the one place that applies
// commands: a keyboard and a pad asking for the same thing get the same answer on every screen.
#include <gtest/gtest.h>

#include <functional>

#include "brelion.h"
#include "command_apply.h"
#include "input_workdir.h"
#include "player.h"
#include "sound_mixer.h"
#include "stage_interface.h"

namespace {

// command_for_key maps several keys onto one kind, as the arrow and a both give CMD_LEFT, and
// CMD_ROW carries a row number in arg: 2 for keypad 3 and t, 6 for c. Unmapped keys such as F7 and
// x give CMD_NONE yet still come back as keyboard commands.
TEST(command_tables, every_key_and_button_speaks_the_vocabulary) {
    const struct {
        SDL_Keycode key;
        command_kind kind;
        int arg;
    } keys[] = {
        {SDLK_LEFT, CMD_LEFT, 0},   {SDLK_a, CMD_LEFT, 0},         {SDLK_q, CMD_STEER_LEFT, 0},
        {SDLK_d, CMD_RIGHT, 0},     {SDLK_e, CMD_STEER_RIGHT, 0},  {SDLK_w, CMD_UP, 0},
        {SDLK_DOWN, CMD_DOWN, 0},   {SDLK_SPACE, CMD_CONFIRM, 0},  {SDLK_z, CMD_SELECT, 0},
        {SDLK_ESCAPE, CMD_BACK, 0}, {SDLK_v, CMD_VIEW, 0},         {SDLK_KP_3, CMD_ROW, 2},
        {SDLK_t, CMD_ROW, 2},       {SDLK_c, CMD_ROW, 6},          {SDLK_F7, CMD_NONE, 0},
        {SDLK_x, CMD_NONE, 0},
    };
    for (const auto& k : keys) {
        game_command c = command_for_key(k.key);
        EXPECT_EQ(c.kind, k.kind) << SDL_GetKeyName(k.key);
        EXPECT_EQ(c.arg, k.arg) << SDL_GetKeyName(k.key);
        EXPECT_EQ(c.device, DEVICE_KEYBOARD);
        EXPECT_EQ(c.key, k.key) << "the typed sequence reads every key";
    }
    const struct {
        int button;
        command_kind kind;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, CMD_CONFIRM},          {SDL_CONTROLLER_BUTTON_B, CMD_VIEW},
        {SDL_CONTROLLER_BUTTON_START, CMD_BACK},         {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, CMD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, CMD_RIGHT},   {SDL_CONTROLLER_BUTTON_DPAD_UP, CMD_UP},
        {SDL_CONTROLLER_BUTTON_X, CMD_NONE},             {SDL_CONTROLLER_BUTTON_GUIDE, CMD_NONE},
        {SDL_CONTROLLER_BUTTON_INVALID, CMD_NONE},       {1000, CMD_NONE},
    };
    // For pad buttons, unmapped, invalid and out-of-range indices such as 1000 give CMD_NONE, and
    // a pad command never carries a key code.
    for (const auto& b : buttons) {
        game_command c = command_for_button(b.button);
        EXPECT_EQ(c.kind, b.kind) << b.button;
        EXPECT_EQ(c.device, DEVICE_CONTROLLER);
        EXPECT_EQ(c.key, 0);
    }
}

// What a command can change, compared between two games.
struct snapshot {
    // The fields compared after a command; heading is -1 when there is no proton.
    int status, stage, cursor, volume, view, heading, tutorial_step, quit_prompt;
    bool paused;
    bool operator==(const snapshot& o) const {
        return status == o.status && stage == o.stage && cursor == o.cursor && volume == o.volume && view == o.view &&
               heading == o.heading && tutorial_step == o.tutorial_step && quit_prompt == o.quit_prompt &&
               paused == o.paused;
    }
};

snapshot take(const brelion& g) {
    return {g.status, g.actual_stage, g.interface->actual_option, g.mixer->volume, g.view_mode,
            g.proton ? g.proton->heading : -1, g.tutorial_step, g.quit_prompt_ms, g.paused};
}

// Puts a game on the main menu with the cursor on the given option, without running any action.
void main_menu(brelion& g, int cursor) {
    g.actual_stage = STAGE_MENU;
    g.status = STATUS_MENU;
    g.interface->actual_option = cursor;
}

// Runs ACTION_CONTINUE and then forces STATUS_PLAYING, whatever status the action left.
void round_of_stage_1(brelion& g) {
    g.execute_action(ACTION_CONTINUE);
    g.status = STATUS_PLAYING;
}

struct screen {
    const char* name;
    std::function<void(brelion&)> enter;
};

// Each entry brings a fresh game to one screen; the first and seventh entries are the ones the
// second test picks by index.
const screen SCREENS[] = {
    {"main page", [](brelion& g) { main_menu(g, 2); }},
    {"setup page", [](brelion& g) { main_menu(g, OPTION_SETUP_FIRST + 1); }},
    {"volume row", [](brelion& g) { main_menu(g, OPTION_GRAPHICS_FIRST + 1); }},
    {"credits", [](brelion& g) { main_menu(g, 0); g.status = STATUS_CREDITS; }},
    {"browser", [](brelion& g) { g.execute_action(ACTION_BROWSER); }},
    {"round", round_of_stage_1},
    {"paused round", [](brelion& g) { round_of_stage_1(g); g.paused = true; }},
    {"training", [](brelion& g) { g.execute_action(ACTION_TRAINING); g.status = STATUS_PLAYING; }},
    {"tutorial", [](brelion& g) { round_of_stage_1(g); g.status = STATUS_TUTORIAL; g.tutorial_step = 3; }},
    {"lost round", [](brelion& g) { round_of_stage_1(g); g.status = STATUS_CRASHED; g.round_result = ROUND_LOST; }},
};

class command_screens : public ::testing::Test {
protected:
    // Applies the command from the keyboard to one fresh game and from the pad to another.
    void both(const screen& s, command_kind kind, snapshot& typed, snapshot& pad) {
        // Both games are built with the same arguments and entered the same way, so any difference
        // comes from the device field alone.
        brelion by_keys(0, 0, 3, false, 50, false, false, 7);
        brelion by_pad(0, 0, 3, false, 50, false, false, 7);
        s.enter(by_keys);
        s.enter(by_pad);
        game_command c;
        c.kind = kind;
        // One shell_input serves both calls.
        shell_input shell;
        c.device = DEVICE_KEYBOARD;
        apply_command(&by_keys, c, shell);
        c.device = DEVICE_CONTROLLER;
        apply_command(&by_pad, c, shell);
        typed = take(by_keys);
        pad = take(by_pad);
    }
};

TEST_F(command_screens, keyboard_and_pad_asking_alike_are_answered_alike) {
    for (const screen& s : SCREENS) {
        for (command_kind kind : {CMD_LEFT, CMD_RIGHT, CMD_UP, CMD_DOWN, CMD_CONFIRM, CMD_BACK, CMD_VIEW}) {
            // the three places where the pad was always meant to differ are below
            if (kind == CMD_BACK && std::string(s.name) == "main page") continue;
            if (kind == CMD_VIEW && std::string(s.name) == "paused round") continue;
            snapshot typed{}, pad{};
            both(s, kind, typed, pad);
            EXPECT_TRUE(typed == pad) << s.name << ", command " << kind << ": keyboard status " << typed.status
                                      << " cursor " << typed.cursor << ", pad status " << pad.status << " cursor "
                                      << pad.cursor;
        }
    }
}

// On the main page, BACK from the keyboard opens the quit prompt for QUIT_PROMPT_MS, while from
// the pad it does nothing. In a paused round, VIEW gives VIEW_CHASE from the keyboard but
// VIEW_OVERVIEW from the pad, and both games stay paused.
TEST_F(command_screens, the_pad_never_quits_and_views_behind_the_pause) {
    snapshot typed{}, pad{};
    both(SCREENS[0], CMD_BACK, typed, pad);
    EXPECT_EQ(typed.quit_prompt, QUIT_PROMPT_MS) << "Escape on the main page asks before quitting";
    EXPECT_EQ(pad.quit_prompt, 0) << "START on the main page does nothing";
    both(SCREENS[6], CMD_VIEW, typed, pad);
    EXPECT_TRUE(typed.paused && pad.paused);
    EXPECT_EQ(typed.view, VIEW_CHASE);
    EXPECT_EQ(pad.view, VIEW_OVERVIEW);
}

} // namespace
