// controller_input.h - up to four game controllers in numbered slots; the first one drives the game.
#pragma once

#include <SDL.h>

class brelion;

// The primary controller is the one in the lowest occupied slot: only it
// steers menus and rounds here. The split-screen screens read every slot
// through get_controller and handle their buttons themselves.
namespace controller_input {

constexpr int MAX_CONTROLLERS = 4;
// A stick counts only beyond these values (signed 16-bit axis units).
constexpr int STICK_DEAD_ZONE = 12000;
// A trigger counts only above this value.
constexpr int TRIGGER_THRESHOLD = 8000;
// A held stick or trigger repeats its command this often.
constexpr unsigned int AXIS_REPEAT_MS = 150;

// Loads "gamecontrollerdb.txt" from the working directory when present and
// opens every controller already connected. Called once after SDL_Init.
void init();
// Closes every open controller and empties its slot.
void shutdown();

// event.which is a device index here.
void handle_device_added(const SDL_ControllerDeviceEvent& event);
// event.which is a joystick instance id here; only the first matching slot is freed.
void handle_device_removed(const SDL_ControllerDeviceEvent& event);

// Buttons of the primary controller outside the split-screen states.
void handle_button_down(brelion* game, const SDL_ControllerButtonEvent& event);
// Left stick and triggers of the primary controller, once per frame; `now`
// is SDL_GetTicks time in milliseconds.
void poll_axes(brelion* game, unsigned int now);

// Number of occupied slots, 0..4.
int num_connected();
// The slot's controller; null for an empty slot or a slot outside 0..3.
SDL_GameController* get_controller(int slot);
// Index of the slot whose controller has this joystick instance id, or -1.
int slot_of_instance(SDL_JoystickID instance_id);

// Commands that controllers and touch reach the same way.
// Leaves the intro for the main menu with its four buttons showing.
void skip_intro(brelion* game);
// Chooses a row of the menu pages by cursor value (0..6 main, 10..13 setup,
// 30..33 graphics and sound); the volume row and unknown values of the
// option pages do nothing, anything else off the pages opens the credits.
void activate_menu_option(brelion* game, int option);
// Pauses a running round and silences the engine.
void pause_round(brelion* game);
// Confirm on the result screen: retry a lost round, else go on.
void confirm_result(brelion* game);
// "Next" in the tutorial, except in the two steps that end by themselves.
void next_tutorial_step(brelion* game);

} // namespace controller_input
