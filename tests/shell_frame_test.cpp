// The shell's fixed OpenGL state and the frame it draws, in a hidden window.
#include <gtest/gtest.h>

#include "gl_required.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cmath>
#include <vector>

#include "brelion.h"
#include "main.h"
#include "shell_modes.h"

namespace {

// Fixture that shares one hidden SDL window and OpenGL context across every test in the suite.
// Each test's SetUp stops with GL_UNAVAILABLE when no context exists, so a machine without a
// display never reaches the GL calls.
class shell_frame : public ::testing::Test {
protected:
    // Null until SetUpTestSuite succeeds, and null again after TearDownTestSuite.
    static SDL_Window* window;
    static SDL_GLContext context;

    static void SetUpTestSuite()
    {
        // On failure the window and context stay null, and SetUp then reports every test as
        // unavailable.
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return;
        // These attributes must be set before the window and context exist, because they describe
        // the context created next.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        window = SDL_CreateWindow("shell frame test", 0, 0, INITIAL_WINDOW_WIDTH, INITIAL_WINDOW_HEIGHT,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window)
            context = SDL_GL_CreateContext(window);
    }
    static void TearDownTestSuite()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        // Resetting to null keeps a later SetUpTestSuite in the same process from seeing handles
        // that were already freed.
        context = nullptr;
        window = nullptr;
        SDL_Quit();
    }
    void SetUp() override
    {
        if (!context)
            GL_UNAVAILABLE("no OpenGL window: " << SDL_GetError());
        // Applied before each test, so state left by an earlier test's frame cannot change what
        // this test reads.
        apply_fixed_gl_state();
    }

    // Copies a 4x4 matrix in OpenGL's column-major order, so index 0 is the x scale and index 5
    // the y scale.
    static std::vector<float> matrix(GLenum which)
    {
        std::vector<float> m(16);
        glGetFloatv(which, m.data());
        return m;
    }
};
SDL_Window* shell_frame::window = nullptr;
SDL_GLContext shell_frame::context = nullptr;

TEST_F(shell_frame, FixedState)
{
    GLint value = 0;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // The clear colour must be opaque black: RGB 0 and alpha 1.
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
}

TEST_F(shell_frame, ViewportAndProjectionFollowTheWindowSize)
{
    // Cotangent of 22.5 degrees, about 2.414, is the y scale for a 45-degree vertical field of
    // view. For 960x544 the expected x scale is 2.414 * 544 / 960, about 1.368.
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    struct {
        int w, h;
    } sizes[] = {{960, 544}, {640, 480}, {544, 960}, {1, 1}};
    shell_modes modes;
    for (const auto& s : sizes) {
        // A null game still gets the viewport and projection set from the size passed in.
        draw_game_frame(nullptr, modes, s.w, s.h);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], s.w);
        EXPECT_EQ(viewport[3], s.h);
        std::vector<float> p = matrix(GL_PROJECTION_MATRIX);
        EXPECT_NEAR(p[5], f, 1e-4) << s.w << "x" << s.h;
        EXPECT_NEAR(p[0], f * s.h / s.w, 1e-4) << s.w << "x" << s.h;
        std::vector<float> mv = matrix(GL_MODELVIEW_MATRIX);
        // The modelview must be the identity: indices 0, 5, 10 and 15 are the diagonal, which are
        // exactly the i % 5 == 0 cases.
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(mv[i], i % 5 == 0 ? 1.0f : 0.0f);
    }
    // a window with no height still gets a finite projection
    draw_game_frame(nullptr, modes, 640, 0);
    // With height 0 a plain width/height aspect would divide by zero, so every projection entry is
    // checked to be finite.
    for (float v : matrix(GL_PROJECTION_MATRIX))
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(shell_frame, MainMenuFrameDrawsSomething)
{
    brelion game(0, 0, 1, false, 100, false);
    shell_modes modes;
    game.actual_stage = STAGE_MENU;
    game.status = STATUS_MENU;
    draw_game_frame(&game, modes, INITIAL_WINDOW_WIDTH, INITIAL_WINDOW_HEIGHT);
    // Makes sure drawing has finished before the pixels are read back.
    glFinish();
    std::vector<unsigned char> pixels(INITIAL_WINDOW_WIDTH * INITIAL_WINDOW_HEIGHT * 4);
    glReadPixels(0, 0, INITIAL_WINDOW_WIDTH, INITIAL_WINDOW_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t lit = 0;
    // A pixel counts as lit when any of red, green or blue is non-zero; alpha is ignored.
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] || pixels[i + 1] || pixels[i + 2])
            lit++;
    // pixels.size() / 4 is the pixel count, so more than one pixel in twenty, or 5% of the window,
    // must be lit.
    EXPECT_GT(lit, pixels.size() / 4 / 20) << "the menu frame is (nearly) black";
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
