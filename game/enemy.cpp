// enemy.cpp - the computer-driven light-cycle: look-ahead, steering, trail kinds, drawing.
#include "enemy.h"

enemy::enemy()
    : start_x(0), start_y(0), start_z(0), start_orientation(1), start_heading(1), start_face(0), kind(0),
      trail_on(true) {
    color[0] = 250; color[1] = 0; color[2] = 0; color[3] = 200;
    state = SHIP_DORMANT;
}
int enemy::restart() { return start_face; }
void enemy::predict(plane**) {}
int enemy::move(plane**, int) { return 0; }
void enemy::print(int, bool) {}
