// controller_input.cpp - controller slots and the primary controller's commands.
#include "controller_input.h"

namespace controller_input {

void init() {}
void shutdown() {}
void handle_device_added(const SDL_ControllerDeviceEvent&) {}
void handle_device_removed(const SDL_ControllerDeviceEvent&) {}
void handle_button_down(brelion*, const SDL_ControllerButtonEvent&) {}
void poll_axes(brelion*, unsigned int) {}
int num_connected() { return 0; }
SDL_GameController* get_controller(int) { return nullptr; }
int slot_of_instance(SDL_JoystickID) { return -1; }

} // namespace controller_input
