// touch_input.cpp - tap regions of every screen.
#include "touch_input.h"

#include "brelion.h"
#include "controller_input.h"
#include "stage_interface.h"

namespace {

// Closed rectangles in logical screen units.
bool inside(float x, float y, float x0, float x1, float y0, float y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

bool split_screen_status(int status) {
    return status == STATUS_SPLIT_JOIN || status == STATUS_SPLIT_MAP || status == STATUS_SPLIT_MATCH ||
           status == STATUS_SPLIT_OVER;
}

// Rows stacked downward from the centre of row 0, each `pitch` high; testing
// from the top makes a shared border belong to the upper row.
int row_at(float x, float y, float top_centre, float pitch, int rows) {
    if (x < 50.0f || x > 430.0f) return -1;
    float half = pitch * 0.5f;
    for (int i = 0; i < rows; ++i) {
        float centre = top_centre - pitch * i;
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
    if (x < 160.0f) {
        game->execute_action(ACTION_BROWSER_PREV);
    } else if (x < 255.0f) {
        game->execute_action(ACTION_BROWSER_PLAY);
    } else if (x <= 322.0f) {
        if (y >= 6.0f && y <= 40.0f) game->execute_action(ACTION_QUIT_TO_MENU);
        else if (x <= 320.0f) game->execute_action(ACTION_BROWSER_PLAY);
        else game->execute_action(ACTION_BROWSER_NEXT);
    } else {
        game->execute_action(ACTION_BROWSER_NEXT);
    }
}

// The left half of the screen turns left, the right half (its middle included) right.
void turn_by_half(brelion* game, float x) {
    game->execute_action(x < 240.0f ? ACTION_TURN_LEFT : ACTION_TURN_RIGHT);
}

void touch_round(brelion* game, float x, float y) {
    if (game->paused) {
        game->paused = false;
        if (inside(x, y, 258.0f, 330.0f, 95.0f, 128.0f)) game->execute_action(ACTION_QUIT_TO_MENU);
        return;
    }
    if (game->actual_stage == STAGE_TRAINING) {
        if (inside(x, y, 280.0f, 350.0f, 10.0f, 42.0f)) controller_input::pause_round(game);
        else if (inside(x, y, 28.0f, 102.0f, 10.0f, 42.0f)) game->execute_action(ACTION_LOAD_ENEMY);
        else turn_by_half(game, x);
        return;
    }
    if (inside(x, y, 232.0f, 300.0f, 4.0f, 34.0f)) controller_input::pause_round(game);
    else turn_by_half(game, x);
}

void touch_tutorial(brelion* game, float x, float y) {
    if (inside(x, y, 236.0f, 307.0f, 10.0f, 42.0f)) {
        game->execute_action(ACTION_QUIT_TO_MENU);
    } else if (inside(x, y, TUTORIAL_NEXT_X - 10.0f, 480.0f - TUTORIAL_NEXT_X + 10.0f,
                      TUTORIAL_NEXT_Y - 12.0f, TUTORIAL_NEXT_Y + 16.0f)) {
        controller_input::next_tutorial_step(game);
    } else {
        turn_by_half(game, x);
    }
}

} // namespace

namespace touch_input {

int main_page_row(float x, float y) { return row_at(x, y, 190.0f, 19.0f, 7); }

int option_page_row(float x, float y) { return row_at(x, y, 170.0f, 24.0f, 4); }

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
    if (chosen == OPTION_GRAPHICS_FIRST + 1) game->execute_action(x < 240.0f ? ACTION_VOLUME_DOWN : ACTION_VOLUME_UP);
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
