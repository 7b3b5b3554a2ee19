// Camera view transforms and the drawing primitives, read back from GL.
#include <cmath>
#include <string>

#include "camera.h"
#include "glinterface.h"
#include "gfx_gl_fixture.h"

namespace {

// The up vector gluLookAt used is the second row of the rotation part.
void view_up(const float m[16], float up[3]) {
    // GL matrices are column-major, so elements 1, 5 and 9 are the second row; after gluLookAt
    // that row is the recomputed up vector, at right angles to the view direction, not the one the
    // camera stored.
    up[0] = m[1]; up[1] = m[5]; up[2] = m[9];
}
// ... and the viewing direction the negated third row.
void view_dir(const float m[16], float d[3]) {
    // Elements 2, 6 and 10 are the third row, which gluLookAt fills with the negated forward
    // direction. This only holds because each test loads the identity before locate.
    d[0] = -m[2]; d[1] = -m[6]; d[2] = -m[10];
}

// A tolerance of 1e-4 absorbs the rounding from normalising vectors inside gluLookAt and from
// reading them back.
void expect_vec(const float got[3], float x, float y, float z) {
    EXPECT_NEAR(got[0], x, 1e-4f);
    EXPECT_NEAR(got[1], y, 1e-4f);
    EXPECT_NEAR(got[2], z, 1e-4f);
}

} // namespace

TEST(camera, fields_and_moves) {
    camera c;
    expect_vec(c.up, 0, 1, 0);
    c.up[0] = 1; c.up[1] = 0;
    c.update_pos(3, 4, 5, 0.5f, 0.25f, -1.0f);
    expect_vec(c.eye, 3, 4, 5);
    expect_vec(c.target, 0.5f, 0.25f, -1.0f);
    c.set_coordinates(1, 2, 3, 4, 5, 6);
    expect_vec(c.eye, 1, 2, 3);
    expect_vec(c.target, 4, 5, 6);
    expect_vec(c.up, 1, 0, 0);
    // restart puts eye and target back at the origin and up back to +y, whatever up was set to
    // before.
    c.restart();
    expect_vec(c.eye, 0, 0, 0);
    expect_vec(c.target, 0, 0, 0);
    expect_vec(c.up, 0, 1, 0);
}

// Freeing the camera's drawing object and setting it to null leaves locate with nothing to draw
// through; the check is that locate then leaves the target at the origin.
TEST(camera, locate_without_drawing_object_changes_nothing) {
    camera c;
    delete c.gl;
    c.gl = nullptr;
    c.locate();
    expect_vec(c.target, 0, 0, 0);
}

using camera_gl = gl_test;

TEST_F(camera_gl, locate_chooses_a_usable_up_vector) {
    struct row {
        const char* name;
        float eye[3], target[3], up[3];
        float want_up[3];
    };
    // When the view runs parallel to the requested up, locate has to pick another up. For eye
    // (0,10,0) looking at the origin, the direction (0,-1,0) is parallel to +y, so +z is expected,
    // and looking up gives -z. A zero up counts as +y.
    const row rows[] = {
        {"level view keeps up", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {"straight down", {0, 10, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"straight up", {0, -10, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"zero up acts as +y", {5, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}},
        {"down with zero up", {0, 10, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {"horizontal along a +x up", {0, 0, 0}, {10, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"requested sideways up kept", {0, 0, 10}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        camera c;
        c.set_coordinates(r.eye[0], r.eye[1], r.eye[2], r.target[0], r.target[1], r.target[2]);
        for (int i = 0; i < 3; i++) c.up[i] = r.up[i];
        // Starting from the identity makes the read-back modelview exactly the matrix locate
        // built.
        glLoadIdentity();
        c.locate();
        float m[16], up[3];
        matrix(GL_MODELVIEW_MATRIX, m);
        view_up(m, up);
        expect_vec(up, r.want_up[0], r.want_up[1], r.want_up[2]);
        // the stored up vector is never rewritten
        expect_vec(c.up, r.up[0], r.up[1], r.up[2]);
    }
}

// The animate step moves the target off the eye; drawing looks the same way with or without it.
TEST_F(camera_gl, fresh_camera_nudges_its_target_and_looks_along_x) {
    // Both passes start from a fresh camera whose eye and target coincide, so the view direction
    // is undefined until something separates them.
    for (bool kept_apart : {false, true}) {
        SCOPED_TRACE(kept_apart ? "after keep_apart" : "drawn alone");
        camera c;
        if (kept_apart) {
            c.keep_apart();
            // keep_apart pushes the target 0.01 along +x off the coinciding eye.
            expect_vec(c.target, 0.01f, 0, 0);
        }
        glLoadIdentity();
        c.locate();
        expect_vec(c.target, kept_apart ? 0.01f : 0.0f, 0, 0);
        float m[16], d[3], up[3];
        matrix(GL_MODELVIEW_MATRIX, m);
        view_dir(m, d);
        view_up(m, up);
        expect_vec(d, 1, 0, 0);
        expect_vec(up, 0, 1, 0);
    }
}

using primitives_gl = gl_test;

// Each primitive must restore the modelview matrix it found. Equal matrices and a stack depth of 1
// mean no push was left unpopped and no transform leaked.
TEST_F(primitives_gl, every_primitive_leaves_the_callers_matrix) {
    glinterface gl;
    const int color[4] = {255, 0, 0, 255};
    glLoadIdentity();
    glTranslatef(1, 2, -30);
    glRotatef(30, 0, 1, 0);
    float before[16];
    matrix(GL_MODELVIEW_MATRIX, before);
    gl.square_3D(1, 2, 3, 255, 0, 0, 255, 2.0f, 1);
    gl.square_3D(1, 2, 3, 255, 0, 0, 255, 2.0f, 2);
    gl.square_3D(1, 2, 3, 255, 0, 0, 255, 2.0f, 3);
    gl.square(1, 2, 3, 255, 0, 0, 255, 1.0f);
    gl.line(0, 0, 0, 1, 1, 1, color);
    gl.cube_skeleton(1, 2, 3, 255, 0, 0, 255, 1.0f);
    gl.solid_cube(1, 2, 3, 255, 0, 0, 255, 1.0f);
    gl.cube(1, 2, 3, 255, 0, 0, 255, 1.0f);
    float after[16];
    matrix(GL_MODELVIEW_MATRIX, after);
    // Streaming the index names the matrix element that changed.
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(before[i], after[i]) << i;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

// A square is seen at the screen centre only along its own plane's normal.
TEST_F(primitives_gl, squares_lie_in_the_plane_their_orientation_names) {
    glinterface gl;
    const int cx = GFX_WINDOW_W / 2, cy = GFX_WINDOW_H / 2;
    constexpr int ALONG_X = 0, ALONG_Y = 1, ALONG_Z = 2;
    struct row {
        int orientation;
        int normal; // axis the square faces
    };
    // Orientations 1, 2 and 3 face x, y and z. Every other value in the table, including 0, 4, -1
    // and 7, is expected to face x like 1.
    const row rows[] = {{3, ALONG_Z}, {2, ALONG_Y}, {1, ALONG_X}, {0, ALONG_X}, {4, ALONG_X}, {-1, ALONG_X}, {7, ALONG_X}};
    for (const row& r : rows) {
        for (int view = ALONG_X; view <= ALONG_Z; view++) {
            SCOPED_TRACE("orientation " + std::to_string(r.orientation) + ", view " + std::to_string(view));
            clear();
            glLoadIdentity();
            // each view puts the square 20 units straight ahead
            if (view == ALONG_X) glRotatef(90, 0, 1, 0);
            if (view == ALONG_Y) glRotatef(90, 1, 0, 0);
            const float at[3][3] = {{20, 0, 0}, {0, -20, 0}, {0, 0, -20}};
            gl.square_3D(at[view][0], at[view][1], at[view][2], 255, 255, 255, 255, 4.0f, r.orientation);
            // Seen edge-on, a square covers no centre pixel, so only the view along its normal
            // lights it.
            EXPECT_EQ(lit(pixel(cx, cy)), view == r.normal);
        }
    }
}

// A square_3D facing z with size 1.0 must draw exactly the pixels of square with size 0.5 at the
// same place.
TEST_F(primitives_gl, square_3D_of_side_one_covers_square_of_half_a_half) {
    glinterface gl;
    auto coverage = [](std::vector<unsigned char>& buf) {
        buf.resize((size_t)GFX_WINDOW_W * GFX_WINDOW_H * 4);
        glReadPixels(0, 0, GFX_WINDOW_W, GFX_WINDOW_H, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
    };
    std::vector<unsigned char> a, b;
    clear();
    glLoadIdentity();
    gl.square_3D(0.3f, -0.2f, -5, 255, 255, 255, 255, 1.0f, 3);
    coverage(a);
    clear();
    gl.square(0.3f, -0.2f, -5, 255, 255, 255, 255, 0.5f);
    coverage(b);
    size_t lit_pixels = 0;
    for (size_t i = 0; i < a.size(); i += 4) lit_pixels += a[i] ? 1 : 0;
    // Requiring over 1000 lit pixels stops two empty frames from passing the equality below.
    EXPECT_GT(lit_pixels, 1000u);
    // The whole RGBA frame is compared byte for byte.
    EXPECT_TRUE(a == b);
}

TEST_F(primitives_gl, colour_components_use_their_low_byte) {
    glinterface gl;
    clear();
    glLoadIdentity();
    // Low bytes: 300 gives 44, 384 gives 128, -256 gives 0, and 511 gives 255, so the square is
    // opaque.
    gl.square(0, 0, -5, 300, 256 + 128, -256, 255 + 256, 1.0f);
    const rgba p = pixel(GFX_WINDOW_W / 2, GFX_WINDOW_H / 2);
    EXPECT_EQ(p.r, 44);
    EXPECT_EQ(p.g, 128);
    EXPECT_EQ(p.b, 0);
}

TEST_F(primitives_gl, translucent_colours_blend_over_the_frame) {
    glinterface gl;
    clear();
    glLoadIdentity();
    // An opaque blue cube sits behind a half-transparent red square at alpha 128. Source-alpha
    // blending gives red about 255*128/255 = 128 and blue about 255*127/255 = 127.
    gl.solid_cube(0, 0, -10, 0, 0, 255, 255, 1.0f);
    gl.square(0, 0, -8, 255, 0, 0, 128, 1.0f);
    const rgba p = pixel(GFX_WINDOW_W / 2, GFX_WINDOW_H / 2);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(p.b, 127, 2);
}

TEST_F(primitives_gl, wire_cube_draws_edges_only) {
    glinterface gl;
    clear();
    glLoadIdentity();
    gl.cube_skeleton(0, 0, -10, 255, 255, 255, 255, 2.0f);
    // The centre falls inside the faces, which a wire cube leaves unfilled.
    EXPECT_FALSE(lit(pixel(GFX_WINDOW_W / 2, GFX_WINDOW_H / 2)));
    int edge_pixels = 0;
    // The middle row only crosses vertical edges, so a few pixels light. Filled faces would light
    // far more than 8.
    for (int x = 0; x < GFX_WINDOW_W; x++) edge_pixels += lit(pixel(x, GFX_WINDOW_H / 2)) ? 1 : 0;
    EXPECT_GE(edge_pixels, 2);
    EXPECT_LE(edge_pixels, 8);
}

// Gathered cubes are one draw; the picture must stay the one the cubes drew one
// by one: same places, colours and order (translucent cubes over each other),
// a square in the middle of the gathering drawn between the cubes before and
// after it, and more cubes than one slice of the gathering holds.
TEST_F(primitives_gl, gathered_cubes_draw_the_picture_of_single_ones) {
    glinterface gl;
    auto scene = [&gl](bool gathered) {
        clear();
        glLoadIdentity();
        glTranslatef(-0.5f, 0.25f, -40.0f);
        glRotatef(25, 1, 1, 0);
        if (gathered) glinterface::begin_cube_batch();
        for (int i = 0; i < 3000; i++) {
            // The positions wrap over a 23 by 17 by 7 grid, so the 3000 cubes overlap heavily.
            // With translucent colours, any change in draw order would show in the frame.
            const float x = (float)(i % 23 - 11), y = (float)((i / 23) % 17 - 8), z = (float)(i % 7 - 3);
            const float half = i % 3 == 0 ? 0.45f : 0.3f + 0.01f * (float)(i % 5);
            // For large i the colour arguments go far past 255, relying on the low-byte rule.
            // Alpha ranges from 60 to 219.
            gl.solid_cube(x, y, z, i * 37, i * 91, i * 53, 60 + i % 160, half);
            // The square comes in the middle of a batch, so the cubes gathered so far must be
            // drawn before it for the picture to match.
            if (i == 1500) gl.square(0, 0, 4, 255, 255, 255, 128, 3.0f);
        }
        if (gathered) glinterface::end_cube_batch();
        std::vector<unsigned char> buf((size_t)GFX_WINDOW_W * GFX_WINDOW_H * 4);
        glReadPixels(0, 0, GFX_WINDOW_W, GFX_WINDOW_H, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
        float current[4];
        // The current colour is captured too, so that batching leaves the same glColor behind as
        // single draws.
        glGetFloatv(GL_CURRENT_COLOR, current);
        return std::make_pair(buf, std::vector<float>(current, current + 4));
    };
    const auto single = scene(false);
    const auto gathered = scene(true);
    size_t lit_pixels = 0, differing = 0;
    for (size_t i = 0; i < single.first.size(); i += 4) {
        lit_pixels += single.first[i] || single.first[i + 1] || single.first[i + 2] ? 1 : 0;
        for (int k = 0; k < 3; k++)
            if (single.first[i + k] != gathered.first[i + k]) {
                differing++;
                break;
            }
    }
    // Over 100000 lit pixels ensures the comparison covers a large part of the frame.
    EXPECT_GT(lit_pixels, 100000u);
    // moving a corner before or after the matrix may round the odd edge pixel differently
    EXPECT_LE(differing, 50u) << "of " << lit_pixels << " lit pixels";
    // The captured current colours are compared channel by channel.
    for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(gathered.second[k], single.second[k]) << "current colour " << k;
}
