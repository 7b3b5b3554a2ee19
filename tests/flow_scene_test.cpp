// flow_scene_test.cpp - what a frame of the game shows: waiting enemies' faces and the turn guides, read back from the screen.
#include "flow_test_support.h"
#include "gl_required.h"
#include "main.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <GL/glu.h>

#include <functional>
#include <vector>

[[maybe_unused]] static ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new flow_scratch_dir);

constexpr int W = 480, H = 272;

class flow_scene : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GL_UNAVAILABLE("no video: " << SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("flow scene", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) GL_UNAVAILABLE("no window: " << SDL_GetError());
        context = SDL_GL_CreateContext(window);
        if (!context) GL_UNAVAILABLE("no GL context: " << SDL_GetError());
        apply_fixed_gl_state();
    }
    void TearDown() override {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Draws one frame the way the frame loop does and counts the pixels that pass the test.
    int count_pixels(brelion& g, const std::function<bool(int, int, int)>& wanted) {
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, static_cast<double>(W) / H, 1, 500);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        g.animate(SDL_GetTicks());
        g.print();
        glFinish();
        std::vector<unsigned char> px(W * H * 3);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 3)
            if (wanted(px[i], px[i + 1], px[i + 2])) ++n;
        return n;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

static bool reddish(int r, int g, int b) { return r > g + 40 && r > b + 40; }
// The right-turn guide square: strong blue with little red, unlike the cyan trail.
static bool guide_blue(int r, int g, int b) { return b > 180 && r < 80 && g > 60 && g < 140; }

TEST_F(flow_scene, waiting_enemy_marks_its_face_until_combat) {
    brelion g(0, 0, 1, true, 100, false);
    start_round(g, 1);
    g.view_mode = VIEW_OVERVIEW;
    set_enemies(g, {0});  // the +z face, in front of the overview camera
    g.eletrons[0]->color[0] = 200;
    g.eletrons[0]->color[1] = g.eletrons[0]->color[2] = 0;
    int marked = count_pixels(g, reddish);
    EXPECT_GT(marked, 1000);
    g.play_mode = PLAY_COMBAT;
    EXPECT_LT(count_pixels(g, reddish), marked / 20);
    // an engaged enemy is drawn as a ship, not as a face
    g.play_mode = PLAY_NAVIGATION;
    g.eletrons[0]->state = SHIP_ACTIVE;
    EXPECT_LT(count_pixels(g, reddish), marked / 20);
    g.ship_count = 1;  // no slot in use: nothing of it is drawn
    g.eletrons[0]->state = SHIP_DORMANT;
    EXPECT_LT(count_pixels(g, reddish), marked / 20);
}

struct guide_case {
    int difficulty;
    int stage;
    bool tutorial;
    int step;
    bool shown;
};

TEST_F(flow_scene, turn_guides_by_difficulty_field_and_tutorial_step) {
    const guide_case cases[] = {
        {0, 1, false, -1, true},  {1, 1, false, -1, false},    {1, STAGE_TRAINING, false, -1, true},
        {0, 1, true, 2, false},   {0, 1, true, 3, true},
    };
    for (const guide_case& c : cases) {
        brelion g(0, c.difficulty, 1, true, 100, false);
        start_round(g, c.stage);
        g.tutorial_active = c.tutorial;
        g.tutorial_step = c.step;
        g.main_loop();  // one step, so the guides sit beside the travel direction
        EXPECT_EQ(count_pixels(g, guide_blue) > 0, c.shown)
            << "difficulty " << c.difficulty << " stage " << c.stage << " step " << c.step;
        g.proton->state = SHIP_STOPPED;
        EXPECT_EQ(count_pixels(g, guide_blue), 0);
    }
}

TEST_F(flow_scene, browser_shows_the_miniatures_without_the_field_behind) {
    brelion g(0, 0, 1, true, 100, false);
    g.status = STATUS_MENU;
    for (int t = 0; t < 20; ++t) g.main_loop();  // the menu bots lay trails
    g.execute_action(ACTION_BROWSER);
    auto lit = [](int r, int gr, int b) { return r + gr + b > 30; };
    int with_field = count_pixels(g, lit);
    EXPECT_GT(with_field, 500);
    g.unload_stage();
    EXPECT_EQ(count_pixels(g, lit), with_field);
}

TEST_F(flow_scene, intro_draws_only_the_title) {
    brelion g(0, 0, 1, true, 100, false);
    auto green = [](int r, int gr, int b) { return gr > 100 && r < 60 && b < 60; };
    auto lit = [](int r, int gr, int b) { return r + gr + b > 30; };
    int title = count_pixels(g, lit);
    EXPECT_GT(count_pixels(g, green), 0);  // the newest point of the title
    g.status = STATUS_COUNTDOWN;  // also the intro on the menu field
    EXPECT_EQ(count_pixels(g, lit), title);
    g.status = STATUS_MENU;  // the menu shows the field and its screen
    EXPECT_GT(count_pixels(g, lit), title + 1000);
}
