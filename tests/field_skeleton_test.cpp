// The field's skeleton: which sides are outlined, the build animation, and what lands on screen.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <memory>

#include "gfx_gl_fixture.h"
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

// Brightest value of one channel in a small square around the window pixel of a
// world point, under the current matrices.
int brightest_near(double x, double y, double z, int channel = -1, int r = 1)
{
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    GLdouble sx, sy, sz;
    gluProject(x, y, z, model, proj, view, &sx, &sy, &sz);
    int best = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            unsigned char p[4] = {0, 0, 0, 0};
            glReadPixels(static_cast<int>(sx) + dx, static_cast<int>(sy) + dy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            for (int c = 0; c < 3; ++c)
                if ((channel < 0 || channel == c) && p[c] > best)
                    best = p[c];
        }
    return best;
}

class field_skeleton_drawn : public gl_test {
protected:
    void look(double ex, double ey, double ez, double tx, double ty, double tz)
    {
        glLoadIdentity();
        gluLookAt(ex, ey, ez, tx, ty, tz, 0, 1, 0);
        clear();
    }
};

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

TEST(FieldSkeleton, BuildAnimationTakesSixFramesPerFace)
{
    auto t = build_stage(0);
    delete t->gl;  // the walk needs no drawing
    t->gl = nullptr;
    t->skeleton_mode = SKELETON_BUILDING;
    for (int call = 1; call <= 36; ++call) {
        t->animate();
        ASSERT_EQ(t->skeleton_mode, SKELETON_BUILDING) << "call " << call;
    }
    EXPECT_EQ(t->build_face, 6);
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(t->reveal[f][k]);
    t->print(true, 0, false);
    EXPECT_EQ(t->skeleton_mode, SKELETON_BUILDING) << "drawing moves nothing on";
    EXPECT_EQ(t->build_face, 6);
    t->animate();  // call 37: no face left
    EXPECT_EQ(t->skeleton_mode, SKELETON_STATIC);
    EXPECT_EQ(t->build_face, 0);
    EXPECT_EQ(t->build_step, 0);

    // Unbuilding walks the same way and clears the flags.
    t->skeleton_mode = SKELETON_UNBUILDING;
    for (int call = 0; call < 8; ++call)
        t->animate();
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

TEST_F(field_skeleton_drawn, EdgesAndTranslucentFacesAppearWhereTheCameraPutsThem)
{
    // The tomb seen from +x: its +x side is one rectangle 19 wide and 38 deep.
    auto t = build_stage(1);
    t->skeleton_mode = SKELETON_STATIC;
    look(80, 9.5, 19, 19, 9.5, 19);
    EXPECT_EQ(t->print(true, 0, false), 0);  // no trails: no cells
    EXPECT_GT(brightest_near(19, 9.5, 0), 200);    // the outline's near-z edge
    EXPECT_GT(brightest_near(19, 19, 28.5), 200);  // the top edge, over the upper cube
    const int seam = brightest_near(19, 9.5, 19);  // where the cubes meet: no line, only the fills
    EXPECT_GT(seam, 10);
    EXPECT_LT(seam, 90);
    const int fill = brightest_near(19, 9.5, 9.5, -1, 0);
    EXPECT_GT(fill, 10);
    EXPECT_LT(fill, 90);
    EXPECT_EQ(pixel(3, 3).r + pixel(3, 3).g + pixel(3, 3).b, 0);  // outside the field

    // The edge colour follows change_color.
    t->change_color(255, 0, 0, 255);
    look(80, 9.5, 19, 19, 9.5, 19);
    t->print(true, 0, false);
    EXPECT_GT(brightest_near(19, 9.5, 0, 0), 200);
    EXPECT_LT(brightest_near(19, 9.5, 0, 1), 90);

    // Without the skeleton only cells are drawn.
    look(80, 9.5, 19, 19, 9.5, 19);
    t->print(false, 0, false);
    EXPECT_EQ(brightest_near(19, 9.5, 0), 0);
}
