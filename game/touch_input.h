// touch_input.h - finger taps turned into game commands by where they land on the 480 x 272 screen.
#pragma once

#include <SDL.h>

class brelion;

namespace touch_input {

// Width and height of the logical screen the tap regions are laid out in.
constexpr float SCREEN_W = 480.0f;
constexpr float SCREEN_H = 272.0f;

// Only the event's normalised x and y are used (y grows downwards there).
void handle_finger_down(brelion* game, const SDL_TouchFingerEvent& event);

// Row 0..6 of the seven-row main menu page under the logical point, or -1.
// A point on the border of two rows belongs to the upper row.
int main_page_row(float x, float y);
// Row 0..3 of a four-row options page under the logical point, or -1.
int option_page_row(float x, float y);
// A press at the logical point on an options page: the row under it is chosen
// as confirm would choose it (on the volume row the half picks down or up);
// outside the rows nothing happens. A click also lands the cursor on the row,
// as the keys would; a tap leaves it where it was. False when no options page
// is shown.
bool press_option_page(brelion* game, float x, float y, bool land_cursor);

} // namespace touch_input
