// controller_input.h - up to four game controllers in numbered slots; the first one drives the game.
#pragma once

#include <SDL.h>

#include <string>

#include "game_command.h"


// The primary controller is the one in the lowest occupied slot: only it
// steers menus and rounds. The split-screen screens take every slot's presses.
namespace controller_input {

constexpr int MAX_CONTROLLERS = 4;
// A stick counts only beyond these values (signed 16-bit axis units).
constexpr int STICK_DEAD_ZONE = 12000;
// A trigger counts only above this value.
constexpr int TRIGGER_THRESHOLD = 8000;
// A held stick or trigger repeats its command this often.
constexpr unsigned int AXIS_REPEAT_MS = 150;

// Extra mappings, read from the working directory at start-up when present.
constexpr const char* MAPPING_FILE_NAME = "gamecontrollerdb.txt";
// The community mapping file is well under a megabyte; anything far beyond is not one.
constexpr unsigned int MAPPING_FILE_MAX_BYTES = 4u << 20;
// SDL compares every new mapping with all the earlier ones, so the time taken grows with
// the square of the count; the community file holds about two thousand per platform.
constexpr int MAX_MAPPINGS = 4000;

// Loads MAPPING_FILE_NAME (its first MAX_MAPPINGS mappings for this platform) and
// opens every controller already connected. Called once after SDL_Init.
void init();
// The lines of a mapping file that SDL would take on this platform - those whose
// "platform:" field names it, in any letter case - in file order, at most max_lines of
// them, each ending in a line feed. *skipped (when given) counts the ones left out
// for the limit.
std::string platform_mappings(const std::string& file, const char* platform, int max_lines, int* skipped);
// Closes every open controller and empties its slot.
void shutdown();

// event.which is a device index here.
void handle_device_added(const SDL_ControllerDeviceEvent& event);
// event.which is a joystick instance id here; only the first matching slot is freed.
void handle_device_removed(const SDL_ControllerDeviceEvent& event);

// A button of a listed controller as a command, with its slot and whether it is the primary
// one; false for a controller in no slot.
bool command_for_event(const SDL_ControllerButtonEvent& event, game_command* out);
// Left stick and triggers of the primary controller, once per frame; `now` is SDL_GetTicks
// time in milliseconds. Writes the directions held (up or down first, then left or right)
// as commands and returns how many; a held direction repeats every AXIS_REPEAT_MS.
int poll_axes(unsigned int now, game_command out[2]);
// Number of occupied slots, 0..4.
int num_connected();
// The slot's controller; null for an empty slot or a slot outside 0..3.
SDL_GameController* get_controller(int slot);
// Index of the slot whose controller has this joystick instance id, or -1.
int slot_of_instance(SDL_JoystickID instance_id);

} // namespace controller_input
