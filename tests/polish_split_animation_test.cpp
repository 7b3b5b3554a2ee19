// The split-screen match draws its field once per viewport, yet its animations
// (trail bursts, explosions, the skeleton build) move one step per frame: the game's
// animate, once a frame; the drawing changes none of them.
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "main.h"
#include "gl_required.h"

#include "input_workdir.h"

#include "brelion.h"
#include "input_virtual_pad.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "shell_modes.h"
#include "terrain.h"

namespace {

class polish_split_animation : public split_game_test {
protected:
    void SetUp() override {
        split_game_test::SetUp();
        if (IsSkipped()) return;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GL_UNAVAILABLE("no video: " << SDL_GetError());
        video = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("split animation", 0, 0, 960, 544, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) GL_UNAVAILABLE("no OpenGL window: " << SDL_GetError());
        glEnableClientState(GL_VERTEX_ARRAY);
    }
    void TearDown() override {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        split_game_test::TearDown();
    }

    // The keyboard and players - 1 controllers race on the first stage.
    void start(int players) {
        handle_key_down(game, modes, SDLK_RETURN);
        for (int i = 0; i < players - 1; ++i)
            handle_controller_button_down(game, modes, button(attach(), SDL_CONTROLLER_BUTTON_A));
        modes.match.start_match(game, modes.menu.sources(), 0);
        ASSERT_EQ(game->status, STATUS_SPLIT_MATCH);
    }

    bool video = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// The first cell slot 1's light-cycle left behind.
piece* first_trail_cell(terrain* field) {
    for (int f = 0; f < field->count; ++f) {
        plane* p = field->planes[f];
        for (int k = 0; p && k < p->cell_count(); ++k)
            if (p->pieces[k] && p->pieces[k]->owner == 1) return p->pieces[k];
    }
    return nullptr;
}

TEST_F(polish_split_animation, one_step_per_frame_whatever_the_viewports) {
    for (int players = 1; players <= 4; ++players) {
        SCOPED_TRACE(testing::Message() << players << " viewports");
        if (players > 1) {
            modes.match.clear();
            modes.menu.reset();
            while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
            controller_input::shutdown();
            game->actual_stage = STAGE_MENU;
            game->status = STATUS_SPLIT_JOIN;
        }
        start(players);
        terrain* field = game->stage_terrain;
        count_out();
        for (int t = 0; t < 3; ++t) modes.match.tick(game);

        // Slot 1 runs into a trail: its light-cycle explodes and its trail bursts.
        player* p = modes.match.player_at_slot(0);
        plane* f = field->planes[p->face];
        piece* under = f->pieces[f->find_piece_index(p->x, p->y, p->z)];
        under->taken = true;
        under->state = PIECE_STATE_PLAYER;
        piece* trail = first_trail_cell(field);
        ASSERT_NE(trail, nullptr);
        modes.match.tick(game);
        ASSERT_EQ(p->state, SHIP_EXPLODING);
        ASSERT_EQ(trail->phase, PIECE_PHASE_BURSTING);
        // the burst's first frame shows it as it begins; from the next on it fades
        animate_frame(*game, modes);
        draw_screen(*game, modes);

        const float burst_alpha = trail->burst_alpha, burst_size = trail->burst_size;
        const float ship_alpha = p->draw_alpha, ship_size = p->draw_size;
        const int built = field->build_face * 5 + field->build_step;
        draw_screen(*game, modes);
        EXPECT_FLOAT_EQ(trail->burst_alpha, burst_alpha) << "drawing alone moves nothing on";
        EXPECT_FLOAT_EQ(p->draw_alpha, ship_alpha);
        EXPECT_EQ(field->build_face * 5 + field->build_step, built);
        animate_frame(*game, modes);
        draw_screen(*game, modes);

        EXPECT_FLOAT_EQ(trail->burst_alpha, burst_alpha - 5);
        EXPECT_FLOAT_EQ(trail->burst_size, burst_size + 0.1f);
        EXPECT_FLOAT_EQ(p->draw_alpha, (float)((int)ship_alpha - 7));
        EXPECT_FLOAT_EQ(p->draw_size, ship_size + 0.1f);
        EXPECT_EQ(field->build_face * 5 + field->build_step, built + 1);
    }

    // a single-view stage after the match moves its animations on as before
    game->status = game->change_stage(1, true);
    terrain* field = game->stage_terrain;
    ASSERT_EQ(field->skeleton_mode, SKELETON_BUILDING);
    const int built = field->build_face * 5 + field->build_step;
    game->animate();
    game->print();
    EXPECT_EQ(field->build_face * 5 + field->build_step, built + 1);
}

} // namespace
