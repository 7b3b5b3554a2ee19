// touch_input.cpp - tap regions of every screen.
#include "touch_input.h"

namespace touch_input {

void handle_finger_down(brelion*, const SDL_TouchFingerEvent&) {}
int main_page_row(float, float) { return -1; }
int option_page_row(float, float) { return -1; }

} // namespace touch_input
