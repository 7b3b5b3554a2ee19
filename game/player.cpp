// player.cpp - the person's light-cycle: trail, crash codes, animations and guides.
#include "player.h"

player::player()
    : start_x(0), start_y(0), start_z(0), start_orientation(1), start_heading(1), start_face(0),
      color_index(0) {
    change_color(0);
}
void player::change_color(int index) {
    color_index = index;
    const int row = (index == 0 || index == 1) ? index : PLAYER_COLOR_COUNT - 1;
    for (int c = 0; c < 4; ++c) color[c] = PLAYER_COLORS[row][c];
}
int player::restart() { return start_face; }
int player::move(plane**, int) { return 0; }
void player::print(int, bool) {}
void player::print_guides(int, int) {}
