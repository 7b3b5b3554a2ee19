// Stage miniatures: bounds, camera target, pivot, kept cubes, faces of cubes, and drawing.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <climits>

#include "gfx_gl_fixture.h"
#include "game_data.h"
#include "miniature.h"
#include "plane.h"

TEST(FieldMiniature, BoundsTargetAndPivot)
{
    const struct {
        int entry;
        int a, b, c;
        int bound_max[3], bound_min[3], target_z, pivot[3];
    } cases[] = {
        {0, 0, 0, 0, {2, 2, 2}, {0, 0, 0}, 1, {0, 0, 0}},             // cube
        {1, 0, -16, 16, {2, 2, 4}, {0, 0, 0}, 18, {0, -16, 18}},       // tomb: two z columns, pivot beyond the middle
        {7, 0, -16, 32, {4, 2, 6}, {-2, 0, 0}, 35, {0, -16, 34}},      // crazy cross
        {17, 0, -48, 32, {4, 6, 8}, {-4, 0, 0}, 36, {0, -48, 36}},     // curve: pivot at the first cube's height
    };
    for (const auto& c : cases) {
        const stage_entry& e = LEVEL_TABLE[c.entry];
        miniature m(e.cubes, e.cube_count, c.a, c.b, c.c, e.name);
        SCOPED_TRACE(e.name);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m.bound_max[k], c.bound_max[k]) << "axis " << k;
            EXPECT_EQ(m.bound_min[k], c.bound_min[k]) << "axis " << k;
        }
        EXPECT_EQ(m.view_target[0], 0);
        EXPECT_EQ(m.view_target[1], c.b);
        EXPECT_EQ(m.view_target[2], c.target_z);
        int px, py, pz;
        m.pivot(px, py, pz);
        EXPECT_EQ(px, c.pivot[0]);
        EXPECT_EQ(py, c.pivot[1]);
        EXPECT_EQ(pz, c.pivot[2]);
        EXPECT_EQ(m.world[0][1], e.cubes[0][1] + c.b);
        EXPECT_EQ(m.best_score, kNoBestScore);
        EXPECT_EQ(m.name, e.name);
    }
}

TEST(FieldMiniature, KeepsAtMostTwentyCubesAndTakesEmptyLists)
{
    int many[25][3];
    for (int k = 0; k < 25; ++k) {
        many[k][0] = 2 * k;
        many[k][1] = 0;
        many[k][2] = 0;
    }
    miniature m(many, 25, 0, 0, 0, "many");
    EXPECT_EQ(m.cube_count, 25);
    EXPECT_EQ(m.kept_cubes(), 20);
    EXPECT_EQ(m.bound_max[0], 40);  // from the 20th cube, not the 25th

    miniature empty(many, 0, 0, 5, 7, "empty");
    EXPECT_EQ(empty.kept_cubes(), 0);
    EXPECT_EQ(empty.view_target[2], 1007);
    EXPECT_EQ(empty.bound_min[0], 1000);
    miniature negative(many, -3, 0, 0, 0, "negative");
    EXPECT_EQ(negative.kept_cubes(), 0);
    miniature no_list(nullptr, 4, 0, 0, 0, "none");
    EXPECT_EQ(no_list.kept_cubes(), 0);

    // Beyond the safe range coordinates are held at its border.
    const int far[1][3] = {{INT_MAX, INT_MIN, 1001}};
    miniature f(far, 1, 0, 0, 0, "far");
    EXPECT_EQ(f.cubes[0][0], kMaxCubeCoord);
    EXPECT_EQ(f.cubes[0][1], -kMaxCubeCoord);
    EXPECT_EQ(f.cubes[0][2], kMaxCubeCoord);
    EXPECT_EQ(f.bound_max[0], kMaxCubeCoord + 2);
}

TEST(FieldMiniature, ConvertToPlanePlacesEachFaceOfACube)
{
    const int cube[1][3] = {{2, -2, 4}};  // cell lattice 19, -19, 38
    miniature m(cube, 1, 0, 0, 0, "one");
    const struct {
        int orientation, axis, sign, level, u, v;
    } cases[] = {
        {1, 3, 1, 57, 19, -19}, {2, 2, -1, -19, 19, 38}, {3, 1, 1, 38, -19, 38},
        {4, 3, -1, 38, 19, -19}, {5, 2, 1, 0, 19, 38},   {6, 1, -1, 19, -19, 38},
        {0, 0, 1, 0, 0, 0},     {7, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        plane* p = m.convert_to_plane(0, c.orientation, 9, 20);
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(p->index, 9);
        EXPECT_EQ(p->size, 20);
        EXPECT_EQ(p->axis, c.axis);
        EXPECT_EQ(p->normal_sign, c.sign);
        EXPECT_EQ(p->level, c.level);
        EXPECT_EQ(p->origin_u, c.u);
        EXPECT_EQ(p->origin_v, c.v);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(p->unions[s], -1);
        delete p;
    }
    plane* missing = m.convert_to_plane(3, 1, 0, 20);  // no such cube
    EXPECT_EQ(missing->axis, AXIS_NONE);
    delete missing;
}

namespace {

class field_miniature_drawn : public gl_test {
protected:
    miniature m{CUBE_MINI_DATA, 1, 0, 0, 0, "cube"};

    void draw(int angle)
    {
        m.angle = angle;
        glLoadIdentity();
        gluLookAt(0, 0, 8, 0, 0, 0, 0, 1, 0);
        clear();
        m.print();
    }

    // Brightest value of one channel around the window pixel of a world point.
    static int channel_at(double x, double y, double z, int channel)
    {
        GLdouble model[16], proj[16], sx, sy, sz;
        GLint view[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        glGetIntegerv(GL_VIEWPORT, view);
        gluProject(x, y, z, model, proj, view, &sx, &sy, &sz);
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const rgba p = pixel(static_cast<int>(sx) + dx, static_cast<int>(sy) + dy);
                best = std::max(best, channel == 0 ? p.r : channel == 1 ? p.g : p.b);
            }
        return best;
    }
};

} // namespace

TEST_F(field_miniature_drawn, DrawsTranslucentBoxesWithOutlinesTurnedAboutThePivot)
{
    draw(0);
    const int face = channel_at(0.5, 0.5, 1, 0);
    EXPECT_GT(face, 50);  // alpha 75 over black
    EXPECT_LT(face, 110);
    EXPECT_EQ(channel_at(1.4, 0, 1, 0), 0);  // beyond the box
    // Turned by 45 degrees about the vertical line through the pivot, the box reaches further out.
    draw(45);
    EXPECT_GT(channel_at(1.3, 0, 0, 0), 30);
    // Opaque red boxes keep their white outlines: green shows only on the edges.
    m.change_color(255, 0, 0, 255);
    draw(0);
    EXPECT_GT(channel_at(0.5, 0.5, 1, 0), 200);
    EXPECT_EQ(channel_at(0.5, 0.5, 1, 1), 0);
    EXPECT_GT(channel_at(0, -1, 1, 1), 200);
    EXPECT_GT(channel_at(1, 0.3, 1, 1), 200);
}
