// camera.cpp - eye, target and up turned into gluLookAt, with a safe up vector.
#include "camera.h"

#include <cmath>

#include "glinterface.h"

camera::camera() { gl = new glinterface(); }

camera::~camera() {
    delete gl;
    gl = nullptr;
}

void camera::set_coordinates(float ex, float ey, float ez, float tx, float ty, float tz) {
    eye[0] = ex; eye[1] = ey; eye[2] = ez;
    target[0] = tx; target[1] = ty; target[2] = tz;
}

void camera::update_pos(int ex, int ey, int ez, float tx, float ty, float tz) {
    set_coordinates((float)ex, (float)ey, (float)ez, tx, ty, tz);
}

void camera::restart() {
    for (int i = 0; i < 3; i++) { eye[i] = 0.0f; target[i] = 0.0f; up[i] = 0.0f; }
    up[1] = 1.0f;
}

void camera_choose_up(const float d[3], const float u[3], float out[3]) {
    out[0] = u[0]; out[1] = u[1]; out[2] = u[2];
    if (u[0] == 0.0f && u[1] == 0.0f && u[2] == 0.0f) { out[0] = 0.0f; out[1] = 1.0f; out[2] = 0.0f; }
    const float dot = d[0] * out[0] + d[1] * out[1] + d[2] * out[2];
    if (std::fabs(dot) <= 0.99f) return;
    // gluLookAt cannot build a frame when looking along the up vector
    if (std::fabs(d[1]) > 0.95f) {
        out[0] = 0.0f; out[1] = 0.0f; out[2] = d[1] > 0.0f ? -1.0f : 1.0f;
    } else {
        out[0] = 0.0f; out[1] = 1.0f; out[2] = 0.0f;
    }
}

static float view_length(const float e[3], const float t[3], float d[3]) {
    for (int i = 0; i < 3; i++) d[i] = t[i] - e[i];
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The target as keep_apart leaves it, into `out`; the view direction, not normalised, into d;
// returns its length.
static float apart_target(const float eye[3], const float target[3], float out[3], float d[3]) {
    for (int i = 0; i < 3; i++) out[i] = target[i];
    float len = view_length(eye, out, d);
    if (len < 0.0001f) {
        out[0] += 0.01f;
        len = view_length(eye, out, d);
    }
    return len;
}

void camera::keep_apart() {
    float d[3];
    apart_target(eye, target, target, d);
}

void camera::locate() const {
    if (!gl) return;
    float t[3], d[3];
    const float len = apart_target(eye, target, t, d);
    // far from the origin the nudge can vanish in float rounding
    if (len > 0.0f)
        for (int i = 0; i < 3; i++) d[i] /= len;
    float u[3];
    camera_choose_up(d, up, u);
    gl->lookat(eye[0], eye[1], eye[2], t[0], t[1], t[2], u[0], u[1], u[2]);
}
