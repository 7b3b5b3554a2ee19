// controller_input.cpp - controller slots and the primary controller's commands.
#include "controller_input.h"

#include "brelion.h"
#include "main.h"
#include "save_data.h"
#include "sound_mixer.h"
#include "stage_interface.h"

#include <cstdio>
#include <string_view>

namespace {

SDL_GameController* s_controllers[controller_input::MAX_CONTROLLERS] = {};
SDL_JoystickID s_joystick_ids[controller_input::MAX_CONTROLLERS] = {-1, -1, -1, -1};
Uint32 s_next_axis_repeat = 0; // earliest time the stick may act again

constexpr int DIRECTION_UP = 0;
constexpr int DIRECTION_DOWN = 1;
constexpr int DIRECTION_LEFT = 2;
constexpr int DIRECTION_RIGHT = 3;

const int MAIN_MENU_BUTTONS[4] = {7, 8, 9, 10};
constexpr int INTRO_LAST_TICK = 93;
// Tutorial steps that wait for the game (the enemy reached, the first crash), not for "next".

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
    if (!handle) return;
    s_controllers[slot] = handle;
    s_joystick_ids[slot] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
}

int primary_slot() {
    for (int i = 0; i < controller_input::MAX_CONTROLLERS; ++i)
        if (s_controllers[i]) return i;
    return -1;
}

// Up and down on a page of four rows run round from first to last.
int step_page(int option, int first, int last, bool down) {
    if (down) return option == last ? first : option + 1;
    return option == first ? last : option - 1;
}

bool on_page(int option, int first, int last) { return option >= first && option <= last; }

void handle_direction(brelion* game, int d) {
    if (game->actual_stage == STAGE_MENU) {
        if (game->status == STATUS_CREDITS || !game->interface) return;
        int& o = game->interface->actual_option;
        if (on_page(o, OPTION_GRAPHICS_FIRST, OPTION_GRAPHICS_LAST)) {
            if (d == DIRECTION_UP || d == DIRECTION_DOWN)
                o = step_page(o, OPTION_GRAPHICS_FIRST, OPTION_GRAPHICS_LAST, d == DIRECTION_DOWN);
            else if (o == OPTION_GRAPHICS_FIRST + 1)
                game->execute_action(d == DIRECTION_LEFT ? ACTION_VOLUME_DOWN : ACTION_VOLUME_UP);
        } else if (on_page(o, OPTION_SETUP_FIRST, OPTION_SETUP_LAST)) {
            if (d == DIRECTION_UP || d == DIRECTION_DOWN)
                o = step_page(o, OPTION_SETUP_FIRST, OPTION_SETUP_LAST, d == DIRECTION_DOWN);
        } else if (d == DIRECTION_UP) {
            o = ((o + 6) % 7 + 7) % 7; // a stray negative cursor still lands on a row
        } else if (d == DIRECTION_DOWN) {
            o = ((o + 1) % 7 + 7) % 7;
        }
        return;
    }
    if (game->actual_stage == STAGE_BROWSER) {
        if (d == DIRECTION_LEFT) game->execute_action(ACTION_BROWSER_PREV);
        else if (d == DIRECTION_RIGHT) game->execute_action(ACTION_BROWSER_NEXT);
        return;
    }
    bool steering = (game->status == STATUS_PLAYING && !game->paused) || game->status == STATUS_TUTORIAL;
    if (!steering) return;
    if (d == DIRECTION_LEFT) game->execute_action(ACTION_TURN_LEFT);
    else if (d == DIRECTION_RIGHT) game->execute_action(ACTION_TURN_RIGHT);
}

void press_confirm(brelion* game) {
    if (game->actual_stage == STAGE_MENU) {
        if (game->status == STATUS_COUNTDOWN || game->status == STATUS_INTRO) {
            controller_input::skip_intro(game);
        } else if (game->status == STATUS_CREDITS) {
            game->execute_action(ACTION_QUIT_TO_MENU);
        } else if (!game->interface) {
            game->execute_action(ACTION_NEW_GAME);
        } else {
            controller_input::activate_menu_option(game, game->interface->actual_option);
        }
        return;
    }
    if (game->status == STATUS_CREDITS) {
        game->execute_action(ACTION_QUIT_TO_MENU);
    } else if (game->actual_stage == STAGE_BROWSER) {
        game->execute_action(ACTION_BROWSER_PLAY);
    } else if (game->status == STATUS_PLAYING) {
        if (game->paused) game->paused = false;
        else if (game->actual_stage == STAGE_TRAINING) game->execute_action(ACTION_LOAD_ENEMY);
    } else if (game->status == STATUS_CRASHED) {
        game->execute_action(ACTION_RETRY);
    } else if (game->status == STATUS_STAGE_OVER) {
        controller_input::confirm_result(game);
    } else if (game->status == STATUS_TUTORIAL) {
        controller_input::next_tutorial_step(game);
    }
}

void press_start(brelion* game) {
    if (game->actual_stage == STAGE_MENU) {
        if (game->status == STATUS_CREDITS) {
            game->execute_action(ACTION_QUIT_TO_MENU);
        } else if (game->interface) {
            int& o = game->interface->actual_option;
            if (on_page(o, OPTION_SETUP_FIRST, OPTION_SETUP_LAST)) o = OPTION_MAIN_FIRST;
            else if (on_page(o, OPTION_GRAPHICS_FIRST, OPTION_GRAPHICS_LAST)) o = OPTION_SETUP_FIRST;
            // on the main page START never quits the program
        }
        return;
    }
    int s = game->status;
    if (s == STATUS_CREDITS || game->actual_stage == STAGE_BROWSER || s == STATUS_CRASHED ||
        s == STATUS_STAGE_OVER || s == STATUS_TUTORIAL) {
        game->execute_action(ACTION_QUIT_TO_MENU);
    } else if (s == STATUS_PLAYING) {
        if (game->paused) {
            game->paused = false;
            game->execute_action(ACTION_QUIT_TO_MENU);
        } else {
            controller_input::pause_round(game);
        }
    }
}

} // namespace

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
    s_next_axis_repeat = 0;
}

void handle_device_added(const SDL_ControllerDeviceEvent& event) {
    if (SDL_IsGameController(event.which)) open_slot(event.which);
}

void handle_device_removed(const SDL_ControllerDeviceEvent& event) {
    int slot = slot_of_instance(event.which);
    if (slot < 0) return;
    SDL_GameControllerClose(s_controllers[slot]);
    s_controllers[slot] = nullptr;
    s_joystick_ids[slot] = -1;
}

void handle_button_down(brelion* game, const SDL_ControllerButtonEvent& event) {
    int primary = primary_slot();
    if (!game || primary < 0) return;
    if (event.which != s_joystick_ids[primary]) return;
    switch (event.button) {
    case SDL_CONTROLLER_BUTTON_A:
        press_confirm(game);
        break;
    case SDL_CONTROLLER_BUTTON_B:
        if (game->status == STATUS_PLAYING || game->status == STATUS_TUTORIAL)
            game->view_mode = 1 - game->view_mode;
        break;
    case SDL_CONTROLLER_BUTTON_START:
        press_start(game);
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        handle_direction(game, DIRECTION_LEFT);
        break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        handle_direction(game, DIRECTION_RIGHT);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        handle_direction(game, DIRECTION_UP);
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        handle_direction(game, DIRECTION_DOWN);
        break;
    default: // X, Y, BACK, GUIDE, the stick clicks and anything newer
        break;
    }
}

void poll_axes(brelion* game, unsigned int now) {
    int primary = primary_slot();
    if (!game || primary < 0) return;
    // Time since the stick last acted, in unsigned arithmetic: the wrap of the
    // 32-bit clock after 49 days then holds the stick for 150 ms, not 49 days.
    Uint32 since = now - (s_next_axis_repeat - AXIS_REPEAT_MS);
    if (since < AXIS_REPEAT_MS) return;
    SDL_GameController* c = s_controllers[primary];
    int lx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int ly = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    int tl = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    int tr = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    bool acted = false;
    if (ly < -STICK_DEAD_ZONE) {
        handle_direction(game, DIRECTION_UP);
        acted = true;
    } else if (ly > STICK_DEAD_ZONE) {
        handle_direction(game, DIRECTION_DOWN);
        acted = true;
    }
    if (lx < -STICK_DEAD_ZONE || tl > TRIGGER_THRESHOLD) {
        handle_direction(game, DIRECTION_LEFT);
        acted = true;
    } else if (lx > STICK_DEAD_ZONE || tr > TRIGGER_THRESHOLD) {
        handle_direction(game, DIRECTION_RIGHT);
        acted = true;
    }
    if (acted) s_next_axis_repeat = now + AXIS_REPEAT_MS;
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

int slot_of_instance(SDL_JoystickID instance_id) {
    for (int i = 0; i < MAX_CONTROLLERS; ++i)
        if (s_controllers[i] && s_joystick_ids[i] == instance_id) return i;
    return -1;
}

void skip_intro(brelion* game) {
    if (!game) return;
    game->status = STATUS_MENU;
    game->intro_counter = INTRO_LAST_TICK;
    if (game->interface) game->interface->activate_buttons(MAIN_MENU_BUTTONS, 4);
}

void activate_menu_option(brelion* game, int option) {
    if (!game) return;
    stage_interface* ui = game->interface;
    switch (option) {
    case 0: game->execute_action(ACTION_NEW_GAME); break;
    case 1: game->execute_action(ACTION_CONTINUE); break;
    case 2: game->execute_action(ACTION_TRAINING); break;
    case 3: game->execute_action(ACTION_BROWSER); break;
    case 4: game->status = STATUS_SPLIT_JOIN; break; // the shell opens the join screen empty
    case 5: if (ui) ui->actual_option = OPTION_SETUP_FIRST; break;
    case 10: if (ui) ui->actual_option = OPTION_GRAPHICS_FIRST; break;
    case 11: game->execute_action(ACTION_CYCLE_COLOR); break;
    case 12: game->execute_action(ACTION_TOGGLE_DIFFICULTY); break;
    case 13: if (ui) ui->actual_option = OPTION_MAIN_FIRST; break;
    case 30: game->execute_action(ACTION_TOGGLE_SOUND); break;
    case 31: break; // the volume row changes with left and right only
    case 32: app_toggle_fullscreen(); break;
    case 33: if (ui) ui->actual_option = OPTION_SETUP_FIRST; break;
    default: game->status = STATUS_CREDITS; break; // row 6 and any stray cursor
    }
}

void pause_round(brelion* game) {
    if (!game) return;
    game->paused = true;
    if (game->mixer) game->mixer->stop_travel();
}

void confirm_result(brelion* game) {
    if (!game) return;
    if (game->round_result == ROUND_LOST) game->execute_action(ACTION_RETRY);
    else game->next_level();
}

void next_tutorial_step(brelion* game) {
    if (!game) return;
    if (tutorial_takes_next(game->tutorial_step))
        game->step_tutorial();
}

} // namespace controller_input
