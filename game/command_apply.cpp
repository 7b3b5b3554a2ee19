// command_apply.cpp - what each command does on each single-player screen.
#include "command_apply.h"

#include <cassert>

#include "brelion.h"
#include "hud_layout.h"
#include "save_data.h"
#include "sound_mixer.h"
#include "stage_interface.h"

namespace {

const int MAIN_MENU_BUTTONS[4] = {7, 8, 9, 10};
constexpr int INTRO_LAST_TICK = 93;
constexpr int MAIN_ROWS = 7;
constexpr int VOLUME_ROW = OPTION_GRAPHICS_FIRST + 1;

bool confirms(const game_command& c) { return c.kind == CMD_CONFIRM || c.kind == CMD_SELECT; }
bool turns_left(const game_command& c) { return c.kind == CMD_LEFT || c.kind == CMD_STEER_LEFT; }
bool turns_right(const game_command& c) { return c.kind == CMD_RIGHT || c.kind == CMD_STEER_RIGHT; }
bool on_page(int option, int first, int last) { return option >= first && option <= last; }
int wrap_main_row(int o) { return ((o % MAIN_ROWS) + MAIN_ROWS) % MAIN_ROWS; }

// ---------------------------------------------------------------------------
// The menu pages

// The typed sequence, fed every key pressed on the menu pages. On the sub-pages the
// first-key rule is off: there a repeated F7 resets instead of restarting at the second entry.
void sequence_check(brelion* game, int key, bool first_key_rule, shell_input& shell) {
    int& progress = shell.cheat_progress;
    if (progress < 0 || progress >= CHEAT_SEQUENCE_LENGTH) progress = 0;
    if (key == CHEAT_SEQUENCE[progress]) {
        if (progress == CHEAT_SEQUENCE_LENGTH - 1) {
            progress = 0;
            game->execute_action(ACTION_UNLOCK_ALL);
        } else {
            progress++;
        }
    } else if (first_key_rule && key == CHEAT_SEQUENCE[0]) {
        progress = 1;
    } else {
        progress = 0;
    }
}

// What every menu page understands unless the page used the command itself.
void main_page_command(brelion* game, const game_command& c, shell_input& shell) {
    stage_interface* ui = game->interface;
    assert(ui);
    if (c.kind == CMD_BACK) {
        // a controller's START never closes the program; one Escape too many after a
        // round must not either: the first one asks
        if (c.device != DEVICE_KEYBOARD) return;
        if (game->quit_prompt_ms > 0) shell.quit_requested = true;
        else game->quit_prompt_ms = QUIT_PROMPT_MS;
    } else if (c.kind == CMD_ROW) {
        game_commands::activate_menu_option(game, c.arg);
    } else if (confirms(c)) {
        game_commands::activate_menu_option(game, ui->actual_option);
    } else if (c.kind == CMD_DOWN) {
        ui->actual_option = wrap_main_row(ui->actual_option + 1);
    } else if (c.kind == CMD_UP) {
        ui->actual_option = wrap_main_row(ui->actual_option + MAIN_ROWS - 1);
    }
}

// Down and Up walk an options page, wrapping at its ends.
bool page_cursor(int& o, const game_command& c, int first, int last) {
    if (c.kind == CMD_DOWN) o = o == last ? first : o + 1;
    else if (c.kind == CMD_UP) o = o == first ? last : o - 1;
    else return false;
    return true;
}

// Graphics and sound page; false when the page does not use the command.
bool graphics_page(brelion* game, int& o, const game_command& c) {
    if (page_cursor(o, c, OPTION_GRAPHICS_FIRST, OPTION_GRAPHICS_LAST)) return true;
    // on the other rows Left and Right fall through to the main page
    if (c.kind == CMD_RIGHT && o == VOLUME_ROW) game->execute_action(ACTION_VOLUME_UP);
    else if (c.kind == CMD_LEFT && o == VOLUME_ROW) game->execute_action(ACTION_VOLUME_DOWN);
    else if (confirms(c)) game_commands::activate_menu_option(game, o);
    else if (c.kind == CMD_BACK) o = OPTION_SETUP_FIRST;
    else return false;
    return true;
}

// Setup page; false when the page does not use the command.
bool setup_page(brelion* game, int& o, const game_command& c) {
    if (page_cursor(o, c, OPTION_SETUP_FIRST, OPTION_SETUP_LAST)) return true;
    if (confirms(c)) game_commands::activate_menu_option(game, o);
    else if (c.kind == CMD_BACK) o = OPTION_MAIN_FIRST;
    else return false;
    return true;
}

// ---------------------------------------------------------------------------
// The controls page: fifteen key cells in rows of three, then reset and back

bool on_key_cell(int o) { return on_page(o, OPTION_CONTROLS_FIRST, OPTION_CONTROLS_RESET - 1); }

// Down and Up walk the cells column-wise and on to the two rows of words, wrapping at the ends;
// coming up from the words the cursor lands on the first column.
int controls_step(int o, int direction) {
    const int first_row_last = OPTION_CONTROLS_FIRST + KEY_COLUMNS - 1;
    const int last_row_first = OPTION_CONTROLS_RESET - KEY_COLUMNS;
    if (direction > 0) {
        if (o == OPTION_CONTROLS_BACK) return OPTION_CONTROLS_FIRST;
        if (o == OPTION_CONTROLS_RESET) return OPTION_CONTROLS_BACK;
        return o >= last_row_first ? OPTION_CONTROLS_RESET : o + KEY_COLUMNS;
    }
    if (o == OPTION_CONTROLS_BACK) return OPTION_CONTROLS_RESET;
    if (o == OPTION_CONTROLS_RESET) return last_row_first;
    return o <= first_row_last ? OPTION_CONTROLS_BACK : o - KEY_COLUMNS;
}

// Left and Right walk a row of cells, wrapping at its ends.
int controls_column_step(int o, int direction) {
    const int cell = o - OPTION_CONTROLS_FIRST;
    const int column = (cell % KEY_COLUMNS + KEY_COLUMNS + direction) % KEY_COLUMNS;
    return OPTION_CONTROLS_FIRST + cell - cell % KEY_COLUMNS + column;
}

// The key pressed while a binding waits for one: Escape takes the wait back, any other key is
// offered to the binding, and the page says what came of it. A binding that changed is saved.
void offer_key(brelion* game, int key) {
    controls_page_state& page = game->interface->controls;
    const int id = page.waiting;
    page = controls_page_state();
    if (key == SDLK_ESCAPE) return;
    int clash = -1;
    const bind_result result = game->keys.bind(id, key, &clash);
    page.message = game->keys.bind_message(id, key, result, clash);
    page.refused = result != BIND_DONE;
    if (result == BIND_DONE) game->save_progress();
}

// Controls page; false when the page does not use the command.
bool controls_page(brelion* game, int& o, const game_command& c) {
    controls_page_state& page = game->interface->controls;
    if (page.waiting >= 0) {
        // only a key can be bound: anything else takes the wait back; the repeats of the
        // confirm key still held from choosing the entry are no choice
        if (c.device != DEVICE_KEYBOARD) page = controls_page_state();
        else if (!c.repeat) offer_key(game, c.key);
        return true;
    }
    if (c.kind == CMD_DOWN) o = controls_step(o, 1);
    else if (c.kind == CMD_UP) o = controls_step(o, -1);
    else if (c.kind == CMD_RIGHT && on_key_cell(o)) o = controls_column_step(o, 1);
    else if (c.kind == CMD_LEFT && on_key_cell(o)) o = controls_column_step(o, -1);
    else if (confirms(c)) game_commands::activate_menu_option(game, o);
    else if (c.kind == CMD_BACK) game_commands::activate_menu_option(game, OPTION_CONTROLS_BACK);
    else return false;
    return true;
}

void menu_pages(brelion* game, const game_command& c, shell_input& shell) {
    stage_interface* ui = game->interface;
    assert(ui);
    const bool typed = c.device == DEVICE_KEYBOARD;
    if (on_page(ui->actual_option, OPTION_CONTROLS_FIRST, OPTION_CONTROLS_LAST)) {
        if (controls_page(game, ui->actual_option, c)) return;
        if (typed) sequence_check(game, c.key, false, shell);
    } else if (on_page(ui->actual_option, OPTION_GRAPHICS_FIRST, OPTION_GRAPHICS_LAST)) {
        // the actions may change the cursor themselves, so work on the field in place
        if (graphics_page(game, ui->actual_option, c)) return;
        if (typed) sequence_check(game, c.key, false, shell);
    } else if (on_page(ui->actual_option, OPTION_SETUP_FIRST, OPTION_SETUP_LAST)) {
        if (setup_page(game, ui->actual_option, c)) return;
        if (typed) sequence_check(game, c.key, false, shell);
    } else if (typed) {
        sequence_check(game, c.key, true, shell);
    }
    main_page_command(game, c, shell);
}

// ---------------------------------------------------------------------------
// Rounds and the browser

void browser(brelion* game, const game_command& c) {
    if (c.kind == CMD_LEFT) game->execute_action(ACTION_BROWSER_PREV);
    else if (c.kind == CMD_RIGHT) game->execute_action(ACTION_BROWSER_NEXT);
    else if (confirms(c)) game->execute_action(ACTION_BROWSER_PLAY);
    else if (c.kind == CMD_BACK) game->execute_action(ACTION_QUIT_TO_MENU);
}

void toggle_view(brelion* game) { game->view_mode = 1 - game->view_mode; }

void playing(brelion* game, const game_command& c) {
    if (game->paused) {
        if (confirms(c)) {
            game->paused = false;
        } else if (c.kind == CMD_BACK) {
            game->paused = false;
            game->execute_action(ACTION_QUIT_TO_MENU);
        } else if (c.kind == CMD_VIEW && c.device == DEVICE_CONTROLLER) {
            // the pad's view button works behind the pause screen too
            toggle_view(game);
        }
        return;
    }
    if (turns_left(c)) game->execute_action(ACTION_TURN_LEFT);
    else if (turns_right(c)) game->execute_action(ACTION_TURN_RIGHT);
    else if (c.kind == CMD_VIEW) toggle_view(game);
    else if (confirms(c) && game->actual_stage == STAGE_TRAINING) game->execute_action(ACTION_LOAD_ENEMY);
    else if (c.kind == CMD_BACK) game_commands::pause_round(game);
}

void round_screens(brelion* game, const game_command& c) {
    switch (game->status) {
    case STATUS_PLAYING: playing(game, c); break;
    case STATUS_TUTORIAL:
        if (turns_left(c)) game->execute_action(ACTION_TURN_LEFT);
        else if (turns_right(c)) game->execute_action(ACTION_TURN_RIGHT);
        else if (c.kind == CMD_VIEW) toggle_view(game);
        else if (confirms(c)) game_commands::next_tutorial_step(game);
        else if (c.kind == CMD_BACK) game->execute_action(ACTION_QUIT_TO_MENU);
        break;
    case STATUS_CRASHED:
        if (confirms(c)) game->execute_action(ACTION_RETRY);
        else if (c.kind == CMD_BACK) game->execute_action(ACTION_QUIT_TO_MENU);
        break;
    case STATUS_STAGE_OVER:
        if (confirms(c)) game_commands::confirm_result(game);
        else if (c.kind == CMD_BACK) game->execute_action(ACTION_QUIT_TO_MENU);
        break;
    default: break;
    }
}

// Keys and the controller: everything but a point on the screen.
void press(brelion* game, const game_command& c, shell_input& shell) {
    const int status = game->status;
    if (game->actual_stage == STAGE_MENU) {
        if (status == STATUS_COUNTDOWN || status == STATUS_INTRO) {
            // any key skips the intro; the pad skips it with A, its other buttons
            // already work the menu behind
            if (c.device == DEVICE_KEYBOARD || c.kind == CMD_CONFIRM) game_commands::skip_intro(game);
            else menu_pages(game, c, shell);
        } else if (status == STATUS_CREDITS) {
            if (c.kind == CMD_CONFIRM || c.kind == CMD_BACK) game->execute_action(ACTION_QUIT_TO_MENU);
        } else {
            menu_pages(game, c, shell);
        }
        return;
    }
    if (status == STATUS_CREDITS) {
        if (c.kind == CMD_CONFIRM || c.kind == CMD_BACK) {
            game->execute_action(ACTION_QUIT_TO_MENU);
            return;
        }
        if (game->actual_stage != STAGE_BROWSER) return;
    }
    if (game->actual_stage == STAGE_BROWSER) browser(game, c);
    else round_screens(game, c);
}

// ---------------------------------------------------------------------------
// Taps and clicks

// A press on the controls page: the entry under it is chosen as confirm would choose it, the
// wait for a key taken back if one waits.
void press_controls_page(brelion* game, float x, float y, bool land_cursor) {
    stage_interface* ui = game->interface;
    if (ui->controls.waiting >= 0) {
        ui->controls = controls_page_state();
        return;
    }
    const int entry = controls_entry_at(x, y);
    if (entry < 0) return;
    if (land_cursor) ui->actual_option = OPTION_CONTROLS_FIRST + entry;
    game_commands::activate_menu_option(game, OPTION_CONTROLS_FIRST + entry);
}

// A press on an options page: the row under it is chosen as confirm would choose it (on
// the volume row the half picks down or up); outside the rows nothing happens. A click
// also lands the cursor on the row, as the keys would; a tap leaves it where it was.
// False when no options page is shown.
bool press_option_page(brelion* game, float x, float y, bool land_cursor) {
    assert(game->interface);
    int& o = game->interface->actual_option;
    int first, last;
    if (on_page(o, OPTION_SETUP_FIRST, OPTION_SETUP_LAST)) {
        first = OPTION_SETUP_FIRST;
        last = OPTION_SETUP_LAST;
    } else if (on_page(o, OPTION_GRAPHICS_FIRST, OPTION_GRAPHICS_LAST)) {
        first = OPTION_GRAPHICS_FIRST;
        last = OPTION_GRAPHICS_LAST;
    } else if (on_page(o, OPTION_CONTROLS_FIRST, OPTION_CONTROLS_LAST)) {
        press_controls_page(game, x, y, land_cursor);
        return true;
    } else {
        return false;
    }
    // the graphics page has a row fewer than the setup page the layout is made for
    int row = OPTION_PAGE_ROWS.row_at(x, y);
    if (row < 0 || row > last - first) return true;
    int chosen = first + row;
    if (land_cursor) o = chosen;
    if (chosen == VOLUME_ROW) game->execute_action(x < TURN_SPLIT_X ? ACTION_VOLUME_DOWN : ACTION_VOLUME_UP);
    else game_commands::activate_menu_option(game, chosen);
    return true;
}

void tap_browser(brelion* game, float x, float y) {
    if (x < BROWSER_PREVIOUS_END) {
        game->execute_action(ACTION_BROWSER_PREV);
    } else if (x < BROWSER_PLAY_END) {
        game->execute_action(ACTION_BROWSER_PLAY);
    } else if (x <= BROWSER_BACK_AREA.x1) {
        if (BROWSER_BACK_AREA.contains(x, y)) game->execute_action(ACTION_QUIT_TO_MENU);
        else if (x <= BROWSER_PLAY_EDGE) game->execute_action(ACTION_BROWSER_PLAY);
        else game->execute_action(ACTION_BROWSER_NEXT);
    } else {
        game->execute_action(ACTION_BROWSER_NEXT);
    }
}

// The left half of the screen turns left, the right half (its middle included) right.
void turn_by_half(brelion* game, float x) {
    game->execute_action(x < TURN_SPLIT_X ? ACTION_TURN_LEFT : ACTION_TURN_RIGHT);
}

void tap_round(brelion* game, float x, float y) {
    if (game->paused) {
        game->paused = false;
        if (PAUSED_MENU_AREA.contains(x, y)) game->execute_action(ACTION_QUIT_TO_MENU);
        return;
    }
    if (game->actual_stage == STAGE_TRAINING) {
        if (TRAINING_PAUSE_AREA.contains(x, y)) game_commands::pause_round(game);
        else if (TRAINING_SPAWN_AREA.contains(x, y)) game->execute_action(ACTION_LOAD_ENEMY);
        else turn_by_half(game, x);
        return;
    }
    if (ROUND_PAUSE_AREA.contains(x, y)) game_commands::pause_round(game);
    else turn_by_half(game, x);
}

void tap_tutorial(brelion* game, float x, float y) {
    if (TUTORIAL_MENU_AREA.contains(x, y)) game->execute_action(ACTION_QUIT_TO_MENU);
    else if (TUTORIAL_NEXT_AREA.contains(x, y)) game_commands::next_tutorial_step(game);
    else turn_by_half(game, x);
}

void tap(brelion* game, float x, float y) {
    const int s = game->status;
    if (game->actual_stage == STAGE_MENU) {
        if (s == STATUS_COUNTDOWN || s == STATUS_INTRO) game_commands::skip_intro(game);
        else if (s == STATUS_CREDITS) game->execute_action(ACTION_QUIT_TO_MENU);
        else if (!press_option_page(game, x, y, false)) {
            int row = MAIN_PAGE_ROWS.row_at(x, y);
            if (row >= 0) game_commands::activate_menu_option(game, OPTION_MAIN_FIRST + row);
        }
        return;
    }
    if (s == STATUS_CREDITS) {
        game->execute_action(ACTION_QUIT_TO_MENU);
        return;
    }
    if (game->actual_stage == STAGE_BROWSER) {
        tap_browser(game, x, y);
        return;
    }
    switch (s) {
    case STATUS_PLAYING: tap_round(game, x, y); break;
    case STATUS_CRASHED: game->execute_action(ACTION_RETRY); break;
    case STATUS_STAGE_OVER: game_commands::confirm_result(game); break;
    case STATUS_TUTORIAL: tap_tutorial(game, x, y); break;
    default: break;
    }
}

void click(brelion* game, float x, float y) {
    if (game->paused) {
        game->paused = false;
    } else if (game->actual_stage == STAGE_MENU) {
        if (game->status == STATUS_COUNTDOWN || game->status == STATUS_INTRO) {
            // the click leaves the buttons as they are, unlike a key
            game->intro_counter = INTRO_LAST_TICK;
            game->request_status(STATUS_MENU);
        } else if (game->status == STATUS_CREDITS || !press_option_page(game, x, y, true)) {
            // the options pages choose the row under the pointer and never start a
            // game; on the main page a click anywhere starts one
            game->execute_action(ACTION_NEW_GAME);
        }
    } else if (game->status == STATUS_CRASHED) {
        game->execute_action(ACTION_RETRY);
    } else if (game->status == STATUS_STAGE_OVER) {
        game_commands::confirm_result(game);
    }
}

} // namespace

void apply_command(brelion* game, const game_command& c, shell_input& shell) {
    if (!game || is_split_status(game->status)) return;
    // only the controller in the lowest slot works these screens
    if (c.device == DEVICE_CONTROLLER && !c.primary) return;
    if (c.kind == CMD_PAUSE) {
        // a round left alone by its player pauses as Escape would; menus and every other state go on
        if (game->status == STATUS_PLAYING && !game->paused && game->actual_stage != STAGE_MENU &&
            game->actual_stage != STAGE_BROWSER)
            game_commands::pause_round(game);
        return;
    }
    if (c.kind == CMD_POINT) {
        if (c.device == DEVICE_TOUCH) tap(game, c.x, c.y);
        else click(game, c.x, c.y);
        return;
    }
    press(game, c, shell);
}

namespace game_commands {

void skip_intro(brelion* game) {
    game->request_status(STATUS_MENU);
    game->intro_counter = INTRO_LAST_TICK;
    assert(game->interface);
    game->interface->activate_buttons(MAIN_MENU_BUTTONS, 4);
}

void activate_menu_option(brelion* game, int option) {
    stage_interface* ui = game->interface;
    assert(ui);
    if (on_key_cell(option)) {
        ui->controls = controls_page_state();
        ui->controls.waiting = option - OPTION_CONTROLS_FIRST;
        return;
    }
    switch (option) {
    case 0: game->execute_action(ACTION_NEW_GAME); break;
    case 1: game->execute_action(ACTION_CONTINUE); break;
    case 2: game->execute_action(ACTION_TRAINING); break;
    case 3: game->execute_action(ACTION_BROWSER); break;
    case 4: game->request_status(STATUS_SPLIT_JOIN); break; // the shell opens the join screen empty
    case 5: ui->actual_option = OPTION_SETUP_FIRST; break;
    case 10: ui->actual_option = OPTION_GRAPHICS_FIRST; break;
    case 11: game->execute_action(ACTION_CYCLE_COLOR); break;
    case 12: game->execute_action(ACTION_TOGGLE_DIFFICULTY); break;
    case OPTION_SETUP_CONTROLS:
        ui->actual_option = OPTION_CONTROLS_FIRST;
        ui->controls = controls_page_state();
        break;
    case 14: ui->actual_option = OPTION_MAIN_FIRST; break;
    case 30: game->execute_action(ACTION_TOGGLE_SOUND); break;
    case 31: break; // the volume row changes with left and right only
    case 32:
        // the shell follows the setting with the window
        game->fullscreen = !game->fullscreen;
        game->save_progress();
        break;
    case 33: ui->actual_option = OPTION_SETUP_FIRST; break;
    case OPTION_CONTROLS_RESET:
        game->keys.reset();
        game->save_progress();
        ui->controls = controls_page_state();
        ui->controls.message = "EVERY KEY BACK TO ITS DEFAULT";
        break;
    case OPTION_CONTROLS_BACK:
        ui->controls = controls_page_state();
        ui->actual_option = OPTION_SETUP_CONTROLS;
        break;
    default: game->request_status(STATUS_CREDITS); break; // row 6 and any stray cursor
    }
}

void pause_round(brelion* game) {
    game->paused = true;
    assert(game->mixer);
    game->mixer->stop_travel();
}

void confirm_result(brelion* game) {
    if (game->round_result == ROUND_LOST) game->execute_action(ACTION_RETRY);
    else game->next_level();
}

void next_tutorial_step(brelion* game) {
    if (tutorial_takes_next(game->tutorial_step)) game->step_tutorial();
}

} // namespace game_commands
