// split_screen_match.cpp - light-cycles, crashes, viewports and the result of a split-screen match.
#include "split_screen_match.h"

namespace split_screen_match {

void start_match(brelion*, int) {}
void tick(brelion*) {}
void update_match_over(brelion*) {}
void print_match(brelion*) {}
void print_match_over(brelion*) {}
void handle_key_down(brelion*, SDL_Keycode) {}
void handle_controller_button_down(brelion*, const SDL_ControllerButtonEvent&) {}
int colision_for_slot(int) { return -1; }
int winner_slot() { return -1; }
player* player_at_slot(int) { return nullptr; }
void shutdown() {}
void viewport_layout(int, int, int, int[4][4]) {}
void start_cell(int, int, int& u, int& v) { u = 0; v = 0; }

} // namespace split_screen_match
