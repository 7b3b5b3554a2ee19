// plane.cpp - face geometry, cell lookup, camera spots and the enemies' side tests.
#include "plane.h"

#include <climits>
#include <functional>

#include "piece.h"

int orientation_axis(int orientation)
{
    switch (orientation) {
    case ORIENTATION_PLUS_Z: return AXIS_Z;
    case ORIENTATION_MINUS_Y: return AXIS_Y;
    case ORIENTATION_PLUS_X: return AXIS_X;
    case ORIENTATION_MINUS_Z: return AXIS_Z;
    case ORIENTATION_PLUS_Y: return AXIS_Y;
    case ORIENTATION_MINUS_X: return AXIS_X;
    default: return AXIS_NONE;
    }
}

int orientation_sign(int orientation)
{
    switch (orientation) {
    case ORIENTATION_MINUS_Y:
    case ORIENTATION_MINUS_Z:
    case ORIENTATION_MINUS_X:
        return -1;
    default:
        return 1;
    }
}

bool is_step_code(int code)
{
    return code != 0 && code >= -3 && code <= 3;
}

int cross_step(int a, int b)
{
    if (!is_step_code(a) || !is_step_code(b))
        return 0;
    int ia = a < 0 ? -a : a;
    int ib = b < 0 ? -b : b;
    if (ia == ib)
        return 0;
    int sign = (a < 0 ? -1 : 1) * (b < 0 ? -1 : 1);
    // x cross y = z, y cross z = x, z cross x = y; the reverse order flips the sign.
    bool cyclic = (ib - ia == 1) || (ia == 3 && ib == 1);
    return (cyclic ? sign : -sign) * (6 - ia - ib);
}

void face_to_world(int axis, int level, int u, int v, int& x, int& y, int& z)
{
    switch (axis) {
    case AXIS_X: x = level; y = u; z = v; break;
    case AXIS_Y: x = u; y = level; z = v; break;
    default:     x = u; y = v; z = level; break;
    }
}

void world_to_face(int axis, int x, int y, int z, int& level, int& u, int& v)
{
    switch (axis) {
    case AXIS_X: level = x; u = y; v = z; break;
    case AXIS_Y: level = y; u = x; v = z; break;
    default:     level = z; u = x; v = y; break;
    }
}

namespace {

void step_one(int& value, int delta)
{
    // Saturate rather than overflow; no cell is anywhere near these values.
    if (delta > 0 && value < INT_MAX)
        ++value;
    else if (delta < 0 && value > INT_MIN)
        --value;
}

// Truncates towards zero like a cast, but only for values an int can hold;
// anything else (including NaN) is reported as unusable.
bool truncate_to_int(float f, int& out)
{
    if (!(f > -2147483520.0f && f < 2147483520.0f))
        return false;
    out = static_cast<int>(f);
    return true;
}

} // namespace

void step_coords(int code, int& x, int& y, int& z)
{
    switch (code) {
    case STEP_PLUS_X: step_one(x, 1); break;
    case STEP_MINUS_X: step_one(x, -1); break;
    case STEP_PLUS_Y: step_one(y, 1); break;
    case STEP_MINUS_Y: step_one(y, -1); break;
    case STEP_PLUS_Z: step_one(z, 1); break;
    case STEP_MINUS_Z: step_one(z, -1); break;
    default: break;
    }
}

plane::plane()
    : index(0), origin_u(0), origin_v(0), size(0), axis(AXIS_NONE), level(0), orientation(0),
      normal_sign(1), unions{-1, -1, -1, -1}, visited(false), camera_spots{}, corners{},
      extent_max{0, 0, 0}, pieces{}, cell_index{}, may_age(true), bursting(false),
      burst_end_ms(0)
{
}

plane::~plane()
{
    free_cells();
}

void plane::free_cells()
{
    const std::less<const piece*> before;
    const piece* first = cell_block;
    const piece* end = cell_block ? cell_block + cell_block_cells : nullptr;
    for (int k = 0; k < kMaxFaceCells; ++k) {
        const piece* p = pieces[k];
        const bool in_block = first && !before(p, first) && before(p, end);
        if (p && !in_block)
            delete p;
        pieces[k] = nullptr;
    }
    delete[] cell_block;
    cell_block = nullptr;
    cell_block_cells = 0;
}

int plane::cell_count() const
{
    int n = size < kMaxFaceSize ? size : kMaxFaceSize;
    return n > 0 ? n * n : 0;
}

void plane::generate_positions(int a, int b, int c, int d)
{
    // A face never holds more cells than it has room for.
    if (size > kMaxFaceSize)
        size = kMaxFaceSize;
    const int n = size;
    if (n <= 0)
        return;
    const int s = d / 10;
    // A repeated call must not leak the cells it replaces. The cells live in
    // one block: a field of 70 faces would otherwise make 28,000 allocations
    // at every stage load, and the per-tick walks over them stay in order.
    free_cells();
    cell_block = new piece[n * n];
    cell_block_cells = n * n;
    // fresh cells hold no trail and no burst: nothing here ages until one is laid
    may_age = false;
    bursting = false;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int k = i * n + j;
            piece* p = &cell_block[k];
            p->index = k;
            p->expiring = true;
            p->taken = false;
            p->phase = PIECE_PHASE_IDLE;
            p->state = PIECE_STATE_EMPTY;
            p->owner = PIECE_NO_OWNER;
            p->size = 0.3f;
            p->burst_size = 0.3f;
            p->burst_alpha = 180;
            p->face = this;
            pieces[k] = p;

            int px, py, pz;
            face_to_world(axis, level, origin_u + i, origin_v + j, px, py, pz);
            px += a;
            py += b;
            pz += c;
            p->x = static_cast<float>(px);
            p->y = static_cast<float>(py);
            p->z = static_cast<float>(pz);
            cell_index[i][j] = k;

            // The camera stands d out from the face and moves s units more than
            // the cell per step, so it swings out beyond the face at the edges.
            int cl, cu, cv;
            world_to_face(axis, px, py, pz, cl, cu, cv);
            face_to_world(axis, cl + normal_sign * d, cu + i * s - d, cv + j * s - d,
                          camera_spots[k][0], camera_spots[k][1], camera_spots[k][2]);

            const int pos[3] = {px, py, pz};
            for (int e = 0; e < 3; ++e)
                if (pos[e] > extent_max[e])
                    extent_max[e] = pos[e];

            int corner = -1;
            if (i == 0 && j == 0) corner = 0;
            if (i == 0 && j == n - 1) corner = 1;
            if (i == n - 1 && j == 0) corner = 2;
            if (i == n - 1 && j == n - 1) corner = 3;
            if (n == 1) {
                for (int q = 0; q < 4; ++q)
                    for (int e = 0; e < 3; ++e)
                        corners[q][e] = pos[e];
            } else if (corner >= 0) {
                for (int e = 0; e < 3; ++e)
                    corners[corner][e] = pos[e];
            }
        }
    }
}

int plane::find_piece_index(float px, float py, float pz) const
{
    int ix, iy, iz;
    if (!truncate_to_int(px, ix) || !truncate_to_int(py, iy) || !truncate_to_int(pz, iz))
        return -1;
    int lv, u, v;
    world_to_face(axis, ix, iy, iz, lv, u, v);
    // Work in 64 bits: a far-off point must not overflow on its way to -1.
    const long long i = static_cast<long long>(u) - origin_u;
    const long long j = static_cast<long long>(v) - origin_v;
    const long long e = 20 * i + j;
    if (e < 0 || e >= kMaxFaceCells)
        return -1;
    return cell_index[e / 20][e % 20];
}

bool plane::has_piece(float px, float py, float pz) const
{
    const int n = cell_count();
    // Cells sit on the face's grid (only generate_positions places them), so
    // the one cell that can lie at a point is found from cell 0 without a
    // scan; the route finder and the enemies' side tests ask this every step.
    const piece* origin = n > 0 ? pieces[0] : nullptr;
    if (origin) {
        int ix, iy, iz;
        if (!truncate_to_int(px, ix) || !truncate_to_int(py, iy) || !truncate_to_int(pz, iz))
            return false;
        if (static_cast<float>(ix) != px || static_cast<float>(iy) != py || static_cast<float>(iz) != pz)
            return false; // cells are at whole numbers only
        int lv, u, v, lv0, u0, v0;
        world_to_face(axis, ix, iy, iz, lv, u, v);
        world_to_face(axis, static_cast<int>(origin->x), static_cast<int>(origin->y), static_cast<int>(origin->z),
                      lv0, u0, v0);
        const long long i = static_cast<long long>(u) - u0;
        const long long j = static_cast<long long>(v) - v0;
        const int side = size < kMaxFaceSize ? size : kMaxFaceSize;
        if (lv != lv0 || i < 0 || i >= side || j < 0 || j >= side)
            return false;
        const int k = cell_index[i][j];
        const piece* p = k >= 0 && k < n ? pieces[k] : nullptr;
        return p && p->x == px && p->y == py && p->z == pz;
    }
    for (int k = 0; k < n; ++k) {
        const piece* p = pieces[k];
        if (p && p->x == px && p->y == py && p->z == pz)
            return true;
    }
    return false;
}

int plane::print(bool opaque) const
{
    int drawn = 0;
    const int n = cell_count();
    for (int k = 0; k < n; ++k) {
        const piece* p = pieces[k];
        if (p && (p->taken || p->phase == PIECE_PHASE_BURSTING)) {
            p->print(axis, opaque);
            ++drawn;
        }
    }
    return drawn;
}

int plane::free_run(int px, int py, int pz, int code) const
{
    // Every enemy asks this twice a tick, a row of cells each time: walk the
    // grid in face coordinates rather than converting each point anew. Points
    // that floats cannot hold exactly take the general walk below.
    constexpr int EXACT = (1 << 24) - 2 * kMaxFaceSize;
    const int n = cell_count();
    const piece* origin = n > 0 ? pieces[0] : nullptr;
    if (origin && px > -EXACT && px < EXACT && py > -EXACT && py < EXACT && pz > -EXACT && pz < EXACT) {
        int sx = 0, sy = 0, sz = 0;
        step_coords(code, sx, sy, sz);
        int lv, u, v, dl, du, dv, lv0, u0, v0;
        world_to_face(axis, px, py, pz, lv, u, v);
        world_to_face(axis, sx, sy, sz, dl, du, dv);
        world_to_face(axis, static_cast<int>(origin->x), static_cast<int>(origin->y), static_cast<int>(origin->z),
                      lv0, u0, v0);
        const int side = size < kMaxFaceSize ? size : kMaxFaceSize;
        int run = 0;
        for (int guard = 0; guard <= kMaxFaceSize; ++guard) {
            // has_piece: the grid's cell at this point, lying exactly there
            const long long i = static_cast<long long>(u) - u0, j = static_cast<long long>(v) - v0;
            if (lv != lv0 || i < 0 || i >= side || j < 0 || j >= side)
                break;
            const int at = cell_index[i][j];
            const piece* c = at >= 0 && at < n ? pieces[at] : nullptr;
            if (!c || c->x != static_cast<float>(px) || c->y != static_cast<float>(py) ||
                c->z != static_cast<float>(pz))
                break;
            // find_piece_index: the flattened grid from the face's origin
            const long long e = 20 * (static_cast<long long>(u) - origin_u) + (static_cast<long long>(v) - origin_v);
            if (e < 0 || e >= kMaxFaceCells)
                break;
            const int k = cell_index[e / 20][e % 20];
            if (k < 0 || k >= kMaxFaceCells || !pieces[k] || pieces[k]->taken)
                break;
            ++run;
            if (!is_step_code(code))
                break;
            px += sx;
            py += sy;
            pz += sz;
            lv += dl;
            u += du;
            v += dv;
        }
        return run;
    }
    int run = 0;
    // A run never leaves the face, so it is at most one row long; the bound
    // also stops a code that does not move from counting the same cell forever.
    for (int guard = 0; guard <= kMaxFaceSize; ++guard) {
        const float fx = static_cast<float>(px), fy = static_cast<float>(py), fz = static_cast<float>(pz);
        if (!has_piece(fx, fy, fz))
            break;
        const int k = find_piece_index(fx, fy, fz);
        if (k < 0 || k >= kMaxFaceCells || !pieces[k] || pieces[k]->taken)
            break;
        ++run;
        if (!is_step_code(code))
            break;
        step_coords(code, px, py, pz);
    }
    return run;
}

int plane::longest_way(int px, int py, int pz, int right, int left) const
{
    const int i = free_run(px, py, pz, right);
    const int j = free_run(px, py, pz, left);
    if (i == j)
        return 2;
    return i > j ? 1 : 0;
}

int plane::available_ways(int px, int py, int pz, int direction) const
{
    const int normal = orientation_sign(orientation) * orientation_axis(orientation);
    const int right = cross_step(direction, normal);
    const int left = cross_step(normal, direction);
    if (right == 0 || left == 0) {
        // The travel direction does not lie in this face.
        return pieces[0] && !pieces[0]->taken ? 2 : -1;
    }
    int rx = px, ry = py, rz = pz;
    step_coords(right, rx, ry, rz);
    int lx = px, ly = py, lz = pz;
    step_coords(left, lx, ly, lz);
    const int ri = find_piece_index(static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(rz));
    const int li = find_piece_index(static_cast<float>(lx), static_cast<float>(ly), static_cast<float>(lz));
    const int cells = cell_count();
    const bool right_usable = ri >= 0 && ri < kMaxFaceCells && ri <= cells && pieces[ri];
    const bool left_usable = li >= 0 && li < kMaxFaceCells && li <= cells && pieces[li];
    const bool right_free = right_usable && !pieces[ri]->taken;
    const bool left_free = left_usable && !pieces[li]->taken;
    if (right_free && left_free)
        return longest_way(px, py, pz, right, left);
    if (right_free)
        return 1;
    if (left_free)
        return 0;
    return -1;
}
