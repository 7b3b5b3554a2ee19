// ship.cpp - light-cycle movement over the faces of the field and its route finder.
#include "ship.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "camera.h"
#include "frame_time.h"
#include "game_random.h"
#include "glinterface.h"
#include "piece.h"

namespace {

// Step code of each heading, by heading code 1..6.
constexpr int HEADING_TRAVEL[7] = {0, -3, 2, -1, 3, -2, 1};

// unions slot reached by each heading, per normal axis of the face (row 0 unused).
// A heading that lies along the face normal reaches no edge.
constexpr int EDGE_SLOT[4][7] = {
    {-1, -1, -1, -1, -1, -1, -1},
    {-1, 1, 0, -1, 3, 2, -1},  // x faces: -z 1, +y 0, +z 3, -y 2
    {-1, 0, -1, 1, 2, -1, 3},  // y faces: -z 0, -x 1, +z 2, +x 3
    {-1, -1, 0, 1, -1, 2, 3},  // z faces: +y 0, -x 1, -y 2, +x 3
};

// The face exists in the list: a null list, an index outside it or an empty slot all count as absent.
bool face_ok(plane* const* faces, int index) {
    return faces != nullptr && index >= 0 && index < kMaxFaces && faces[index] != nullptr;
}

float piece_coord(const piece& p, int axis) {
    float px = p.x, py = p.y, pz = p.z;
    return coord_on_axis(px, py, pz, axis);
}

// Cells run from corner (0, 0) to corner (n-1, n-1) on every axis, so a point
// outside that box is on no cell of the face; this spares scanning its cells.
bool inside_corners(const plane& f, float px, float py, float pz) {
    const float p[3] = {px, py, pz};
    for (int a = 0; a < 3; ++a) {
        const int lo = f.corners[0][a] < f.corners[3][a] ? f.corners[0][a] : f.corners[3][a];
        const int hi = f.corners[0][a] < f.corners[3][a] ? f.corners[3][a] : f.corners[0][a];
        if (p[a] < static_cast<float>(lo) || p[a] > static_cast<float>(hi)) return false;
    }
    return true;
}

int clamp_to_int(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Float to int by truncation without the undefined cases: NaN gives 0, huge values saturate.
int truncate_to_int(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2.0e9f) return 2000000000;
    if (v <= -2.0e9f) return -2000000000;
    return static_cast<int>(v);
}

// The pictures of the appear and the explosion, one frame each.
constexpr float SHELL_MAX_SIZE = 3.0f;
constexpr float APPEAR_ALPHA_STEP = 7.0f;
constexpr float APPEAR_SIZE_STEP = 0.3f;
constexpr float EXPLOSION_SIZE_STEP = 0.1f;
constexpr float EXPLOSION_ALPHA_STEP = 7.0f;
// Longer than any animation the game starts; bounds the count for a shell that never arrives.
constexpr int MAX_ANIMATION_FRAMES = 1000;

void appear_frame(float& size, float& alpha, float cube_size) {
    // stop at 255: the colour takes only the low byte, and 256 would flash the shell invisible
    if (alpha < 255.0f) {
        alpha += APPEAR_ALPHA_STEP;
        if (alpha > 255.0f) alpha = 255.0f;
    }
    if (size > cube_size) size -= APPEAR_SIZE_STEP;
}

void explosion_frame(float& size, float& alpha) {
    if (size < SHELL_MAX_SIZE) size += EXPLOSION_SIZE_STEP;
    alpha = alpha > EXPLOSION_ALPHA_STEP ? alpha - EXPLOSION_ALPHA_STEP : 0.0f;
}

} // namespace

int appear_length_ms(float size, float alpha, float cube_size, int final_alpha) {
    // the frame that finds the shell shrunk onto the cube with its alpha reached is the last
    int frames = 0;
    for (;;) {
        ++frames;
        const bool shrunk = size <= cube_size;
        appear_frame(size, alpha, cube_size);
        if ((shrunk && alpha >= static_cast<float>(final_alpha)) || frames >= MAX_ANIMATION_FRAMES) break;
    }
    return animation_frames_ms(frames);
}

int explosion_length_ms(float alpha) {
    float size = 0.0f;
    int frames = 0;
    while (alpha > 0.0f && frames < MAX_ANIMATION_FRAMES) {
        explosion_frame(size, alpha);
        ++frames;
    }
    return animation_frames_ms(frames);
}

int heading_to_travel(int heading) {
    return (heading >= 1 && heading <= 6) ? HEADING_TRAVEL[heading] : 0;
}

int travel_to_heading(int travel) {
    for (int h = 1; h <= 6; ++h)
        if (HEADING_TRAVEL[h] == travel) return h;
    return 0;
}

int orientation_normal(int orientation) {
    return orientation_sign(orientation) * orientation_axis(orientation);
}

bool heading_allowed(int orientation, int heading) {
    const int a = orientation_axis(orientation);
    const int t = heading_to_travel(heading);
    return a != AXIS_NONE && t != 0 && std::abs(t) != a;
}

int turned_heading(int orientation, int heading, int turn) {
    if (!heading_allowed(orientation, heading)) return heading;
    const int d = heading_to_travel(heading);
    const int n = orientation_normal(orientation);
    // seen from outside the face a right turn is clockwise: d x N
    const int t = turn == TURN_LEFT ? cross_step(n, d) : cross_step(d, n);
    const int h = travel_to_heading(t);
    return h != 0 ? h : heading;
}

int right_side(int orientation, int travel) {
    const int a = orientation_axis(orientation);
    if (a == AXIS_NONE || !is_step_code(travel) || std::abs(travel) == a) return 0;
    return cross_step(travel, orientation_normal(orientation));
}

int edge_slot(int orientation, int heading) {
    const int a = orientation_axis(orientation);
    if (a == AXIS_NONE || heading < 1 || heading > 6) return -1;
    return EDGE_SLOT[a][heading];
}

int slot_heading(int orientation, int slot) {
    const int a = orientation_axis(orientation);
    if (a == AXIS_NONE || slot < 0 || slot > 3) return 0;
    for (int h = 1; h <= 6; ++h)
        if (EDGE_SLOT[a][h] == slot) return h;
    return 0;
}

// The cost is what a depth-first search over every chain of faces that never
// revisits a face would find: at each face it stops when the target is a
// direct neighbour, and a neighbour already in the chain (or a missing one)
// counts ROUTE_DEAD_END. Enumerating the chains takes exponential time, so the
// same value is worked out from two linear facts instead:
//  - the shortest chain that search finds is the breadth-first distance;
//  - it meets a dead end exactly when, among the faces it enters without
//    stopping (reachable from `from` through faces that are not next to the
//    target), one has a missing neighbour or a loop can be closed.
// The answer is the smaller of depth + distance and ROUTE_DEAD_END, taking
// only those of the two that the search would meet.
int plane_cost(plane** faces, int from, int to, int depth) {
    if (from == to) return depth;
    if (!face_ok(faces, from)) return ROUTE_DEAD_END;
    const bool to_ok = face_ok(faces, to);
    auto next_to_target = [&](int f) {
        for (int k = 0; k < 4; ++k)
            if (faces[f]->unions[k] == to) return true;
        return false;
    };
    if (to_ok && next_to_target(from)) return clamp_to_int(static_cast<long long>(depth) + 1);

    // breadth-first distance over the faces that exist
    int dist[kMaxFaces];
    for (int i = 0; i < kMaxFaces; ++i) dist[i] = -1;
    int queue[kMaxFaces];
    int head = 0, tail = 0;
    dist[from] = 0;
    queue[tail++] = from;
    while (head < tail) {
        const int f = queue[head++];
        for (int k = 0; k < 4; ++k) {
            const int n = faces[f]->unions[k];
            if (face_ok(faces, n) && dist[n] < 0) {
                dist[n] = dist[f] + 1;
                queue[tail++] = n;
            }
        }
    }

    // colour search over the faces the chain search enters without stopping:
    // 0 unseen, 1 on the current chain, 2 done
    unsigned char colour[kMaxFaces] = {};
    int stack_face[kMaxFaces];
    int stack_slot[kMaxFaces];
    int top = 0;
    bool dead_end = false;
    colour[from] = 1;
    stack_face[0] = from;
    stack_slot[0] = 0;
    top = 1;
    while (top > 0 && !dead_end) {
        const int f = stack_face[top - 1];
        const int k = stack_slot[top - 1]++;
        if (k >= 4) {
            colour[f] = 2;
            --top;
            continue;
        }
        const int n = faces[f]->unions[k];
        if (!face_ok(faces, n) || colour[n] == 1) {
            dead_end = true;
        } else if (colour[n] == 0 && !(to_ok && next_to_target(n))) {
            colour[n] = 1;
            stack_face[top] = n;
            stack_slot[top] = 0;
            ++top;
        }
    }

    long long best = LLONG_MAX;
    if (dead_end) best = ROUTE_DEAD_END;
    if (to_ok && dist[to] >= 0) {
        const long long via = static_cast<long long>(depth) + dist[to];
        if (via < best) best = via;
    }
    if (best == LLONG_MAX) return ROUTE_DEAD_END;
    return clamp_to_int(best);
}

ship::ship()
    : x(0), y(0), z(0), ahead_x(0), ahead_y(0), ahead_z(0), cube_size(0.3f), color{0, 100, 250, 200},
      chase_camera(new camera()), gl(new glinterface()), direction(1), last_direction(1), heading(1),
      orientation(1), face(0), last_face(0), trail_count(0), route_face(0), ship_id(0), route_found(false),
      state(SHIP_ACTIVE), draw_size(0.3f), draw_alpha(200.0f), animation_ms(0), shell_shown(false),
      random(nullptr) {}

ship::~ship() {
    delete chase_camera;
    chase_camera = nullptr;
    delete gl;
    gl = nullptr;
}

void ship::begin_appear(float size, float alpha) {
    state = SHIP_APPEARING;
    draw_size = size;
    draw_alpha = alpha;
    animation_ms = appear_length_ms(size, alpha, cube_size, color[3]);
    shell_shown = false;
}

void ship::explode() {
    state = SHIP_EXPLODING;
    draw_size = cube_size;
    draw_alpha = static_cast<float>(color[3]);
    animation_ms = explosion_length_ms(draw_alpha);
}

void ship::advance(int elapsed_ms) {
    if (state != SHIP_APPEARING && state != SHIP_EXPLODING) return;
    animation_ms -= elapsed_ms;
    if (animation_ms > 0) return;
    animation_ms = 0;
    state = state == SHIP_APPEARING ? SHIP_ACTIVE : SHIP_STOPPED;
}

void ship::animate() {
    switch (state) {
    case SHIP_APPEARING:
        // the first frame shows the shell as the appear begins
        if (shell_shown) appear_frame(draw_size, draw_alpha, cube_size);
        shell_shown = true;
        break;
    case SHIP_EXPLODING:
        explosion_frame(draw_size, draw_alpha);
        break;
    default:
        break;
    }
}

void ship::set_position(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
}

void ship::change_direction(int turn) {
    heading = turned_heading(orientation, heading, turn == TURN_LEFT ? TURN_LEFT : TURN_RIGHT);
}

void step_pose(plane** faces, ship_pose& p) {
    if (!face_ok(faces, p.face)) return;
    if (!heading_allowed(p.orientation, p.heading)) return;
    const plane* here = faces[p.face];
    const piece* first = here->pieces[0];
    if (first == nullptr) return;

    const int travel = heading_to_travel(p.heading);
    const int travel_axis = std::abs(travel);
    const int sign = travel > 0 ? 1 : -1;
    float& along = coord_on_axis(p.x, p.y, p.z, travel_axis);
    const float s0 = piece_coord(*first, travel_axis);
    const bool at_edge = sign < 0 ? along == s0 : along == static_cast<float>(here->size) + s0 - 1.0f;
    if (!at_edge) {
        p.direction = travel;
        along += static_cast<float>(sign);
        return;
    }

    const int next = here->unions[edge_slot(p.orientation, p.heading)];
    if (!face_ok(faces, next)) return; // a dead edge: keep pushing at it until turned
    // the normal of the face being left decides how the neighbour lies
    int normal_axis = here->axis;
    if (normal_axis < AXIS_X || normal_axis > AXIS_Z) normal_axis = orientation_axis(p.orientation);
    p.face = next;
    const plane* there = faces[next];

    // cell (1, 1) of the neighbour sits off the shared edge, so its level on
    // that normal tells whether the neighbour rises, continues or falls away
    float r = 0.0f;
    const piece* ref = nullptr;
    const int ref_index = there->size + 1;
    if (ref_index >= 0 && ref_index < kMaxFaceCells) ref = there->pieces[ref_index];
    if (ref == nullptr) ref = there->pieces[0];
    if (ref != nullptr) r = piece_coord(*ref, normal_axis);
    float& across = coord_on_axis(p.x, p.y, p.z, normal_axis);
    const float s = across;

    if (r > s) {
        p.heading = travel_to_heading(normal_axis);
        p.direction = normal_axis;
        across += 1.0f;
        p.orientation = there->orientation;
    } else if (std::fabs(r - s) < 0.05f) {
        p.direction = travel;
        along += static_cast<float>(sign);
    } else {
        p.heading = travel_to_heading(-normal_axis);
        p.direction = -normal_axis;
        across -= 1.0f;
        p.orientation = there->orientation;
    }
}

ship_pose ship::pose() const {
    ship_pose p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.face = face;
    p.heading = heading;
    p.orientation = orientation;
    p.direction = direction;
    return p;
}

void ship::set_pose(const ship_pose& p) {
    x = p.x;
    y = p.y;
    z = p.z;
    face = p.face;
    heading = p.heading;
    orientation = p.orientation;
    direction = p.direction;
}

void ship::do_step(plane** faces) {
    if (!face_ok(faces, face)) return;
    last_face = face;
    last_direction = direction;
    ship_pose p = pose();
    step_pose(faces, p);
    set_pose(p);
}

void ship::init(plane** faces) {
    if (!face_ok(faces, face) || chase_camera == nullptr) return;
    const plane* here = faces[face];
    const int k = here->find_piece_index(x, y, z);
    if (k < 0 || k >= kMaxFaceCells) return;
    const int* spot = here->camera_spots[k];
    chase_camera->update_pos(spot[0], spot[1], spot[2], 0.0f, 0.0f, 0.0f);
}

piece* ship::cell_under(plane** faces, int& cell) const {
    cell = -1;
    if (!face_ok(faces, face)) return nullptr;
    const plane* here = faces[face];
    if (here->pieces[0] == nullptr) return nullptr;
    const int k = here->find_piece_index(x, y, z);
    if (k < 0 || k >= kMaxFaceCells || here->pieces[k] == nullptr) return nullptr;
    cell = k;
    return here->pieces[k];
}

void ship::step_and_follow(plane** faces, int cell) {
    int eye[3] = {0, 0, 0};
    const bool have_spot = face_ok(faces, face) && cell >= 0 && cell < kMaxFaceCells;
    if (have_spot)
        for (int c = 0; c < 3; ++c) eye[c] = faces[face]->camera_spots[cell][c];
    do_step(faces);
    if (chase_camera != nullptr && have_spot) chase_camera->update_pos(eye[0], eye[1], eye[2], x, y, z);
}

void ship::place_at_start(int sx, int sy, int sz, int start_face, int start_heading, int start_orientation) {
    x = ahead_x = static_cast<float>(sx);
    y = ahead_y = static_cast<float>(sy);
    z = ahead_z = static_cast<float>(sz);
    face = start_face;
    heading = start_heading;
    orientation = start_orientation;
    trail_count = 0;
    draw_size = cube_size;
    draw_alpha = static_cast<float>(color[3]);
    animation_ms = 0;
}

int ship::where_is(float px, float py, float pz, plane** faces, int count) {
    if (faces == nullptr) return 0;
    if (count > kMaxFaces) count = kMaxFaces;
    for (int i = 0; i < count; ++i)
        if (faces[i] != nullptr && inside_corners(*faces[i], px, py, pz) && faces[i]->has_piece(px, py, pz))
            return i;
    return 0;
}

bool ship::look_for_pos(float px, float py, float pz, plane** faces, int count) {
    const int target = where_is(px, py, pz, faces, count);
    route_face = target;
    if (target == face) {
        if (face_ok(faces, target)) faces[target]->visited = false;
        return true;
    }
    if (!face_ok(faces, face)) return false;
    const plane* here = faces[face];

    // equal costs: slot 0 before 1, 1 before 3, 3 before 2
    static constexpr int SLOT_ORDER[4] = {0, 1, 3, 2};
    int best_slot = SLOT_ORDER[0];
    int best_cost = plane_cost(faces, here->unions[best_slot], target, 0);
    for (int i = 1; i < 4; ++i) {
        const int cost = plane_cost(faces, here->unions[SLOT_ORDER[i]], target, 0);
        if (cost < best_cost) {
            best_cost = cost;
            best_slot = SLOT_ORDER[i];
        }
    }
    route_found = false;
    const int next = here->unions[best_slot];
    if (!face_ok(faces, next)) return false; // no neighbour at all: nowhere to go
    route_face = next;
    // head for the edge the chosen face lies beyond, whether it bends away, rises
    // as a wall or continues flat: pointing along its outward normal leads away
    // from a wall, and steering by the target's coordinates on a flat stretch can
    // run off another edge and back, for ever
    const int h = slot_heading(orientation, best_slot);
    if (h != 0) heading = h;
    return false;
}

int ship::find_path(int tx, int ty, int tz, int axis, int normal_sign) {
    int first, second;
    switch (axis) {
    case AXIS_Z: first = AXIS_X; second = AXIS_Y; break;
    case AXIS_Y: first = AXIS_Z; second = AXIS_X; break;
    case AXIS_X: first = AXIS_Z; second = AXIS_Y; break;
    default: return 0;
    }
    const int target[4] = {0, tx, ty, tz};
    const float here[4] = {0.0f, x, y, z};
    int steer, other;
    if (here[first] != static_cast<float>(target[first])) {
        steer = first;
        other = second;
    } else if (here[second] != static_cast<float>(target[second])) {
        steer = second;
        other = first;
    } else {
        return 0;
    }
    const int want = here[steer] < static_cast<float>(target[steer]) ? steer : -steer;
    if (direction == -want) {
        assert(random);
        change_direction(random->next() % 2);
    } else if (direction != want) {
        const int normal = normal_sign < 0 ? -axis : axis;
        change_direction(cross_step(direction, normal) == want ? TURN_RIGHT : TURN_LEFT);
    }
    return here[other] == static_cast<float>(target[other]) ? 1 : 0;
}

int ship::go_to(float px, float py, float pz, plane** faces, int count) {
    if (x == px && y == py && z == pz) {
        route_face = -1;
        route_found = false;
        return 1;
    }
    if (look_for_pos(px, py, pz, faces, count) && !route_found && face_ok(faces, face)) {
        const plane* here = faces[face];
        route_found = find_path(truncate_to_int(px), truncate_to_int(py), truncate_to_int(pz), here->axis,
                                here->normal_sign) != 0;
    }
    return 0;
}
