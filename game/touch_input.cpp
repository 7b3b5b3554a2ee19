// touch_input.cpp - taps as commands; where each screen's regions lie is in hud_layout.h.
#include "touch_input.h"

#include "hud_layout.h"

namespace touch_input {

game_command command_for_finger(const SDL_TouchFingerEvent& event) {
    return command_for_point(DEVICE_TOUCH, event.x * SCREEN_W, (1.0f - event.y) * SCREEN_H);
}

int main_page_row(float x, float y) { return MAIN_PAGE_ROWS.row_at(x, y); }

int option_page_row(float x, float y) { return OPTION_PAGE_ROWS.row_at(x, y); }

} // namespace touch_input
