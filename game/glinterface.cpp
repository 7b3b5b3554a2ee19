// glinterface.cpp - flat-coloured squares, lines and cubes in fixed-function OpenGL.
#include "glinterface.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

view_volume make_view_volume(const float projection[16], const float modelview[16]) {
    // clip = P * MV, both column-major: m[col * 4 + row]
    double m[16];
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            double s = 0.0;
            for (int k = 0; k < 4; k++) s += (double)projection[k * 4 + row] * (double)modelview[col * 4 + k];
            m[col * 4 + row] = s;
        }
    // A point is inside when -w <= x, y, z <= w: each bound is w plus or minus one row.
    view_volume v;
    for (int p = 0; p < 6; p++) {
        const int row = p / 2;
        const double sign = (p % 2 == 0) ? 1.0 : -1.0;
        double n[4];
        for (int col = 0; col < 4; col++) n[col] = m[col * 4 + 3] + sign * m[col * 4 + row];
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 4; k++) v.planes[p][k] = (len > 0.0 && std::isfinite(len)) ? n[k] / len : 0.0;
    }
    return v;
}

bool outside_view(const view_volume& volume, float x, float y, float z, float radius) {
    // The margin grows with the coordinates, where floats get coarse.
    const double slack = 1e-3 + 1e-5 * (std::fabs((double)x) + std::fabs((double)y) + std::fabs((double)z));
    const double reach = 1.01 * std::fabs((double)radius) + slack;
    for (const auto& p : volume.planes) {
        const double d = p[0] * x + p[1] * y + p[2] * z + p[3];
        if (d < -(reach + 1e-6 * std::fabs(p[3]))) return true;
    }
    return false;
}

namespace {
bool s_culling = false;
view_volume s_view;

// The gathered cubes: corners moved to place, one colour per corner.
struct cube_batch {
    bool open = false;
    std::vector<float> vertices;
    std::vector<GLubyte> colors;
    GLubyte last_color[4] = {255, 255, 255, 255};
};
cube_batch s_batch;
// Sent in slices so that a field full of trails never grows the buffers without bound.
constexpr size_t kBatchCubes = 2048;

void flush_cube_batch() {
    if (s_batch.vertices.empty()) return;
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, s_batch.colors.data());
    glVertexPointer(3, GL_FLOAT, 0, s_batch.vertices.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(s_batch.vertices.size() / 3));
    glDisableClientState(GL_COLOR_ARRAY);
    // the current colour is left as the last cube's, as a draw of its own would leave it
    glColor4ubv(s_batch.last_color);
    s_batch.vertices.clear();
    s_batch.colors.clear();
}
} // namespace

void glinterface::begin_cube_batch() {
    flush_cube_batch();
    s_batch.open = true;
}

void glinterface::end_cube_batch() {
    flush_cube_batch();
    s_batch.open = false;
}

void glinterface::begin_culling() {
    float projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    s_view = make_view_volume(projection, modelview);
    s_culling = true;
}

void glinterface::end_culling() { s_culling = false; }

glinterface::glinterface() {}
glinterface::~glinterface() {}

static void set_color(int r, int g, int b, int a) {
    glColor4ub((GLubyte)(r & 0xff), (GLubyte)(g & 0xff), (GLubyte)(b & 0xff), (GLubyte)(a & 0xff));
}

// Vertex data lives only for the call; nothing is cached between primitives.
// The shape is given as offsets from its centre.
static void draw_shape(float x, float y, float z, int r, int g, int b, int a, GLenum mode, const float* v, int count) {
    flush_cube_batch();
    glPushMatrix();
    glTranslatef(x, y, z);
    set_color(r, g, b, a);
    glVertexPointer(3, GL_FLOAT, 0, v);
    glDrawArrays(mode, 0, count);
    glPopMatrix();
}

void glinterface::square_3D(float x, float y, float z, int r, int g, int b, int a, float side, int orientation) {
    const float h = 0.5f * side;
    const float xz[12] = {-h, 0, h, -h, 0, -h, h, 0, h, h, 0, -h};
    const float xy[12] = {-h, -h, 0, -h, h, 0, h, -h, 0, h, h, 0};
    const float yz[12] = {0, -h, h, 0, -h, -h, 0, h, h, 0, h, -h};
    const float* v = orientation == 2 ? xz : orientation == 3 ? xy : yz;
    draw_shape(x, y, z, r, g, b, a, GL_TRIANGLE_STRIP, v, 4);
}

void glinterface::square(float x, float y, float z, int r, int g, int b, int a, float half) {
    const float h = half;
    const float v[12] = {-h, -h, 0, h, -h, 0, -h, h, 0, h, h, 0};
    draw_shape(x, y, z, r, g, b, a, GL_TRIANGLE_STRIP, v, 4);
}

void glinterface::line(float x1, float y1, float z1, float x2, float y2, float z2, const int* color) {
    if (!color) return;
    flush_cube_batch();
    const float v[6] = {x1, y1, z1, x2, y2, z2};
    // no matrix of its own: a push and pop would only have the rasteriser revalidate it
    set_color(color[0], color[1], color[2], color[3]);
    glVertexPointer(3, GL_FLOAT, 0, v);
    glDrawArrays(GL_LINES, 0, 2);
}

void glinterface::cube_skeleton(float x, float y, float z, int r, int g, int b, int a, float half) {
    const float h = half;
    // bottom square, top square, then the four uprights
    const float v[72] = {
        -h, -h, -h, h, -h, -h,   h, -h, -h, h, -h, h,     h, -h, h, -h, -h, h,   -h, -h, h, -h, -h, -h,
        -h, h, -h, h, h, -h,     h, h, -h, h, h, h,       h, h, h, -h, h, h,     -h, h, h, -h, h, -h,
        -h, -h, -h, -h, h, -h,   h, -h, -h, h, h, -h,     h, -h, h, h, h, h,     -h, -h, h, -h, h, h,
    };
    draw_shape(x, y, z, r, g, b, a, GL_LINES, v, 24);
}

void glinterface::solid_cube(float x, float y, float z, int r, int g, int b, int a, float half) {
    // a cube's corners lie within sqrt(3) half-edges of its centre
    if (s_culling && outside_view(s_view, x, y, z, 1.7320508f * half)) return;
    const float h = half;
    // front, back, top, bottom, right, left
    static const signed char s[72] = {
        -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1,
        -1, -1, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1,
        -1, 1, -1, -1, 1, 1,   1, 1, 1,  1, 1, -1,
        -1, -1, -1, 1, -1, -1, 1, -1, 1, -1, -1, 1,
        1, -1, -1,  1, 1, -1,  1, 1, 1,  1, -1, 1,
        -1, -1, -1, -1, -1, 1, -1, 1, 1, -1, 1, -1,
    };
    // Trails draw thousands of cubes of a handful of sizes: keep the corners of the last size.
    static float last_half = 0.0f;
    static float v[72] = {};
    if (h != last_half || h == 0.0f) {
        for (int i = 0; i < 72; i++) v[i] = s[i] * h;
        last_half = h;
    }
    if (!s_batch.open) {
        draw_shape(x, y, z, r, g, b, a, GL_QUADS, v, 24);
        return;
    }
    const GLubyte rgba[4] = {(GLubyte)(r & 0xff), (GLubyte)(g & 0xff), (GLubyte)(b & 0xff), (GLubyte)(a & 0xff)};
    for (int i = 0; i < 24; i++) {
        s_batch.vertices.push_back(v[3 * i] + x);
        s_batch.vertices.push_back(v[3 * i + 1] + y);
        s_batch.vertices.push_back(v[3 * i + 2] + z);
        s_batch.colors.insert(s_batch.colors.end(), rgba, rgba + 4);
    }
    for (int k = 0; k < 4; k++) s_batch.last_color[k] = rgba[k];
    if (s_batch.vertices.size() >= kBatchCubes * 72) flush_cube_batch();
}

void glinterface::cube(float x, float y, float z, int r, int g, int b, int a, float half) {
    solid_cube(x, y, z, r, g, b, a, half);
}

void glinterface::lookat(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz) {
    gluLookAt((double)ex, (double)ey, (double)ez, (double)tx, (double)ty, (double)tz, (double)ux, (double)uy, (double)uz);
}
