// game_command.h - what a press means before anyone asks which screen is up: the command
// vocabulary every input device speaks, and the tables that turn keys and buttons into it.
#pragma once

#include <SDL.h>

class key_bindings;

// What the player asked for. Keys, controller buttons, the stick, taps and clicks all turn
// into these; what a command does depends on the screen, and is decided in one place
// (apply_command).
enum command_kind : int {
    CMD_NONE = 0,      // a press that means nothing on its own (it still counts as input)
    CMD_LEFT,          // left arrow, the one player's left key (A); the pad's left: turns, browses, lowers the volume
    CMD_RIGHT,         // right arrow, the one player's right key (D); the pad's right
    CMD_STEER_LEFT,    // Q: turns left and nothing else
    CMD_STEER_RIGHT,   // E: turns right and nothing else
    CMD_UP,            // up arrow, W; the pad's up
    CMD_DOWN,          // down arrow, S; the pad's down
    CMD_CONFIRM,       // Return, Space; the pad's A
    CMD_SELECT,        // Z: confirms like Return but does not leave the credits
    CMD_BACK,          // Escape; the pad's START
    CMD_VIEW,          // the one player's view key (V); the pad's B: chase view or overview
    CMD_ROW,           // a main-menu row by its shortcut key; arg is the row 0..6
    CMD_POINT,         // a tap or a left click at x, y of the 480 x 272 screen
    CMD_PAUSE,         // the window went out of sight or lost the focus: a round in play pauses
    CMD_COUNT
};

enum input_device : int {
    DEVICE_KEYBOARD = 0,
    DEVICE_CONTROLLER,  // buttons and the stick of the primary controller
    DEVICE_TOUCH,
    DEVICE_MOUSE,
    DEVICE_WINDOW,      // the window itself: minimised, hidden, out of focus
    DEVICE_COUNT
};

struct game_command {
    command_kind kind = CMD_NONE;
    input_device device = DEVICE_KEYBOARD;
    int arg = 0;       // CMD_ROW: the row
    int key = 0;       // the keyboard's key code: the typed sequence, the split-screen seats; 0 otherwise
    int pad = -1;      // DEVICE_CONTROLLER: the controller's slot 0..3
    bool primary = true; // DEVICE_CONTROLLER: the pad in the lowest slot, the one the single-player screens obey
    bool repeat = false; // DEVICE_KEYBOARD: a held key's repeat rather than a new press
    float x = 0.0f;    // CMD_POINT: where, y growing upwards
    float y = 0.0f;
};

// The keyboard's table: every key becomes a command, CMD_NONE for keys with no meaning. The
// fixed keys mean the same whatever the bindings; the one player's turn and view keys are
// the bindings' (the first form: the default ones).
game_command command_for_key(SDL_Keycode key, const key_bindings& keys);
game_command command_for_key(SDL_Keycode key);
// Whether the key has a meaning of its own in the keyboard's table, whatever the bindings.
bool is_fixed_key(int key);
// The primary controller's table; CMD_NONE for buttons with no meaning.
game_command command_for_button(int button);
// A tap (touch) or a left click (mouse) at a point of the logical screen.
game_command command_for_point(input_device device, float x, float y);
