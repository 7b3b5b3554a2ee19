// Skipping cubes outside the view: only those that cannot reach a pixel go,
// and a frame drawn with the skipping is the same frame, byte for byte.
#include "gfx_gl_fixture.h"
#include "glinterface.h"

#include <cmath>
#include <cstdlib>
#include <vector>


namespace {

// The game's projection (45 degrees, 960 x 544, near 1, far 500), column-major.
void game_projection(float m[16]) {
    const double f = 1.0 / std::tan(45.0 * M_PI / 360.0);
    const double aspect = 960.0 / 544.0, n = 1.0, fa = 500.0;
    for (int i = 0; i < 16; i++) m[i] = 0.0f;
    m[0] = (float)(f / aspect);
    m[5] = (float)f;
    m[10] = (float)((fa + n) / (n - fa));
    m[11] = -1.0f;
    m[14] = (float)(2.0 * fa * n / (n - fa));
}

// A camera at (0, 0, 10) looking down -z.
void camera_at_z10(float m[16]) {
    for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    m[14] = -10.0f;
}

struct culling_case {
    const char* what;
    float x, y, z, radius;
    bool outside;
};

TEST(view_volume, rejects_only_balls_wholly_beyond_a_plane) {
    float p[16], mv[16];
    game_projection(p);
    camera_at_z10(mv);
    const view_volume v = make_view_volume(p, mv);
    // At distance 10 the half-width of the view is 10 * tan(22.5 deg) * 960/544 = 7.31.
    const culling_case cases[] = {
        {"straight ahead", 0, 0, 0, 0.5f, false},
        {"behind the camera", 0, 0, 20, 0.5f, true},
        {"between the eye and the near plane", 0, 0, 9.6f, 0.1f, true},
        {"beyond the far plane", 0, 0, -600, 0.5f, true},
        {"just inside the far plane", 0, 0, -489.5f, 0.5f, false},
        {"centre past the left edge, ball reaching in", -7.6f, 0, 0, 0.5f, false},
        {"well past the left edge", -9.0f, 0, 0, 0.5f, true},
        {"well past the right edge", 9.0f, 0, 0, 0.5f, true},
        {"above the top edge", 0, 5.5f, 0, 0.5f, true},
        {"centre past the bottom edge, ball reaching in", 0, -4.3f, 0, 0.5f, false},
        {"a big ball around the camera", 0, 0, 12, 50.0f, false},
    };
    for (const culling_case& c : cases)
        EXPECT_EQ(outside_view(v, c.x, c.y, c.z, c.radius), c.outside) << c.what;
}

TEST(view_volume, a_degenerate_matrix_rejects_nothing) {
    float zero[16] = {}, mv[16];
    camera_at_z10(mv);
    const view_volume v = make_view_volume(zero, mv);
    EXPECT_FALSE(outside_view(v, 0, 0, 0, 1));
    EXPECT_FALSE(outside_view(v, 1e6f, -1e6f, 1e6f, 0));
}

// Cubes strewn all around the camera, many straddling the edges of the view.
struct strewn_cube {
    float x, y, z, half;
    int r, g, b;
};

std::vector<strewn_cube> strew(unsigned seed, int count) {
    std::srand(seed);
    std::vector<strewn_cube> cubes;
    for (int i = 0; i < count; i++) {
        auto coord = [] { return (float)(std::rand() % 4001) / 100.0f - 20.0f; };
        const float x = coord(), y = coord(), z = coord();
        const float half = 0.2f + (float)(std::rand() % 5) * 0.1f;
        cubes.push_back({x, y, z, half, std::rand() % 256, std::rand() % 256, std::rand() % 256});
    }
    return cubes;
}

class view_culling_gl : public gl_test {
protected:
    std::vector<unsigned char> frame(const std::vector<strewn_cube>& cubes, bool culling, int* culled) {
        clear();
        glLoadIdentity();
        gluLookAt(3.0, 2.0, 6.0, 0.0, 0.0, -5.0, 0.0, 1.0, 0.0);
        float p[16], mv[16];
        matrix(GL_PROJECTION_MATRIX, p);
        matrix(GL_MODELVIEW_MATRIX, mv);
        const view_volume v = make_view_volume(p, mv);
        *culled = 0;
        glinterface gl;
        if (culling) glinterface::begin_culling();
        for (const strewn_cube& c : cubes) {
            if (outside_view(v, c.x, c.y, c.z, 1.7320508f * c.half)) ++*culled;
            gl.solid_cube(c.x, c.y, c.z, c.r, c.g, c.b, 200, c.half);
        }
        if (culling) glinterface::end_culling();
        std::vector<unsigned char> pixels((size_t)GFX_WINDOW_W * GFX_WINDOW_H * 4);
        glFinish();
        glReadPixels(0, 0, GFX_WINDOW_W, GFX_WINDOW_H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

TEST_F(view_culling_gl, frames_with_and_without_skipping_are_identical) {
    const std::vector<strewn_cube> cubes = strew(7, 3000);
    int culled = 0;
    const std::vector<unsigned char> all = frame(cubes, false, &culled);
    const std::vector<unsigned char> skipped = frame(cubes, true, &culled);
    EXPECT_GT(culled, 1000) << "the scene should leave many cubes outside the view";
    EXPECT_LT(culled, 3000);
    EXPECT_TRUE(all == skipped);
}

TEST_F(view_culling_gl, a_split_screen_viewport_is_its_own_view) {
    // The top-right quarter, as the second of four players sees the field.
    glViewport(GFX_WINDOW_W / 2, GFX_WINDOW_H / 2, GFX_WINDOW_W / 2, GFX_WINDOW_H / 2);
    const std::vector<strewn_cube> cubes = strew(11, 2000);
    int culled = 0;
    const std::vector<unsigned char> all = frame(cubes, false, &culled);
    const std::vector<unsigned char> skipped = frame(cubes, true, &culled);
    EXPECT_GT(culled, 500);
    EXPECT_TRUE(all == skipped);
}

TEST_F(view_culling_gl, skipping_ends_with_end_culling) {
    // The view the skipping was set up for looks down -z; once it has ended,
    // a camera turned round must see a cube at +z.
    glinterface::begin_culling();
    glinterface::end_culling();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glinterface gl;
    gl.solid_cube(0, 0, 10, 255, 255, 255, 255, 1.0f);
    EXPECT_EQ(pixel(GFX_WINDOW_W / 2, GFX_WINDOW_H / 2).r, 255);
}

} // namespace
