// miniature.cpp - the turning stage previews and the faces of their cubes.
#include "miniature.h"

#include <GL/gl.h>

#include "glinterface.h"
#include "plane.h"

namespace {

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
      gl(new glinterface()), best_score(kNoBestScore), angle(0), name(stage_name)
{
    const int kept = cube_list ? kept_cubes() : 0;
    for (int k = 0; k < kept; ++k) {
        for (int e = 0; e < 3; ++e) {
            const int v = clamp_coord(cube_list[k][e]);
            cubes[k][e] = v;
            world[k][e] = v + offset[e];
            if (v + 1 >= bound_max[e])
                bound_max[e] = v + 2;
            if (v < bound_min[e])
                bound_min[e] = v;
        }
    }
    // Without a list nothing is held, whatever count says.
    if (!cube_list && count > 0)
        cube_count = 0;
    view_target[2] = count <= 0 ? c + 1000 : c + bound_max[2] / 2 + bound_min[2];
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
    py = world[0][1];
    pz = offset[2] + bound_min[2] + ((bound_max[2] - bound_min[2]) / 4) * 2;
}

void miniature::print()
{
    if (!gl)
        return;
    int px, py, pz;
    pivot(px, py, pz);
    glPushMatrix();
    glTranslatef(static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz));
    glRotatef(static_cast<float>(angle), 0.0f, 1.0f, 0.0f);
    glTranslatef(static_cast<float>(-px), static_cast<float>(-py), static_cast<float>(-pz));
    const int kept = kept_cubes();
    for (int k = 0; k < kept; ++k) {
        const float wx = static_cast<float>(world[k][0]);
        const float wy = static_cast<float>(world[k][1]);
        const float wz = static_cast<float>(world[k][2]);
        gl->solid_cube(wx, wy, wz, color[0], color[1], color[2], color[3], 1.0f);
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
    if (axis == AXIS_NONE || cube < 0 || cube >= kept_cubes()) {
        p->axis = AXIS_NONE;
        p->normal_sign = 1;
        return p;
    }
    const int n = face_size - 1;
    int lv, u, v;
    world_to_face(axis, cubes[cube][0] / 2, cubes[cube][1] / 2, cubes[cube][2] / 2, lv, u, v);
    p->axis = axis;
    p->normal_sign = orientation_sign(orientation);
    // The plus face of a cube lies one face width further along the axis.
    p->level = n * lv + (p->normal_sign > 0 ? n : 0);
    p->origin_u = n * u;
    p->origin_v = n * v;
    return p;
}
