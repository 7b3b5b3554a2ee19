// miniature.cpp - the turning stage previews and the faces of their cubes.
#include "miniature.h"

#include <GL/gl.h>

#include <cmath>

#include "glinterface.h"
#include "plane.h"

namespace {

// Pulls a coordinate onto the range -kMaxCubeCoord..kMaxCubeCoord; a value past either end comes
// back as that end.
int clamp_coord(int v)
{
    if (v > kMaxCubeCoord)
        return kMaxCubeCoord;
    if (v < -kMaxCubeCoord)
        return -kMaxCubeCoord;
    return v;
}

} // namespace

miniature::miniature(const int (*cube_list)[3], int count, int a, int b, int c, const char* stage_name)
    : color{255, 255, 255, 75}, cubes{}, world{}, bound_max{0, 0, 0}, bound_min{1000, 1000, 1000},
      offset{a, b, c}, view_eye{0, 0, 0}, view_target{0, b, 0}, cube_count(count),
      gl(new glinterface()), best_score(kNoBestScore), angle(0), name(stage_name), scale(1.0f)
{
    // A null list keeps no cubes, so the loop never reads it and the bounds stay at their 0 and
    // 1000 starting values.
    const int kept = cube_list ? kept_cubes() : 0;
    for (int k = 0; k < kept; ++k) {
        for (int e = 0; e < 3; ++e) {
            const int v = clamp_coord(cube_list[k][e]);
            cubes[k][e] = v;
            world[k][e] = v + offset[e];
            // bound_max ends as the largest v + 2: cubes at x 0 and 4 make it 2, then 6, while
            // bound_min stays 0.
            if (v + 1 >= bound_max[e])
                bound_max[e] = v + 2;
            if (v < bound_min[e])
                bound_min[e] = v;
        }
    }
    // Without a list nothing is held, whatever count says.
    if (!cube_list && count > 0)
        cube_count = 0;
    // Tests count, not cube_count. A null list with count 5 still takes the bounds branch, but 0 /
    // 2 + 1000 gives c + 1000, as with no cubes. Cubes spanning z 0..4 give c + 6 / 2 + 0 = c + 3.
    view_target[2] = count <= 0 ? c + 1000 : c + bound_max[2] / 2 + bound_min[2];
}

void miniature::move_to(int a, int b, int c)
{
    offset[0] = a;
    offset[1] = b;
    offset[2] = c;
    // world is rebuilt from the clamped cubes, so repeated moves never pile offsets on top of each
    // other.
    const int kept = kept_cubes();
    for (int k = 0; k < kept; ++k)
        for (int e = 0; e < 3; ++e)
            world[k][e] = cubes[k][e] + offset[e];
    view_target[0] = 0;
    view_target[1] = b;
    view_target[2] = cube_count <= 0 ? c + 1000 : c + bound_max[2] / 2 + bound_min[2];
}

miniature::~miniature()
{
    delete gl;
    gl = nullptr;
}

int miniature::kept_cubes() const
{
    if (cube_count <= 0)
        return 0;
    return cube_count < kMaxStageCubes ? cube_count : kMaxStageCubes;
}

void miniature::change_color(int r, int g, int b, int a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void miniature::pivot(int& px, int& py, int& pz) const
{
    // Middle of the model for an odd number of cube columns, one unit beyond
    // for an even number.
    px = offset[0] + bound_min[0] + ((bound_max[0] - bound_min[0]) / 4) * 2;
    // Takes the height of the first held cube. With none held, world stays zeroed by the
    // constructor and py is 0.
    py = world[0][1];
    // Uses the same rounding as px. bound_min 0 and bound_max 6 give 0 + (6 / 4) * 2 = 2.
    // bound_max 4 also gives 2, one unit past the middle at 1.
    pz = offset[2] + bound_min[2] + ((bound_max[2] - bound_min[2]) / 4) * 2;
}

void miniature::turning_centre(float centre[3]) const
{
    int px, py, pz;
    pivot(px, py, pz);
    centre[0] = static_cast<float>(px);
    // boxes reach one unit either side of their cubes: bound_min - 1 .. bound_max - 1
    centre[1] = kept_cubes() > 0 ? offset[1] + (bound_min[1] + bound_max[1] - 2) * 0.5f : static_cast<float>(py);
    centre[2] = static_cast<float>(pz);
}

float miniature::reach() const
{
    if (kept_cubes() <= 0)
        return 0.0f;
    float centre[3];
    turning_centre(centre);
    float most[3];
    for (int e = 0; e < 3; ++e) {
        // On each axis the box spans bound_min - 1 to bound_max - 1; the larger distance from the
        // centre to either side is kept.
        const float low = std::fabs(offset[e] + bound_min[e] - 1 - centre[e]);
        const float high = std::fabs(offset[e] + bound_max[e] - 1 - centre[e]);
        most[e] = low > high ? low : high;
    }
    // the farthest corner of the bounding box, whichever way the model has turned
    return std::sqrt(most[0] * most[0] + most[1] * most[1] + most[2] * most[2]);
}

void miniature::print() const
{
    if (!gl)
        return;
    int px, py, pz;
    pivot(px, py, pz);
    glPushMatrix();
    // Translate, rotate, translate back: the model turns about the vertical line through the
    // pivot, not about the scene origin.
    glTranslatef(static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz));
    glRotatef(static_cast<float>(angle), 0.0f, 1.0f, 0.0f);
    glTranslatef(static_cast<float>(-px), static_cast<float>(-py), static_cast<float>(-pz));
    if (scale != 1.0f) {
        // the centre lies on the turning line, so turning and scaling may come in either order
        float centre[3];
        turning_centre(centre);
        glTranslatef(centre[0], centre[1], centre[2]);
        glScalef(scale, scale, scale);
        glTranslatef(-centre[0], -centre[1], -centre[2]);
    }
    const int kept = kept_cubes();
    for (int k = 0; k < kept; ++k) {
        const float wx = static_cast<float>(world[k][0]);
        const float wy = static_cast<float>(world[k][1]);
        const float wz = static_cast<float>(world[k][2]);
        gl->solid_cube(wx, wy, wz, color[0], color[1], color[2], color[3], 1.0f);
        // Outlines are always white but take the model's alpha.
        gl->cube_skeleton(wx, wy, wz, 255, 255, 255, color[3], 1.0f);
    }
    glPopMatrix();
}

plane* miniature::convert_to_plane(int cube, int orientation, int number, int face_size) const
{
    plane* p = new plane();
    if (face_size < 0)
        face_size = 0;
    if (face_size > kMaxFaceSize)
        face_size = kMaxFaceSize;
    p->index = number;
    p->size = face_size;
    p->orientation = orientation;
    const int axis = orientation_axis(orientation);
    // A bad orientation or cube index still returns a plane, with AXIS_NONE and no level or
    // origins set here; the caller owns it all the same.
    if (axis == AXIS_NONE || cube < 0 || cube >= kept_cubes()) {
        p->axis = AXIS_NONE;
        p->normal_sign = 1;
        return p;
    }
    // Faces sit on a grid of step face_size - 1: with face_size 5 and lv 2 the level is 8, or 12
    // for a plus face.
    const int n = face_size - 1;
    int lv, u, v;
    // Uses the cubes without offset, halved with truncation, so offset never moves the field; -3 /
    // 2 gives -1.
    world_to_face(axis, cubes[cube][0] / 2, cubes[cube][1] / 2, cubes[cube][2] / 2, lv, u, v);
    p->axis = axis;
    p->normal_sign = orientation_sign(orientation);
    // The plus face of a cube lies one face width further along the axis.
    p->level = n * lv + (p->normal_sign > 0 ? n : 0);
    p->origin_u = n * u;
    p->origin_v = n * v;
    return p;
}
