// enemy.cpp - the computer-driven light-cycle: look-ahead, steering, trail kinds, drawing.
#include "enemy.h"

#include <cassert>

#include "game_random.h"
#include "glinterface.h"
#include "piece.h"
#include "plane.h"
#include "terrain.h"

namespace {

// One turn from a side test answer: WAY_LEFT turns left, WAY_EITHER at random,
// and WAY_RIGHT or WAY_NONE turn right (with no free side it turns into a wall).
void steer_by(ship& s, int way) {
    if (way == WAY_EITHER)
        s.change_direction(s.random->next() % 2);
    else
        s.change_direction(way);
}

} // namespace

enemy::enemy()
    : start_x(0), start_y(0), start_z(0), start_orientation(1), start_heading(1), start_face(0),
      kind(ENEMY_KIND_PLAIN), trail_on(true) {
    color[0] = 250;
    color[1] = 0;
    color[2] = 0;
    color[3] = 200;
    state = SHIP_DORMANT;
}

int enemy::restart() {
    place_at_start(start_x, start_y, start_z, start_face, start_heading, start_orientation);
    state = SHIP_DORMANT;
    trail_on = true;
    return start_face;
}

void enemy::predict(plane** faces) {
    ahead_x = x;
    ahead_y = y;
    ahead_z = z;
    if (faces == nullptr || face < 0 || face >= kMaxFaces || faces[face] == nullptr) return;
    const plane* here = faces[face];
    const piece* first = here->pieces[0];
    if (first == nullptr || !is_step_code(direction)) return;
    const int axis = direction < 0 ? -direction : direction;
    if (axis == here->axis) return; // a direction off the face sees nothing ahead on it
    float fx = first->x, fy = first->y, fz = first->z;
    const float c0 = coord_on_axis(fx, fy, fz, axis);
    float& ahead = coord_on_axis(ahead_x, ahead_y, ahead_z, axis);
    // the last cell on the plus side is never looked at, and nothing across an edge
    if (direction > 0) {
        if (ahead < static_cast<float>(here->size) + c0 - 2.0f) ahead += 1.0f;
    } else {
        if (ahead > c0) ahead -= 1.0f;
    }
}

int enemy::move(plane** faces, int) {
    int k = -1;
    piece* cell = cell_under(faces, k);
    if (cell == nullptr) return 0;
    if (cell->taken) return cell->state;
    plane* here = faces[face];
    assert(random);

    predict(faces);
    const int a = here->find_piece_index(ahead_x, ahead_y, ahead_z);
    const int way = here->available_ways(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), direction);
    const bool blocked = a < 0 || a >= kMaxFaceCells || here->pieces[a] == nullptr || here->pieces[a]->taken;
    if (blocked) {
        steer_by(*this, way);
    } else if (random->next() % 15 == 5) {
        // now and then turn toward the roomier side although nothing blocks the way
        steer_by(*this, way);
    }

    bool lay = trail_on;
    switch (kind) {
    case ENEMY_KIND_DASHED:
        trail_on = !trail_on;
        lay = trail_on;
        break;
    case ENEMY_KIND_RANDOM:
        // a gap is always followed by a laid cell
        if (trail_on) {
            trail_on = (random->next() & 1) != 0;
            lay = trail_on;
        } else {
            trail_on = true;
            lay = true;
        }
        break;
    case ENEMY_KIND_PLAIN:
    case ENEMY_KIND_PLAIN_ALT:
    default:
        break;
    }
    if (lay) {
        cell->change_state(color, PIECE_STATE_ENEMY);
        cell->owner = ship_id;
        cell->age = -static_cast<double>(trail_count);
        ++trail_count;
        if (kind == ENEMY_KIND_RANDOM)
            for (int c = 0; c < 3; ++c) color[c] = random->next() % 200;
    }

    step_and_follow(faces, k);
    return 0;
}

void enemy::print(int, bool) const {
    if (gl == nullptr) return;
    if (state == SHIP_EXPLODING && shell_visible())
        gl->solid_cube(x, y, z, 255, 255, 255, static_cast<int>(draw_alpha), draw_size);
    gl->solid_cube(x, y, z, color[0], color[1], color[2], color[3], cube_size);
    gl->solid_cube(x, y, z, 255, 255, 255, 255, cube_size);
}
