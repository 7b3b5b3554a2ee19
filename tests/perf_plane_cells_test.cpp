// Faces keep their cells in one block and answer has_piece from the grid: both must behave as before.
#include <gtest/gtest.h>

#include <climits>

#include "piece.h"
#include "plane.h"

namespace {

struct face_case {
    int axis, orientation, sign, origin_u, origin_v, level, size;
    int a, b, c; // shift given to generate_positions
};

void set_up(plane& p, const face_case& f) {
    p.axis = f.axis;
    p.orientation = f.orientation;
    p.normal_sign = f.sign;
    p.origin_u = f.origin_u;
    p.origin_v = f.origin_v;
    p.level = f.level;
    p.size = f.size;
    p.generate_positions(f.a, f.b, f.c, 20);
}

// The definition: some existing cell among the first size x size lies exactly there.
bool cell_at_by_scan(const plane& p, float x, float y, float z) {
    for (int k = 0; k < p.cell_count(); ++k) {
        const piece* c = p.pieces[k];
        if (c && c->x == x && c->y == y && c->z == z) return true;
    }
    return false;
}

// Every whole point in a box around the face, and half steps beside some of them.
TEST(perf_plane_cells, has_piece_matches_a_scan_of_the_cells) {
    const face_case cases[] = {
        {AXIS_X, ORIENTATION_PLUS_X, 1, 0, 0, 19, 20, 0, 0, 0},
        {AXIS_Y, ORIENTATION_MINUS_Y, -1, 19, -19, 0, 20, 0, 0, 0},
        {AXIS_Z, ORIENTATION_PLUS_Z, 1, -38, 19, 57, 20, 0, 0, 0},
        {AXIS_Z, ORIENTATION_MINUS_Z, -1, 0, 0, 0, 7, 3, -2, 5},  // shifted and smaller
        {AXIS_NONE, 0, 1, 0, 0, 4, 3, 0, 0, 0},                   // no valid axis: laid out as z
        {AXIS_Y, ORIENTATION_PLUS_Y, 1, 0, 0, 0, 1, 0, 0, 0},     // a single cell
    };
    for (const face_case& f : cases) {
        plane p;
        set_up(p, f);
        ASSERT_NE(p.pieces[0], nullptr);
        const float x0 = p.pieces[0]->x, y0 = p.pieces[0]->y, z0 = p.pieces[0]->z;
        int hits = 0;
        for (int dx = -3; dx <= 23; ++dx)
            for (int dy = -3; dy <= 23; ++dy)
                for (int dz = -3; dz <= 23; ++dz) {
                    const float x = x0 + dx, y = y0 + dy, z = z0 + dz;
                    const bool want = cell_at_by_scan(p, x, y, z);
                    hits += want;
                    ASSERT_EQ(p.has_piece(x, y, z), want) << "axis " << f.axis << " at " << x << ", " << y << ", " << z;
                    if (dx == dy) {
                        ASSERT_FALSE(p.has_piece(x + 0.5f, y, z)) << "axis " << f.axis << " beside " << x;
                    }
                }
        EXPECT_EQ(hits, p.cell_count()) << "axis " << f.axis;
        EXPECT_FALSE(p.has_piece(1e30f, 0, 0));
        EXPECT_FALSE(p.has_piece(0, 0, -1e30f));
    }
}

// The definition of a free run: step by step, a cell lies there, and the
// face's flattened grid names a free one.
int free_run_by_steps(const plane& p, int x, int y, int z, int code) {
    int run = 0;
    for (int guard = 0; guard <= kMaxFaceSize; ++guard) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
        if (!p.has_piece(fx, fy, fz)) break;
        const int k = p.find_piece_index(fx, fy, fz);
        if (k < 0 || k >= kMaxFaceCells || !p.pieces[k] || p.pieces[k]->taken) break;
        ++run;
        if (!is_step_code(code)) break;
        step_coords(code, x, y, z);
    }
    return run;
}

// The enemies' side tests walk rows of the grid directly; they must count what
// the cell lookups count, from every point around the face in every direction,
// with some cells taken, and from points too far out for a float.
TEST(perf_plane_cells, free_runs_count_what_the_cell_lookups_count) {
    const face_case cases[] = {
        {AXIS_X, ORIENTATION_PLUS_X, 1, 0, 0, 19, 20, 0, 0, 0},
        {AXIS_Y, ORIENTATION_MINUS_Y, -1, 19, -19, 0, 20, 0, 0, 0},
        {AXIS_Z, ORIENTATION_MINUS_Z, -1, 0, 0, 0, 7, 3, -2, 5},
        {AXIS_Y, ORIENTATION_PLUS_Y, 1, 0, 0, 0, 1, 0, 0, 0},
    };
    const int codes[] = {STEP_PLUS_X, STEP_MINUS_X, STEP_PLUS_Y, STEP_MINUS_Y, STEP_PLUS_Z, STEP_MINUS_Z, 0, 99};
    for (const face_case& f : cases) {
        plane p;
        set_up(p, f);
        for (int k = 0; k < p.cell_count(); k += 2) p.pieces[k]->taken = (k % 5) != 0;
        const int x0 = static_cast<int>(p.pieces[0]->x), y0 = static_cast<int>(p.pieces[0]->y),
                  z0 = static_cast<int>(p.pieces[0]->z);
        int counted = 0;
        for (int dx = -2; dx <= 22; ++dx)
            for (int dy = -2; dy <= 22; ++dy)
                for (int dz = -2; dz <= 22; ++dz)
                    for (int code : codes) {
                        const int want = free_run_by_steps(p, x0 + dx, y0 + dy, z0 + dz, code);
                        counted += want;
                        ASSERT_EQ(p.free_run(x0 + dx, y0 + dy, z0 + dz, code), want)
                            << "axis " << f.axis << " from " << x0 + dx << ", " << y0 + dy << ", " << z0 + dz
                            << " code " << code;
                    }
        EXPECT_GT(counted, 0) << "axis " << f.axis;
        for (int far : {1 << 24, INT_MAX, INT_MIN})
            for (int code : codes)
                EXPECT_EQ(p.free_run(far, y0, z0, code), free_run_by_steps(p, far, y0, z0, code));
    }
}

// Without cell 0 there is no grid to go by; the cells still answer.
TEST(perf_plane_cells, has_piece_without_cell_zero) {
    plane p;
    set_up(p, {AXIS_Z, ORIENTATION_PLUS_Z, 1, 0, 0, 19, 20, 0, 0, 0});
    piece* first = p.pieces[0];
    p.pieces[0] = nullptr;
    EXPECT_TRUE(p.has_piece(3, 5, 19));
    EXPECT_FALSE(p.has_piece(0, 0, 19));
    p.pieces[0] = first;
}

// Regenerating a face after its size changed, or with a cell replaced from
// outside, frees each cell exactly once (the sanitizer build sees any slip).
TEST(perf_plane_cells, regenerating_frees_every_cell_once) {
    plane p;
    set_up(p, {AXIS_X, ORIENTATION_MINUS_X, -1, 0, 0, 0, 20, 0, 0, 0});
    p.size = 3;
    p.generate_positions(0, 0, 0, 20);
    EXPECT_EQ(p.cell_count(), 9);
    for (int k = 9; k < kMaxFaceCells; ++k) EXPECT_EQ(p.pieces[k], nullptr) << k;
    EXPECT_EQ(p.pieces[8]->index, 8);

    p.pieces[4] = new piece(); // put in by hand: the face owns it now
    p.size = 20;
    p.generate_positions(0, 0, 0, 20);
    EXPECT_EQ(p.pieces[399]->index, 399);
    EXPECT_TRUE(p.has_piece(0, 19, 19));
}

} // namespace
