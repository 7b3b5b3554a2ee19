// ships_gl_fixture.h - the shared hidden GL window, looking straight down onto a +z face at level 19.
#pragma once
#include "gfx_gl_fixture.h"

class ships_gl_test : public gl_test {
protected:
    void SetUp() override {
        gl_test::SetUp();
        if (!context) return;
        glLoadIdentity();
        // screen right is +x, screen up is +y
        gluLookAt(5, 5, 24, 5, 5, 19, 0, 1, 0);
    }
    // The colour drawn under a world point.
    static void pixel_at(double x, double y, double z, unsigned char out[4]) {
        GLdouble mv[16], pr[16], wx, wy, wz;
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        gluProject(x, y, z, mv, pr, vp, &wx, &wy, &wz);
        glReadPixels((int)wx, (int)wy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
    }
};
