// player.cpp - the person's light-cycle: trail, crash codes, animations and guides.
#include "player.h"

#include <cstdlib>

#include "glinterface.h"
#include "plane.h"
#include "terrain.h"

namespace {

// How far each guide square sits from the ship's centre, on either side of its heading.
constexpr float GUIDE_OFFSET = 0.8f;
constexpr float GUIDE_SIDE = 0.35f;
constexpr int GUIDE_LEFT_COLOR[4] = {255, 30, 30, 220};
constexpr int GUIDE_RIGHT_COLOR[4] = {30, 100, 255, 220};

// Moves the point by amount along the axis and sign that a step code names; any other code, 0
// included, leaves the point where it is.
void offset_along(int code, float amount, float& px, float& py, float& pz) {
    switch (code) {
    case STEP_PLUS_X: px += amount; break;
    case STEP_MINUS_X: px -= amount; break;
    case STEP_PLUS_Y: py += amount; break;
    case STEP_MINUS_Y: py -= amount; break;
    case STEP_PLUS_Z: pz += amount; break;
    case STEP_MINUS_Z: pz -= amount; break;
    default: break;
    }
}

} // namespace

player::player()
    : start_x(0), start_y(0), start_z(0), start_orientation(1), start_heading(1), start_face(0),
      color_index(0) {
    // Fills color from row 0 at once, so a ship is drawable before any colour choice is made.
    change_color(0);
}

void player::change_color(int index) {
    color_index = index;
    // Indices 0 and 1 keep their own row; any other index, for example 5 or -1, takes row
    // PLAYER_COLOR_COUNT - 1, which is 2.
    const int row = (index == 0 || index == 1) ? index : PLAYER_COLOR_COUNT - 1;
    for (int c = 0; c < 4; ++c) color[c] = PLAYER_COLORS[row][c];
}

// Puts the ship back on its start cell, face, heading and orientation, makes it active and returns
// the start face's index to the caller.
int player::restart() {
    place_at_start(start_x, start_y, start_z, start_face, start_heading, start_orientation);
    state = SHIP_ACTIVE;
    return start_face;
}

int player::move(plane** faces, int play_mode) {
    int k = -1;
    // cell_under also sets k, which step_and_follow needs below; with no cell under the ship the
    // tick marks nothing and the ship does not step.
    piece* cell = cell_under(faces, k);
    if (cell == nullptr) return CRASH_NONE;
    const bool combat = play_mode == PLAY_MODE_COMBAT;

    // the crash is decided on the cell the tick starts on; the ship moved onto it last tick
    if (cell->taken) {
        // In combat a taken cell ends the tick: its state becomes the crash code and the ship does
        // not step.
        if (combat) return cell->state;
        // re-marking keeps the cell's age, so the tail still frees itself on its first schedule
        cell->change_state(color, PIECE_STATE_PLAYER);
        cell->owner = ship_id;
        cell->set_expiring(true);
    } else {
        cell->change_state(color, PIECE_STATE_PLAYER);
        cell->owner = ship_id;
        if (combat) {
            // Combat trails never expire; their ages count down in laying order, so the first cell
            // gets 0, the next -1, then -2.
            cell->age = -static_cast<double>(trail_count);
            ++trail_count;
            cell->expiring = false;
        } else {
            cell->set_expiring(true);
        }
    }
    step_and_follow(faces, k);
    return CRASH_NONE;
}

void player::print(int, bool) const {
    if (gl == nullptr) return;
    switch (state) {
    case SHIP_EXPLODING:
        // The shell fades with draw_alpha and grows with draw_size, while the white cube takes the
        // ship colour's own alpha.
        if (shell_visible()) gl->solid_cube(x, y, z, 255, 255, 255, static_cast<int>(draw_alpha), draw_size);
        gl->solid_cube(x, y, z, 255, 255, 255, color[3], cube_size);
        break;
    case SHIP_APPEARING:
        if (shell_visible()) gl->solid_cube(x, y, z, 255, 255, 255, static_cast<int>(draw_alpha), draw_size);
        gl->solid_cube(x, y, z, 255, 255, 255, 255, cube_size);
        break;
    case SHIP_DORMANT:
    case SHIP_ACTIVE:
    case SHIP_STOPPED:
    default:
        gl->solid_cube(x, y, z, 255, 255, 255, 255, cube_size);
        break;
    }
}

void player::print_guides(int face_orientation, int axis) const {
    if (gl == nullptr) return;
    float lx = x, ly = y, lz = z;
    float rx = x, ry = y, rz = z;
    // right_side gives the step code of the ship's right on this face; with 0 both guides stay at
    // the ship's centre.
    const int right = right_side(face_orientation, direction);
    if (right != 0) {
        offset_along(-right, GUIDE_OFFSET, lx, ly, lz);
        offset_along(right, GUIDE_OFFSET, rx, ry, rz);
    }
    const int* l = GUIDE_LEFT_COLOR;
    const int* r = GUIDE_RIGHT_COLOR;
    gl->square_3D(lx, ly, lz, l[0], l[1], l[2], l[3], GUIDE_SIDE, axis);
    gl->square_3D(rx, ry, rz, r[0], r[1], r[2], r[3], GUIDE_SIDE, axis);
}
