// touch_input.cpp - tap regions of every screen.
#include "touch_input.h"

#include "brelion.h"
#include "controller_input.h"
#include "hud_layout.h"
#include "stage_interface.h"

namespace {

bool split_screen_status(int status) {
    return status == STATUS_SPLIT_JOIN || status == STATUS_SPLIT_MAP || status == STATUS_SPLIT_MATCH ||
           status == STATUS_SPLIT_OVER;
}

// Testing rows from the top makes a shared border belong to the upper row.
int row_at(float x, float y, const hud_rows& rows) {
    if (x < rows.x0 || x > rows.x1) return -1;
    float half = rows.pitch * 0.5f;
    for (int i = 0; i < rows.count; ++i) {
        float centre = rows.line(i);
        if (y >= centre - half && y <= centre + half) return i;
    }
    return -1;
}

void touch_menu_page(brelion* game, float x, float y) {
    if (!game->interface || touch_input::press_option_page(game, x, y, false)) return;
    int row = touch_input::main_page_row(x, y);
    if (row >= 0) controller_input::activate_menu_option(game, OPTION_MAIN_FIRST + row);
}

void touch_browser(brelion* game, float x, float y) {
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

void touch_round(brelion* game, float x, float y) {
    if (game->paused) {
        game->paused = false;
        if (PAUSED_MENU_AREA.contains(x, y)) game->execute_action(ACTION_QUIT_TO_MENU);
        return;
    }
    if (game->actual_stage == STAGE_TRAINING) {
        if (TRAINING_PAUSE_AREA.contains(x, y)) controller_input::pause_round(game);
        else if (TRAINING_SPAWN_AREA.contains(x, y)) game->execute_action(ACTION_LOAD_ENEMY);
        else turn_by_half(game, x);
        return;
    }
    if (ROUND_PAUSE_AREA.contains(x, y)) controller_input::pause_round(game);
    else turn_by_half(game, x);
}

void touch_tutorial(brelion* game, float x, float y) {
    if (TUTORIAL_MENU_AREA.contains(x, y)) {
        game->execute_action(ACTION_QUIT_TO_MENU);
    } else if (TUTORIAL_NEXT_AREA.contains(x, y)) {
        controller_input::next_tutorial_step(game);
    } else {
        turn_by_half(game, x);
    }
}

} // namespace

namespace touch_input {

int main_page_row(float x, float y) { return row_at(x, y, MAIN_PAGE_ROWS); }

int option_page_row(float x, float y) { return row_at(x, y, OPTION_PAGE_ROWS); }

bool press_option_page(brelion* game, float x, float y, bool land_cursor) {
    if (!game || !game->interface) return false;
    int& o = game->interface->actual_option;
    int first;
    if (o >= OPTION_SETUP_FIRST && o <= OPTION_SETUP_LAST) first = OPTION_SETUP_FIRST;
    else if (o >= OPTION_GRAPHICS_FIRST && o <= OPTION_GRAPHICS_LAST) first = OPTION_GRAPHICS_FIRST;
    else return false;
    int row = option_page_row(x, y);
    if (row < 0) return true;
    int chosen = first + row;
    if (land_cursor) o = chosen;
    if (chosen == OPTION_GRAPHICS_FIRST + 1) game->execute_action(x < TURN_SPLIT_X ? ACTION_VOLUME_DOWN : ACTION_VOLUME_UP);
    else controller_input::activate_menu_option(game, chosen);
    return true;
}

void handle_finger_down(brelion* game, const SDL_TouchFingerEvent& event) {
    if (!game) return;
    float x = event.x * SCREEN_W;
    float y = (1.0f - event.y) * SCREEN_H;
    int s = game->status;
    if (split_screen_status(s)) return;

    if (game->actual_stage == STAGE_MENU) {
        if (s == STATUS_COUNTDOWN || s == STATUS_INTRO) controller_input::skip_intro(game);
        else if (s == STATUS_CREDITS) game->execute_action(ACTION_QUIT_TO_MENU);
        else touch_menu_page(game, x, y);
        return;
    }
    if (s == STATUS_CREDITS) {
        game->execute_action(ACTION_QUIT_TO_MENU);
        return;
    }
    if (game->actual_stage == STAGE_BROWSER) {
        touch_browser(game, x, y);
        return;
    }
    switch (s) {
    case STATUS_PLAYING: touch_round(game, x, y); break;
    case STATUS_CRASHED: game->execute_action(ACTION_RETRY); break;
    case STATUS_STAGE_OVER: controller_input::confirm_result(game); break;
    case STATUS_TUTORIAL: touch_tutorial(game, x, y); break;
    default: break;
    }
}

} // namespace touch_input
