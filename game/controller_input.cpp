// controller_input.cpp - controller slots, and the primary controller's presses as commands.
#include "controller_input.h"

#include "text_file.h"

#include <cstdio>
#include <string_view>

namespace controller_input {

std::string platform_mappings(const std::string& file, const char* platform, int max_lines, int* skipped) {
    static const std::string_view FIELD = "platform:";
    std::string taken;
    int count = 0;
    int left_out = 0;
    const std::string_view wanted = platform ? platform : "";
    size_t start = 0;
    while (platform && start < file.size()) {
        size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        const std::string_view line(file.data() + start, end - start);
        start = end + 1;
        // Read as SDL reads it: the first "platform:" of the line, its value up to a comma.
        size_t field = line.find(FIELD);
        if (field == std::string_view::npos) continue;
        size_t value = field + FIELD.size();
        size_t comma = line.find(',', value);
        if (comma == std::string_view::npos || comma - value != wanted.size() ||
            SDL_strncasecmp(line.data() + value, wanted.data(), wanted.size()) != 0)
            continue;
        if (count >= max_lines) {
            left_out++;
            continue;
        }
        taken.append(line);
        taken += '\n';
        count++;
    }
    if (skipped) *skipped = left_out;
    return taken;
}

void load_mappings() {
    // Without the file SDL keeps its built-in mappings.
    std::string file;
    if (read_text_file(MAPPING_FILE_NAME, MAPPING_FILE_MAX_BYTES, &file)) {
        int skipped = 0;
        std::string mappings = platform_mappings(file, SDL_GetPlatform(), MAX_MAPPINGS, &skipped);
        if (skipped > 0)
            std::fprintf(stderr, "Warning: Using the first %d controller mappings of %s, skipping %d\n", MAX_MAPPINGS,
                         MAPPING_FILE_NAME, skipped);
        // SDL closes the stream
        if (!mappings.empty())
            SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(mappings.data(), (int)mappings.size()), 1);
    }
}

void pads::open_slot(int device_index) {
    // SDL also announces the controllers that init() has already opened; a
    // device that holds a slot keeps that one slot.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (id >= 0 && slot_of_instance(id) >= 0) return;
    int slot = -1;
    for (int i = 0; i < MAX_CONTROLLERS; ++i) {
        if (!controllers_[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return; // a fifth controller stays closed
    SDL_GameController* handle = SDL_GameControllerOpen(device_index);
    if (!handle) return;
    controllers_[slot] = handle;
    joystick_ids_[slot] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
}

int pads::primary_slot() const {
    for (int i = 0; i < MAX_CONTROLLERS; ++i)
        if (controllers_[i]) return i;
    return -1;
}

void pads::init() {
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i)
        if (SDL_IsGameController(i)) open_slot(i);
}

void pads::shutdown() {
    for (int i = 0; i < MAX_CONTROLLERS; ++i) {
        if (controllers_[i]) SDL_GameControllerClose(controllers_[i]);
        controllers_[i] = nullptr;
        joystick_ids_[i] = -1;
    }
    next_axis_repeat_ = 0;
}

void pads::handle_device_added(const SDL_ControllerDeviceEvent& event) {
    if (SDL_IsGameController(event.which)) open_slot(event.which);
}

void pads::handle_device_removed(const SDL_ControllerDeviceEvent& event) {
    int slot = slot_of_instance(event.which);
    if (slot < 0) return;
    SDL_GameControllerClose(controllers_[slot]);
    controllers_[slot] = nullptr;
    joystick_ids_[slot] = -1;
}

bool pads::command_for_event(const SDL_ControllerButtonEvent& event, game_command* out) const {
    const int slot = slot_of_instance(event.which);
    if (slot < 0) return false;
    *out = command_for_button(event.button);
    out->pad = slot;
    out->primary = slot == primary_slot();
    return true;
}

int pads::poll_axes(unsigned int now, game_command out[2]) {
    int primary = primary_slot();
    if (primary < 0) return 0;
    // Time since the stick last acted, in unsigned arithmetic: the wrap of the
    // 32-bit clock after 49 days then holds the stick for 150 ms, not 49 days.
    Uint32 since = now - (next_axis_repeat_ - AXIS_REPEAT_MS);
    if (since < AXIS_REPEAT_MS) return 0;
    SDL_GameController* c = controllers_[primary];
    int lx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int ly = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    int tl = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    int tr = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    int n = 0;
    if (ly < -STICK_DEAD_ZONE) out[n++] = command_for_button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    else if (ly > STICK_DEAD_ZONE) out[n++] = command_for_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    if (lx < -STICK_DEAD_ZONE || tl > TRIGGER_THRESHOLD) out[n++] = command_for_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    else if (lx > STICK_DEAD_ZONE || tr > TRIGGER_THRESHOLD) out[n++] = command_for_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    for (int i = 0; i < n; ++i) out[i].pad = primary;
    if (n > 0) next_axis_repeat_ = now + AXIS_REPEAT_MS;
    return n;
}

int pads::num_connected() const {
    int n = 0;
    for (int i = 0; i < MAX_CONTROLLERS; ++i)
        if (controllers_[i]) ++n;
    return n;
}

SDL_GameController* pads::get_controller(int slot) const {
    if (slot < 0 || slot >= MAX_CONTROLLERS) return nullptr;
    return controllers_[slot];
}

int pads::slot_of_instance(SDL_JoystickID instance_id) const {
    for (int i = 0; i < MAX_CONTROLLERS; ++i)
        if (controllers_[i] && joystick_ids_[i] == instance_id) return i;
    return -1;
}

} // namespace controller_input
