// The field's skeleton: which sides are outlined, the build animation, and what lands on screen.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <memory>

#include "field_gl_window.h"
#include "game_data.h"
#include "glinterface.h"
#include "miniature.h"
#include "plane.h"
#include "terrain.h"

namespace {

std::unique_ptr<terrain> build_stage(int index)
{
    miniature m(LEVEL_TABLE[index].cubes, LEVEL_TABLE[index].cube_count, 0, 0, 0, LEVEL_TABLE[index].name);
    std::unique_ptr<terrain> t(new terrain());
    t->create_from_miniature(&m);
    t->init(0, 0, 0, 20);
    return t;
}

int outlined_sides(const terrain& t)
{
    int n = 0;
    for (int f = 0; f < t.count; ++f)
        for (int s = 0; s < 4; ++s)
            n += skel_is_fold(t.planes, t.count, t.planes[f], s);
    return n;
}

// Brightest channel value in a small square around a pixel.
int brightest_near(const std::vector<unsigned char>& px, int w, int h, int cx, int cy, int r = 1)
{
    int best = 0;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            if (x < 0 || y < 0 || x >= w || y >= h)
                continue;
            for (int c = 0; c < 3; ++c) {
                const int v = px[(static_cast<size_t>(y) * w + x) * 3 + c];
                if (v > best)
                    best = v;
            }
        }
    return best;
}

// Window pixel of a world point under the current matrices.
void project(double x, double y, double z, int& wx, int& wy)
{
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    GLdouble sx, sy, sz;
    gluProject(x, y, z, model, proj, view, &sx, &sy, &sz);
    wx = static_cast<int>(sx);
    wy = static_cast<int>(sy);
}

void look(const field_gl_window& win, double ex, double ey, double ez, double tx, double ty, double tz)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(win.width) / win.height, 1.0, 500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(ex, ey, ez, tx, ty, tz, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace

TEST(FieldSkeleton, OnlyFoldsAndOpenSidesAreOutlined)
{
    // Every neighbour of a cube face lies in another plane: 24 lines, each edge twice.
    EXPECT_EQ(outlined_sides(*build_stage(0)), 24);
    // The tomb's four long sides merge: each is one rectangle, 8 sides fewer.
    auto tomb = build_stage(1);
    EXPECT_EQ(outlined_sides(*tomb), 40 - 8);
    EXPECT_FALSE(skel_is_fold(tomb->planes, tomb->count, tomb->planes[1], 2));  // +x into the upper +x
    EXPECT_TRUE(skel_is_fold(tomb->planes, tomb->count, tomb->planes[1], 0));   // +x onto +y

    // A missing or out-of-range neighbour is an open side; no face, nothing to draw.
    plane lone;
    lone.axis = AXIS_Z;
    lone.unions[0] = 7;
    EXPECT_TRUE(skel_is_fold(tomb->planes, tomb->count, &lone, 1));
    EXPECT_TRUE(skel_is_fold(tomb->planes, 5, &lone, 0));
    EXPECT_FALSE(skel_is_fold(tomb->planes, tomb->count, nullptr, 0));
}

TEST(FieldSkeleton, BuildAnimationTakesSixCallsPerFace)
{
    auto t = build_stage(0);
    delete t->gl;  // the walk advances without drawing too
    t->gl = nullptr;
    t->skeleton_mode = SKELETON_BUILDING;
    for (int call = 1; call <= 36; ++call) {
        t->print(true, 0, false);
        ASSERT_EQ(t->skeleton_mode, SKELETON_BUILDING) << "call " << call;
    }
    EXPECT_EQ(t->build_face, 6);
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(t->reveal[f][k]);
    t->print(true, 0, false);  // call 37: no face left
    EXPECT_EQ(t->skeleton_mode, SKELETON_STATIC);
    EXPECT_EQ(t->build_face, 0);
    EXPECT_EQ(t->build_step, 0);

    // Unbuilding walks the same way and clears the flags.
    t->skeleton_mode = SKELETON_UNBUILDING;
    for (int call = 0; call < 8; ++call)
        t->print(true, 0, false);
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(t->reveal[0][k]);
    EXPECT_FALSE(t->reveal[1][1]);
    EXPECT_TRUE(t->reveal[1][2]);

    // A restart from a counter the table does not hold starts at the first face.
    t->build_face = -4;
    t->build_step = -1;
    t->build_skeleton(true);
    EXPECT_TRUE(t->reveal[0][0]);
    EXPECT_EQ(t->build_step, 1);
}

TEST(FieldSkeleton, EdgesAndTranslucentFacesAppearWhereTheCameraPutsThem)
{
    field_gl_window win;
    if (!win.ok)
        GTEST_SKIP() << "no GL context: " << SDL_GetError();

    // The tomb seen from +x: its +x side is one rectangle 19 wide and 38 deep.
    auto t = build_stage(1);
    t->skeleton_mode = SKELETON_STATIC;
    look(win, 80, 9.5, 19, 19, 9.5, 19);
    EXPECT_EQ(t->print(true, 0, false), 0);  // no trails: no cells
    const auto px = win.read_rgb();
    int x, y;
    project(19, 9.5, 0, x, y);              // the outline's near-z edge
    EXPECT_GT(brightest_near(px, win.width, win.height, x, y), 200);
    project(19, 19, 28.5, x, y);            // the top edge, over the upper cube
    EXPECT_GT(brightest_near(px, win.width, win.height, x, y), 200);
    project(19, 9.5, 19, x, y);             // where the cubes meet: no line, only the fills
    const int seam = brightest_near(px, win.width, win.height, x, y);
    EXPECT_GT(seam, 10);
    EXPECT_LT(seam, 90);
    project(19, 9.5, 9.5, x, y);            // the middle of a face: translucent fill
    const int fill = brightest_near(px, win.width, win.height, x, y, 0);
    EXPECT_GT(fill, 10);
    EXPECT_LT(fill, 90);
    EXPECT_EQ(brightest_near(px, win.width, win.height, 3, 3), 0);  // outside the field

    // The edge colour follows change_color.
    t->change_color(255, 0, 0, 255);
    look(win, 80, 9.5, 19, 19, 9.5, 19);
    t->print(true, 0, false);
    const auto red = win.read_rgb();
    project(19, 9.5, 0, x, y);
    int best_green = 0, best_red = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const size_t at = (static_cast<size_t>(y + dy) * win.width + x + dx) * 3;
            best_red = std::max<int>(best_red, red[at]);
            best_green = std::max<int>(best_green, red[at + 1]);
        }
    EXPECT_GT(best_red, 200);
    EXPECT_LT(best_green, 90);

    // Without the skeleton only cells are drawn.
    look(win, 80, 9.5, 19, 19, 9.5, 19);
    t->print(false, 0, false);
    const auto bare = win.read_rgb();
    project(19, 9.5, 0, x, y);
    EXPECT_EQ(brightest_near(bare, win.width, win.height, x, y), 0);
}
