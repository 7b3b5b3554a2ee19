// Faces and cells: grid lookup, camera spots, corners, step codes and the enemies' side tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "piece.h"
#include "plane.h"

namespace {

// A face of the unit cube at the origin, cells generated as the field does.
struct face_fixture {
    plane p;
    face_fixture(int orientation, int level, int size = 20)
    {
        p.size = size;
        p.orientation = orientation;
        p.axis = orientation_axis(orientation);
        p.normal_sign = orientation_sign(orientation);
        p.level = level;
        p.generate_positions(0, 0, 0, 20);
    }
    piece& cell(int i, int j) { return *p.pieces[p.cell_index[i][j]]; }
};

} // namespace

TEST(FieldPlane, StepCodesMoveOneAxis)
{
    const struct {
        int code;
        int x, y, z;
    } cases[] = {
        {1, 6, 5, 5}, {-1, 4, 5, 5}, {2, 5, 6, 5}, {-2, 5, 4, 5},
        {3, 5, 5, 6}, {-3, 5, 5, 4}, {0, 5, 5, 5}, {4, 5, 5, 5}, {-7, 5, 5, 5},
    };
    for (const auto& c : cases) {
        int x = 5, y = 5, z = 5;
        step_coords(c.code, x, y, z);
        EXPECT_EQ(x, c.x) << "code " << c.code;
        EXPECT_EQ(y, c.y) << "code " << c.code;
        EXPECT_EQ(z, c.z) << "code " << c.code;
    }
    int x = std::numeric_limits<int>::max(), y = 0, z = 0;
    step_coords(1, x, y, z);
    EXPECT_EQ(x, std::numeric_limits<int>::max());
}

TEST(FieldPlane, CrossOfStepCodesGivesTheSideDirections)
{
    EXPECT_EQ(cross_step(2, 3), 1);    // y x z = x
    EXPECT_EQ(cross_step(3, 2), -1);
    EXPECT_EQ(cross_step(2, -3), -1);
    EXPECT_EQ(cross_step(3, 1), 2);    // z x x = y
    EXPECT_EQ(cross_step(1, 2), 3);    // x x y = z
    EXPECT_EQ(cross_step(-1, 2), -3);
    EXPECT_EQ(cross_step(2, 2), 0);
    EXPECT_EQ(cross_step(2, -2), 0);
    EXPECT_EQ(cross_step(0, 1), 0);
}

TEST(FieldPlane, FindPieceIndexUsesTheFlattenedGrid)
{
    face_fixture f(ORIENTATION_PLUS_Z, 19);
    const struct {
        float x, y, z;
        int want;
    } cases[] = {
        {3.7f, 5.2f, 19, 65},    // i = 3, j = 5
        {-0.5f, 0, 19, 0},       // truncation towards zero
        {3, 20, 19, 80},         // one past a row is the next row's first cell
        {20, 0, 19, -1},
        {0, -1, 19, -1},
        {19, 19, 19, 399},
        {std::nanf(""), 0, 19, -1},
        {3e9f, 0, 19, -1},
        {-std::numeric_limits<float>::infinity(), 0, 19, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.p.find_piece_index(c.x, c.y, c.z), c.want) << c.x << "," << c.y << "," << c.z;

    // x- and y-faces read their grid from the other coordinates.
    face_fixture xf(ORIENTATION_PLUS_X, 19);
    EXPECT_EQ(xf.p.find_piece_index(19, 3, 5), 65);
    EXPECT_EQ(xf.cell(3, 5).y, 3);
    EXPECT_EQ(xf.cell(3, 5).z, 5);
    face_fixture yf(ORIENTATION_MINUS_Y, 0);
    EXPECT_EQ(yf.p.find_piece_index(3, 0, 5), 65);
    EXPECT_EQ(yf.cell(3, 5).x, 3);
    EXPECT_EQ(yf.cell(3, 5).z, 5);

    EXPECT_TRUE(f.p.has_piece(3, 5, 19));
    EXPECT_FALSE(f.p.has_piece(3.5f, 5, 19));
    EXPECT_FALSE(f.p.has_piece(3, 5, 18));
}

TEST(FieldPlane, CameraSpotsSwingOutFromTheFace)
{
    face_fixture front(ORIENTATION_PLUS_Z, 19);
    const int* spot = front.p.camera_spots[0];
    EXPECT_EQ(spot[0], -20);
    EXPECT_EQ(spot[1], -20);
    EXPECT_EQ(spot[2], 39);
    spot = front.p.camera_spots[front.p.cell_index[10][10]];
    EXPECT_EQ(spot[0], 10);
    EXPECT_EQ(spot[1], 10);
    EXPECT_EQ(spot[2], 39);
    face_fixture back(ORIENTATION_MINUS_Z, 0);
    spot = back.p.camera_spots[0];
    EXPECT_EQ(spot[0], -20);
    EXPECT_EQ(spot[1], -20);
    EXPECT_EQ(spot[2], -20);

    // Along the own axis a + n * sign, across it 3a - n, on a face of the other sign too.
    face_fixture side(ORIENTATION_MINUS_X, 0);
    spot = side.p.camera_spots[side.p.find_piece_index(0, 0, 10)];
    EXPECT_EQ(spot[0], -20);
    EXPECT_EQ(spot[1], -20);
    EXPECT_EQ(spot[2], 10);
}

TEST(FieldPlane, CornersAndExtent)
{
    face_fixture f(ORIENTATION_PLUS_X, 19);
    const int want[4][3] = {{19, 0, 0}, {19, 0, 19}, {19, 19, 0}, {19, 19, 19}};
    for (int q = 0; q < 4; ++q)
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(f.p.corners[q][e], want[q][e]) << "corner " << q;
    EXPECT_EQ(f.p.extent_max[0], 19);
    EXPECT_EQ(f.p.extent_max[1], 19);

    face_fixture one(ORIENTATION_PLUS_Z, 7, 1);
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(one.p.corners[q][0], 0);
        EXPECT_EQ(one.p.corners[q][2], 7);
    }

    // Below zero the extent stays at zero.
    face_fixture low(ORIENTATION_MINUS_Y, -19);
    EXPECT_EQ(low.p.extent_max[1], 0);

    // A face never holds more cells than it has room for.
    face_fixture big(ORIENTATION_PLUS_Z, 0, 30);
    EXPECT_EQ(big.p.size, kMaxFaceSize);
    EXPECT_EQ(big.p.cell_count(), kMaxFaceCells);
    face_fixture none(ORIENTATION_PLUS_Z, 0, 0);
    EXPECT_EQ(none.p.pieces[0], nullptr);
    EXPECT_EQ(none.p.cell_count(), 0);
}

TEST(FieldPlane, RegeneratingAFaceReplacesItsCells)
{
    face_fixture f(ORIENTATION_PLUS_Z, 19);
    f.cell(0, 0).taken = true;
    f.p.generate_positions(1, 0, 0, 20);
    EXPECT_FALSE(f.cell(0, 0).taken);
    EXPECT_EQ(f.cell(0, 0).x, 1);
    EXPECT_TRUE(f.cell(0, 0).expiring);
}

TEST(FieldPlane, SideTestsPickTheFreerSide)
{
    // Travelling +y on the +z face, right is +x; on the -z face right is -x.
    const struct {
        int orientation, level;
        int x;            // ship at (x, 10) on the face
        int blocked[2][2]; // taken cells (i, j); i = -1 for none
        int direction;
        int want;
    } cases[] = {
        {ORIENTATION_PLUS_Z, 19, 10, {{-1, 0}, {-1, 0}}, 2, 0},   // 10 cells to the right, 11 to the left
        {ORIENTATION_PLUS_Z, 19, 9, {{-1, 0}, {-1, 0}}, 2, 1},
        {ORIENTATION_PLUS_Z, 19, 10, {{12, 10}, {8, 10}}, 2, 2},    // two free each way
        {ORIENTATION_PLUS_Z, 19, 10, {{11, 10}, {-1, 0}}, 2, 0},
        {ORIENTATION_PLUS_Z, 19, 10, {{9, 10}, {-1, 0}}, 2, 1},
        {ORIENTATION_PLUS_Z, 19, 10, {{9, 10}, {11, 10}}, 2, -1},
        {ORIENTATION_PLUS_Z, 19, 19, {{-1, 0}, {-1, 0}}, 2, 0},   // nothing beyond the face on the right
        {ORIENTATION_PLUS_Z, 19, 0, {{-1, 0}, {-1, 0}}, 2, 1},
        {ORIENTATION_PLUS_Z, 19, 10, {{-1, 0}, {-1, 0}}, -2, 1},  // reversed travel swaps the sides
        {ORIENTATION_MINUS_Z, 0, 10, {{-1, 0}, {-1, 0}}, 2, 1},
        {ORIENTATION_PLUS_Z, 19, 10, {{-1, 0}, {-1, 0}}, 3, 2},   // travel off the face: cell 0 is free
        {ORIENTATION_PLUS_Z, 19, 10, {{0, 0}, {-1, 0}}, 3, -1},
    };
    for (const auto& c : cases) {
        face_fixture f(c.orientation, c.level);
        for (const auto& b : c.blocked)
            if (b[0] >= 0)
                f.cell(b[0], b[1]).taken = true;
        EXPECT_EQ(f.p.available_ways(c.x, 10, c.level, c.direction), c.want)
            << "orientation " << c.orientation << " x " << c.x << " direction " << c.direction;
    }

    face_fixture f(ORIENTATION_PLUS_Z, 19);
    EXPECT_EQ(f.p.longest_way(10, 10, 19, 1, -1), 0);
    EXPECT_EQ(f.p.longest_way(10, 10, 19, -1, 1), 1);
    EXPECT_EQ(f.p.longest_way(10, 10, 19, 0, 0), 2);   // a code that does not move counts the start only
    EXPECT_EQ(f.p.longest_way(40, 10, 19, 1, -1), 2);  // off the face: no run either way
}
