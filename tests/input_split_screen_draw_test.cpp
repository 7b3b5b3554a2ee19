// What a split-screen match draws: viewports, dividers, labels, the empty quarter and the result caption.
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "gl_required.h"

// Under the sanitizers, LeakSanitizer's thread stopper dies at this program's exit after
// the four-player frames, run after run; its leaks are left to the other GL tests.
extern "C" int __lsan_is_turned_off() { return 1; }

#include "input_workdir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brelion.h"
#include "button.h"
#include "main.h"
#include "input_virtual_pad.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "shell_modes.h"
#include "stage_interface.h"
#include "terrain.h"

namespace {

constexpr int W = 960; // the game window's size, which the match lays out in
constexpr int H = 544;

TEST(input_split_layout, viewports_by_player_count) {
    struct row { int k, w, h; int rects[4][4]; };
    const row rows[] = {
        {1, 960, 544, {{0, 0, 960, 544}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {2, 961, 544, {{0, 0, 480, 544}, {480, 0, 481, 544}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {3, 960, 545, {{0, 272, 480, 273}, {480, 272, 480, 273}, {0, 0, 480, 272}, {480, 0, 480, 272}}},
        {4, 1, 1, {{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 1, 0}}},
        {0, 960, 544, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const row& r : rows) {
        int got[4][4];
        split_screen_match::viewport_layout(r.k, r.w, r.h, got);
        for (int j = 0; j < 4; ++j)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(got[j][c], r.rects[j][c]) << "k " << r.k << " rect " << j << " value " << c;
    }
}

class input_split_draw : public split_game_test {
protected:
    void SetUp() override {
        split_game_test::SetUp();
        if (IsSkipped()) return;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GL_UNAVAILABLE("no video: " << SDL_GetError());
        video = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        window = SDL_CreateWindow("split test", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) GL_UNAVAILABLE("no OpenGL window: " << SDL_GetError());
        apply_fixed_gl_state();
    }
    void TearDown() override {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        split_game_test::TearDown();
    }

    // The keyboard and players - 1 controllers on one map.
    void start(int players, int map) {
        modes.match.clear();
        modes.menu.reset();
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_SPLIT_JOIN;
        handle_key_down(game, modes, SDLK_RETURN);
        for (int i = 0; i < players - 1; ++i)
            handle_controller_button_down(game, modes, button(attach(), SDL_CONTROLLER_BUTTON_A));
        modes.match.start_match(game, modes.menu.sources(), map);
        ASSERT_EQ(game->status, STATUS_SPLIT_MATCH);
    }

    // Frames as the game composes them, a match ticking every fourth frame;
    // the last one is read back.
    void run_frames(int frames, bool ticking = true) {
        for (int f = 0; f < frames; ++f) {
            if (ticking && f % 4 == 0 && game->status == STATUS_SPLIT_MATCH) modes.match.tick(game);
            glViewport(0, 0, W, H);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(45.0, (double)W / H, 1.0, 500.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            animate_frame(*game, modes);
            draw_screen(*game, modes);
        }
        glFinish();
        pixels.assign((size_t)W * H * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }

    const unsigned char* at(int x, int y) const { return &pixels[((size_t)y * W + x) * 3]; }
    bool black(int x, int y) const { return at(x, y)[0] == 0 && at(x, y)[1] == 0 && at(x, y)[2] == 0; }

    // Pixels in the rectangle that are not black.
    int lit(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!black(x, y)) ++n;
        return n;
    }
    // Pixels in the rectangle close to a colour.
    int coloured(int x0, int y0, int x1, int y1, int r, int g, int b) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (std::abs(at(x, y)[0] - r) < 40 && std::abs(at(x, y)[1] - g) < 40 && std::abs(at(x, y)[2] - b) < 40)
                    ++n;
        return n;
    }

    // Whether every cell of the count's `digit` is white in a viewport: the count stands
    // above the viewport's middle as the round's count above the screen's.
    bool count_shows(int digit, const int rect[4]) const {
        const int g = hud_glyph((char)('0' + digit));
        const float x = (rect[0] + 0.5f * rect[2]) * 480.0f / W - COUNT_HALF;
        const float y = (rect[1] + 0.5f * rect[3]) * 272.0f / H + (COUNT_Y - 136.0f);
        for (int r = 0; r < FONT_SIZE; ++r)
            for (int c = 0; c < FONT_SIZE; ++c) {
                if (!FONT[g][r][c]) continue;
                const unsigned char* p = at((int)((x + c * COUNT_SCALE) * W / 480.0f), (int)((y - r * COUNT_SCALE) * H / 272.0f));
                if (p[0] < 250 || p[1] < 250 || p[2] < 250) return false;
            }
        return true;
    }

    // Left and right ends of the pixels close to a colour in rows y0..y1, leaving out the
    // columns of the middle divider.
    void extent(int y0, int y1, int r, int g, int b, int& left, int& right) const {
        left = W;
        right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < W; ++x) {
                if (std::abs(x - W / 2) <= 2) continue;
                const unsigned char* p = at(x, y);
                if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) {
                    if (x < left) left = x;
                    if (x > right) right = x;
                }
            }
    }

    // Keeps the frame as a picture when BRELION_SHOT_DIR names a folder.
    void keep(const char* name) const {
        const char* dir = std::getenv("BRELION_SHOT_DIR");
        if (!dir) return;
        std::string path = std::string(dir) + "/" + name + ".ppm";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6\n%d %d\n255\n", W, H);
        for (int y = H - 1; y >= 0; --y) std::fwrite(at(0, y), 3, W, f);
        std::fclose(f);
    }

    bool video = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::vector<unsigned char> pixels;
};

TEST_F(input_split_draw, three_players_leave_the_last_quarter_black) {
    start(3, 4);
    run_frames(60);
    keep("split_3_players");
    // dividers through the middle, both ways
    EXPECT_GT(at(W / 2, H / 4)[0], 120);
    EXPECT_GT(at(W / 4, H / 2)[0], 120);
    // each player's quarter shows its field; the fourth stays black
    EXPECT_GT(lit(0, H / 2 + 2, W / 2 - 2, H), 500);
    EXPECT_GT(lit(W / 2 + 2, H / 2 + 2, W, H), 500);
    EXPECT_GT(lit(0, 0, W / 2 - 2, H / 2 - 2), 500);
    EXPECT_EQ(lit(W / 2 + 2, 0, W, H / 2 - 2), 0);
    // labels in the slot colours at the top left of each quarter
    EXPECT_GT(coloured(5, H - 35, 60, H - 5, 0, 230, 230), 20);                 // P1 cyan
    EXPECT_GT(coloured(W / 2 + 5, H - 35, W / 2 + 60, H - 5, 230, 0, 230), 20); // P2 magenta
    EXPECT_GT(coloured(5, H / 2 - 35, 60, H / 2 - 5, 0, 230, 0), 20);           // P3 green
}

TEST_F(input_split_draw, four_players_fill_every_quarter) {
    start(4, 13);
    run_frames(60);
    keep("split_4_players");
    EXPECT_GT(lit(W / 2 + 2, 0, W, H / 2 - 2), 500);
    EXPECT_GT(coloured(W / 2 + 5, H / 2 - 35, W / 2 + 60, H / 2 - 5, 255, 140, 0), 20); // P4 orange
}

TEST_F(input_split_draw, two_players_split_left_and_right) {
    start(2, 0);
    run_frames(8);
    EXPECT_GT(at(W / 2, H / 4)[0], 120);
    EXPECT_GT(at(W / 2, 3 * H / 4)[0], 120);
    // labels at the top of each half, none halfway down
    EXPECT_GT(coloured(5, H - 35, 60, H - 5, 0, 230, 230), 20);
    EXPECT_GT(coloured(W / 2 + 5, H - 35, W / 2 + 60, H - 5, 230, 0, 230), 20);
    EXPECT_EQ(coloured(5, H / 2 - 35, 60, H / 2 - 5, 0, 230, 0), 0);
}

TEST_F(input_split_draw, the_count_shows_in_every_viewport_until_the_race) {
    for (int players : {2, 4}) {
        SCOPED_TRACE(testing::Message() << players << " players");
        start(players, 0);
        int rects[4][4];
        split_screen_match::viewport_layout(players, W, H, rects);
        const int third = split_screen_match::COUNT_TICKS / 3;
        struct step { int ticks, digit; };
        // 3, 2 and 1 each for a third of the count, up to its last tick
        for (const step& s : {step{0, 3}, step{third - 1, 3}, step{1, 2}, step{third - 1, 2}, step{1, 1},
                              step{third - 1, 1}}) {
            for (int t = 0; t < s.ticks; ++t) modes.match.tick(game);
            run_frames(1, false);
            if (s.digit == 3 && players == 4) keep("split_count_4_players");
            for (int j = 0; j < players; ++j)
                EXPECT_TRUE(count_shows(s.digit, rects[j])) << "viewport " << j << " after " << s.ticks << " ticks";
        }
        modes.match.tick(game);
        ASSERT_EQ(modes.match.count_ticks_left(), 0);
        run_frames(1, false);
        for (int j = 0; j < players; ++j) EXPECT_FALSE(count_shows(1, rects[j])) << "viewport " << j << " after the count";
    }
}

TEST_F(input_split_draw, winner_caption_and_out_label) {
    start(2, 0);
    count_out();
    player* p = modes.match.player_at_slot(1);
    plane* f = game->stage_terrain->planes[p->face];
    f->pieces[f->find_piece_index(p->x, p->y, p->z)]->taken = true;
    f->pieces[f->find_piece_index(p->x, p->y, p->z)]->state = 1;
    modes.match.tick(game);
    ASSERT_EQ(game->status, STATUS_SPLIT_OVER);
    run_frames(2);
    keep("split_over");
    // "PLAYER 1 WINS" in cyan around (130, 160) of the 480 x 272 screen
    EXPECT_GT(coloured(260, 290, 600, 330, 0, 255, 255), 100);

    // below it what Enter and Escape do, centred: on this machine alone, on the host of an
    // online match, and on a machine that joined one, where only the host races again
    struct row { int role; const char* keys; };
    const row rows[] = {
        {net_session::ROLE_NONE, nullptr},
        {net_session::ROLE_HOST, "ENTER RACE AGAIN   ESC MENU"},
        {net_session::ROLE_CLIENT, "WAITING FOR HOST   ESC LEAVE"},
    };
    for (const row& r : rows) {
        if (r.role != net_session::ROLE_NONE) modes.online.begin_for_test(game, r.role);
        if (r.keys) EXPECT_STREQ(modes.online.result_keys(), r.keys);
        else EXPECT_EQ(modes.online.result_keys(), nullptr);
        const std::string keys = r.keys ? r.keys : split_screen_match::RESULT_KEYS;
        run_frames(1);
        if (r.role == net_session::ROLE_CLIENT) keep("split_over_joined");
        modes.online.close(game);
        ASSERT_EQ(game->status, STATUS_SPLIT_OVER);
        int left = 0, right = 0;
        extent(200, 226, 200, 200, 200, left, right);
        ASSERT_LT(left, right) << keys;
        EXPECT_NEAR(left + right, W, 12) << keys << ": from " << left << " to " << right;
        // the glyphs reach the line's full length, so it is this text and not a shorter one
        const int glyph = (int)(2 * 1.3f * 5.5f);
        EXPECT_NEAR(right - left, (int)keys.size() * glyph, 2 * glyph) << keys;
    }
}

TEST_F(input_split_draw, guides_only_on_easy) {
    start(2, 0);
    struct row { int difficulty; bool guides; };
    for (const row& r : {row{0, true}, row{1, false}}) {
        game->user_difficulty = r.difficulty;
        run_frames(1);
        // the red turn guide, blended at alpha 220 over the dark field
        int red = coloured(0, 0, W, H, 225, 30, 30);
        if (r.guides) EXPECT_GT(red, 10) << "difficulty " << r.difficulty;
        else EXPECT_EQ(red, 0) << "difficulty " << r.difficulty;
    }
}

TEST_F(input_split_draw, a_window_without_area_draws_nothing) {
    start(3, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    struct row { int w, h; };
    for (const row& r : {row{0, 0}, row{960, 0}, row{1, 1}}) {
        SDL_Event resize{};
        resize.type = SDL_WINDOWEVENT;
        resize.window.event = SDL_WINDOWEVENT_RESIZED;
        resize.window.data1 = r.w;
        resize.window.data2 = r.h;
        handle_event(game, modes, resize);
        run_frames(1);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << r.w << "x" << r.h;
    }
    SDL_Event restore{};
    restore.type = SDL_WINDOWEVENT;
    restore.window.event = SDL_WINDOWEVENT_RESIZED;
    restore.window.data1 = W;
    restore.window.data2 = H;
    handle_event(game, modes, restore);
}

TEST_F(input_split_draw, join_screen_shows_slots_and_when_to_begin) {
    // the bottom caption spans y 22 down to about 16 on the 480 x 272 screen: twice that in pixels
    const int y0 = 2 * 12, y1 = 2 * 24;
    handle_key_down(game, modes, SDLK_RETURN);
    run_frames(1);
    EXPECT_GT(coloured(220, y0, 700, y1, 255, 120, 120), 100); // "NEED AT LEAST 2 PLAYERS"
    EXPECT_EQ(coloured(300, y0, 700, y1, 0, 255, 0), 0);
    // slot 1 in cyan at (90, 185)
    EXPECT_GT(coloured(170, 2 * 175, 450, 2 * 190, 0, 255, 255), 100);

    handle_controller_button_down(game, modes, button(attach(), SDL_CONTROLLER_BUTTON_A));
    run_frames(1);
    keep("split_join");
    EXPECT_GT(coloured(300, y0, 700, y1, 0, 255, 0), 100); // "[S] OR [START] BEGIN"
    EXPECT_GT(coloured(170, 2 * 150, 450, 2 * 160, 255, 0, 255), 100); // slot 2 magenta at y 155
}

TEST_F(input_split_draw, join_screen_with_four_keyboard_seats) {
    // the seats' join keys listed in yellow at y 70, between slot 4 and the controller line
    const int legend0 = 2 * 62, legend1 = 2 * 72;
    run_frames(1);
    EXPECT_GT(coloured(120, legend0, 820, legend1, 255, 255, 0), 100);
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_w, SDLK_i, SDLK_KP_8}) handle_key_down(game, modes, k);
    run_frames(1);
    keep("split_join_keyboard_seats");
    // every slot line in its slot's colour, long enough to name its keys past "SLOT n: KEYBOARD"
    for (int slot = 0; slot < 4; ++slot) {
        const int* c = split_screen_menu::SLOT_COLORS[slot];
        int y = 2 * (185 - 30 * slot);
        EXPECT_GT(coloured(170, y - 18, 450, y + 2, c[0], c[1], c[2]), 100) << "slot " << slot;
        EXPECT_GT(coloured(2 * 240, y - 18, 2 * 275, y + 2, c[0], c[1], c[2]), 20) << "slot " << slot;
    }
    EXPECT_GT(coloured(300, 2 * 12, 700, 2 * 24, 0, 255, 0), 100); // "[S] OR [START] BEGIN"
}

TEST_F(input_split_draw, map_screen_names_the_choice) {
    handle_key_down(game, modes, SDLK_RETURN);
    handle_controller_button_down(game, modes, button(attach(), SDL_CONTROLLER_BUTTON_A));
    handle_key_down(game, modes, SDLK_s);
    ASSERT_EQ(game->status, STATUS_SPLIT_MAP);
    for (int t = 0; t < 5; ++t) {
        handle_key_down(game, modes, SDLK_RIGHT);
        run_tick(*game, modes);
    }
    EXPECT_EQ(game->map_cursor, 4);
    run_frames(1);
    keep("split_map");
    // the map name in yellow at (230, 225)
    EXPECT_GT(coloured(2 * 230 - 4, 2 * 216, 2 * 300, 2 * 228, 255, 255, 0), 50);
}

} // namespace
