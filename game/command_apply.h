// command_apply.h - the one place that decides what a command does on the screen that is up.
#pragma once

#include <SDL.h>

#include "game_command.h"

class brelion;

// The main-menu key sequence that toggles all_stages_unlocked.
constexpr int CHEAT_SEQUENCE_LENGTH = 7;
constexpr int CHEAT_SEQUENCE[CHEAT_SEQUENCE_LENGTH] = {
    SDLK_F7, SDLK_F7, SDLK_F8, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_BACKSPACE};

// What commands change in the shell rather than in the game.
struct shell_input {
    bool quit_requested = false;   // the main menu's second Escape
    int cheat_progress = 0;        // index of the next expected CHEAT_SEQUENCE key
};

// Applies one command of the keyboard, the primary controller, touch, the mouse or the window
// to the game's single-player screens: the intro, the menu pages, the credits, the stage
// browser, rounds, training and the tutorial. The split-screen screens take theirs elsewhere;
// the other controllers' commands mean nothing here.
void apply_command(brelion* game, const game_command& command, shell_input& shell);

// Commands that several screens and devices reach the same way.
namespace game_commands {

// Leaves the intro for the main menu with its four buttons showing.
void skip_intro(brelion* game);
// Chooses a row of the menu pages by cursor value (0..6 main, 10..14 setup,
// 30..33 graphics and sound, 40..56 controls: a key cell waits for its key);
// the volume row and unknown values of the option pages do nothing, anything
// else off the pages opens the credits.
void activate_menu_option(brelion* game, int option);
// Pauses a running round and silences the engine.
void pause_round(brelion* game);
// Confirm on the result screen: retry a lost round, else go on.
void confirm_result(brelion* game);
// "Next" in the tutorial, except in the steps that end by themselves.
void next_tutorial_step(brelion* game);

} // namespace game_commands
