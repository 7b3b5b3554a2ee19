// game_codes.h - the codes the whole game shares: what it is doing (status), where it is (stage)
// and what a player asks of it (action).
#pragma once

// The game's codes are enums that end in a count. A switch over one names every code (the count
// among the cases that cannot happen) and has no default unless a default is the honest answer,
// so that -Wswitch points at each switch a new code leaves out. The numbers stay what they always
// were: tests, the self-check's lines and notes name them. No code is read from outside the game
// (the save file keeps the highest stage reached as a plain number, checked where it is used), so
// every code is one of these names.

// What the game is doing now. The numbers are sparse, so STATUS_COUNT counts the statuses and
// is none itself; a switch lists it with the cases that cannot happen.
enum game_status : int {
    STATUS_PLAYING = 0,       // a round is running
    STATUS_CRASHED = 1,       // the round just ended
    STATUS_COUNTDOWN = 4,     // a short wait, then next_status
    STATUS_FLY_IN = 5,        // the camera flies to the player's light-cycle
    STATUS_MENU = 6,          // the main menu
    STATUS_STAGE_OVER = 8,    // a round's result screen
    STATUS_BROWSER = 9,       // the stage browser
    STATUS_TUTORIAL = 10,     // the tutorial is running
    STATUS_MENU_RETURN = 11,  // the main menu after leaving a stage; as STATUS_MENU
    STATUS_IDLE = 12,         // nothing beyond every tick's common steps
    STATUS_CREDITS = 13,      // the credits
    STATUS_SPLIT_JOIN = 20,   // the split-screen join screen, online too
    STATUS_SPLIT_MAP = 21,    // the split-screen map select
    STATUS_SPLIT_MATCH = 23,  // a split-screen or online match
    STATUS_SPLIT_OVER = 24,   // its result
    STATUS_INTRO = 1000,      // the intro
    STATUS_COUNT = 16         // how many statuses there are; not a status
};

// One of the split-screen screens (join, map, match, result), online ones too.
constexpr bool is_split_status(int s) {
    return s == STATUS_SPLIT_JOIN || s == STATUS_SPLIT_MAP || s == STATUS_SPLIT_MATCH || s == STATUS_SPLIT_OVER;
}

// Where the game is: the stages are played under their numbers, 1..CATALOGUE_STAGES and the
// custom stage after them; the fields that are no stage have codes of their own.
enum stage_code : int {
    STAGE_CUSTOM = 26,        // the custom stage from the map file
    STAGE_MENU = 1000,        // the main menu's field and its battle
    STAGE_TRAINING = 2000,    // the training field
    STAGE_BROWSER = 3000,     // the stage browser's miniatures
    STAGE_SPLIT = 4000,       // a split-screen or online match
    STAGE_CODE_COUNT = 5      // how many codes there are; never a stage
};

// the one vocabulary of user commands, shared by every input device; 4, 23 and 24 are unused
enum game_action : int {
    ACTION_TURN_LEFT = 0,
    ACTION_TURN_RIGHT = 1,
    ACTION_NEW_GAME = 2,
    ACTION_MENU_ENTER = 3,
    ACTION_TRAINING = 5,
    ACTION_MENU_UP = 6,
    ACTION_MENU_DOWN = 7,
    ACTION_QUIT_TO_MENU = 8,
    ACTION_LOAD_ENEMY = 9,
    ACTION_NEW_GAME_ALT = 10,
    ACTION_CONTINUE = 11,
    ACTION_BROWSER = 12,
    ACTION_MENU_BACK = 13,
    ACTION_MENU_BACK_ALT = 14,
    ACTION_CYCLE_COLOR = 15,
    ACTION_TOGGLE_DIFFICULTY = 16,
    ACTION_TOGGLE_SOUND = 17,
    ACTION_RETRY = 18,
    ACTION_BROWSER_PREV = 19,
    ACTION_BROWSER_NEXT = 20,
    ACTION_BROWSER_PLAY = 21,
    ACTION_UNLOCK_ALL = 22,
    ACTION_MENU = 25,
    ACTION_RESUME = 26,
    ACTION_CREDITS = 27,
    ACTION_VOLUME_UP = 28,
    ACTION_VOLUME_DOWN = 29,
    ACTION_COUNT              // one past the last action; not an action
};
