// controller_input.cpp - controller slots, and the primary controller's presses as commands.
#include "controller_input.h"

#include "text_file.h"

#include <cstdio>
#include <string_view>

namespace {

// Controllers by slot, null where a slot is empty; the slot index is what commands report as their
// pad.
SDL_GameController* s_controllers[controller_input::MAX_CONTROLLERS] = {};
// Instance id of each slot's joystick, -1 for an empty slot; slot_of_instance also requires an
// open controller, so a leftover id never matches.
SDL_JoystickID s_joystick_ids[controller_input::MAX_CONTROLLERS] = {-1, -1, -1, -1};
Uint32 s_next_axis_repeat = 0; // earliest time the stick may act again

// Fills the lowest empty slot, so a controller connected after a removal takes the freed slot and
// may become the primary one.
void open_slot(int device_index) {
    // SDL also announces the controllers that init() has already opened; a
    // device that holds a slot keeps that one slot.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (id >= 0 && controller_input::slot_of_instance(id) >= 0) return;
    int slot = -1;
    for (int i = 0; i < controller_input::MAX_CONTROLLERS; ++i) {
        if (!s_controllers[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return; // a fifth controller stays closed
    SDL_GameController* handle = SDL_GameControllerOpen(device_index);
    // When SDL cannot open the device, the slot stays empty and a later device may take it.
    if (!handle) return;
    s_controllers[slot] = handle;
    s_joystick_ids[slot] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
}

// Lowest occupied slot: after slot 0 is removed, slot 1 steers until a new controller fills slot
// 0.
int primary_slot() {
    for (int i = 0; i < controller_input::MAX_CONTROLLERS; ++i)
        if (s_controllers[i]) return i;
    return -1;
}

} // namespace

namespace controller_input {

// A null platform skips the loop, so the result is empty and *skipped is 0.
std::string platform_mappings(const std::string& file, const char* platform, int max_lines, int* skipped) {
    static const std::string_view FIELD = "platform:";
    std::string taken;
    int count = 0;
    int left_out = 0;
    const std::string_view wanted = platform ? platform : "";
    size_t start = 0;
    // A last line without a line feed ends at file.size(), and start then passes the end, which
    // stops the loop.
    while (platform && start < file.size()) {
        size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        const std::string_view line(file.data() + start, end - start);
        start = end + 1;
        // Read as SDL reads it: the first "platform:" of the line, its value up to a comma.
        size_t field = line.find(FIELD);
        if (field == std::string_view::npos) continue;
        size_t value = field + FIELD.size();
        // The value must end at a comma and be exactly as long as the platform name: with "Linux",
        // "platform:Linux," matches, while "platform:Linux" with no comma after it, or
        // "platform:LinuxX,", does not.
        size_t comma = line.find(',', value);
        if (comma == std::string_view::npos || comma - value != wanted.size() ||
            SDL_strncasecmp(line.data() + value, wanted.data(), wanted.size()) != 0)
            continue;
        // Matching lines past the limit are still scanned so that *skipped counts all of them.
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

void init() {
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
    // Only joysticks that SDL can map as game controllers get a slot.
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i)
        if (SDL_IsGameController(i)) open_slot(i);
}

void shutdown() {
    for (int i = 0; i < MAX_CONTROLLERS; ++i) {
        if (s_controllers[i]) SDL_GameControllerClose(s_controllers[i]);
        s_controllers[i] = nullptr;
        s_joystick_ids[i] = -1;
    }
    // With the timer at 0, the first stick push after a new init acts at once.
    s_next_axis_repeat = 0;
}

void handle_device_added(const SDL_ControllerDeviceEvent& event) {
    if (SDL_IsGameController(event.which)) open_slot(event.which);
}

void handle_device_removed(const SDL_ControllerDeviceEvent& event) {
    int slot = slot_of_instance(event.which);
    // A device that never got a slot, such as a fifth controller, is ignored.
    if (slot < 0) return;
    SDL_GameControllerClose(s_controllers[slot]);
    s_controllers[slot] = nullptr;
    s_joystick_ids[slot] = -1;
}

bool command_for_event(const SDL_ControllerButtonEvent& event, game_command* out) {
    const int slot = slot_of_instance(event.which);
    if (slot < 0) return false;
    *out = command_for_button(event.button);
    out->pad = slot;
    // Which controller is primary is decided when the press arrives, so it follows connections and
    // removals.
    out->primary = slot == primary_slot();
    return true;
}

int poll_axes(unsigned int now, game_command out[2]) {
    int primary = primary_slot();
    if (primary < 0) return 0;
    // Time since the stick last acted, in unsigned arithmetic: the wrap of the
    // 32-bit clock after 49 days then holds the stick for 150 ms, not 49 days.
    Uint32 since = now - (s_next_axis_repeat - AXIS_REPEAT_MS);
    if (since < AXIS_REPEAT_MS) return 0;
    SDL_GameController* c = s_controllers[primary];
    int lx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int ly = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    int tl = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    int tr = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    int n = 0;
    // At most one vertical and one horizontal command, so two entries in out are enough.
    if (ly < -STICK_DEAD_ZONE) out[n++] = command_for_button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    else if (ly > STICK_DEAD_ZONE) out[n++] = command_for_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    // When both sides are held, left wins, including a left trigger against a stick pushed right.
    if (lx < -STICK_DEAD_ZONE || tl > TRIGGER_THRESHOLD) out[n++] = command_for_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    else if (lx > STICK_DEAD_ZONE || tr > TRIGGER_THRESHOLD) out[n++] = command_for_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    for (int i = 0; i < n; ++i) out[i].pad = primary;
    // The timer starts only when something was written, so a stick at rest never delays the next
    // push.
    if (n > 0) s_next_axis_repeat = now + AXIS_REPEAT_MS;
    return n;
}

int num_connected() {
    int n = 0;
    for (int i = 0; i < MAX_CONTROLLERS; ++i)
        if (s_controllers[i]) ++n;
    return n;
}

SDL_GameController* get_controller(int slot) {
    if (slot < 0 || slot >= MAX_CONTROLLERS) return nullptr;
    return s_controllers[slot];
}

// The first slot with this id is taken.
int slot_of_instance(SDL_JoystickID instance_id) {
    for (int i = 0; i < MAX_CONTROLLERS; ++i)
        if (s_controllers[i] && s_joystick_ids[i] == instance_id) return i;
    return -1;
}

} // namespace controller_input
