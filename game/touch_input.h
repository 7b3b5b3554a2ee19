// touch_input.h - finger taps turned into commands by where they land on the 480 x 272 screen.
#pragma once

#include <SDL.h>

#include "game_command.h"

namespace touch_input {

// Width and height of the logical screen the tap regions are laid out in.
constexpr float SCREEN_W = 480.0f;
constexpr float SCREEN_H = 272.0f;

// A tap: only the event's normalised x and y are used (y grows downwards there).
game_command command_for_finger(const SDL_TouchFingerEvent& event);

// Row 0..6 of the seven-row main menu page under the logical point, or -1.
// A point on the border of two rows belongs to the upper row.
int main_page_row(float x, float y);
// Row 0..4 of the options pages' rows under the logical point, or -1; the graphics and
// sound page has only rows 0..3.
int option_page_row(float x, float y);

} // namespace touch_input
