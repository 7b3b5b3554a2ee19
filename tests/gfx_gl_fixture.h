// gfx_gl_fixture.h - a hidden GL window the size of the game's, and readers for what was drawn.
#pragma once

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "gl_required.h"

#include <string>
#include <vector>

#include "button.h"
#include "main.h"

constexpr int GFX_WINDOW_W = 960;
constexpr int GFX_WINDOW_H = 544;

struct rgba {
    int r, g, b, a;
};

// One window and context for the whole test program; tests skip without them, or fail
// where GL is required.
class gl_test : public ::testing::Test {
protected:
    static SDL_Window* window;
    static SDL_GLContext context;

    static void SetUpTestSuite() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        window = SDL_CreateWindow("gfx test", 0, 0, GFX_WINDOW_W, GFX_WINDOW_H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }

    static void TearDownTestSuite() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_Quit();
    }

    // The frame the game starts every draw from: whole window, black, 45 degree
    // perspective, identity view, and the fixed state set once at start-up.
    void SetUp() override {
        if (!context) GL_UNAVAILABLE("no OpenGL window: " << SDL_GetError());
        glViewport(0, 0, GFX_WINDOW_W, GFX_WINDOW_H);
        apply_fixed_gl_state();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, (double)GFX_WINDOW_W / GFX_WINDOW_H, 1.0, 500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glReadBuffer(GL_BACK);
    }

    static void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

    static void matrix(GLenum which, float out[16]) { glGetFloatv(which, out); }

    static rgba pixel(int x, int y) {
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    // The pixel under a point of the 480 x 272 overlay.
    static rgba overlay_pixel(float x, float y) {
        return pixel((int)(x * GFX_WINDOW_W / 480.0f), (int)(y * GFX_WINDOW_H / 272.0f));
    }

    // Counts pixels of one colour (within a small tolerance) in an overlay rectangle.
    static int count_color(float x0, float y0, float x1, float y1, rgba want, int tolerance = 12) {
        const int px0 = (int)(x0 * GFX_WINDOW_W / 480.0f), py0 = (int)(y0 * GFX_WINDOW_H / 272.0f);
        const int px1 = (int)(x1 * GFX_WINDOW_W / 480.0f), py1 = (int)(y1 * GFX_WINDOW_H / 272.0f);
        const int w = px1 - px0, h = py1 - py0;
        if (w <= 0 || h <= 0) return 0;
        std::vector<unsigned char> buf((size_t)w * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(px0, py0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
        int n = 0;
        for (int i = 0; i < w * h; i++) {
            const unsigned char* p = &buf[(size_t)i * 4];
            if (std::abs(p[0] - want.r) <= tolerance && std::abs(p[1] - want.g) <= tolerance && std::abs(p[2] - want.b) <= tolerance) n++;
        }
        return n;
    }

    static bool lit(rgba p) { return p.r + p.g + p.b > 60; }

    // Reads back text laid out like the font routines lay it: glyph cells of
    // edge `scale` going down from (x, y), the pen moving `advance` x scale.
    // Each position becomes the first character whose HUD glyph matches, '?'
    // when none does; trailing blanks are dropped. Button letters overlap
    // their neighbours by half a cell, so outer columns are sampled toward
    // the glyph's middle and the sixth column (lit only in ">") is ignored.
    static std::string read_text(float x, float y, float scale, int count, float advance = 5.5f) {
        std::string out;
        for (int k = 0; k < count; k++) {
            int cells[FONT_SIZE][FONT_SIZE - 1];
            read_cells(x, y, scale, k, advance, cells);
            out += glyph_char(cells);
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

    // The lit cells of the k-th character of such a text.
    static void read_cells(float x, float y, float scale, int k, float advance, int cells[FONT_SIZE][FONT_SIZE - 1]) {
        for (int r = 0; r < FONT_SIZE; r++)
            for (int c = 0; c < FONT_SIZE - 1; c++) {
                const float inward = (2 - c) * 0.125f;
                cells[r][c] = lit(overlay_pixel(x + k * advance * scale + (c + inward) * scale, y - r * scale)) ? 1 : 0;
            }
    }

    // What read_text gives back for a text the HUD drew: characters without
    // a glyph read as blanks.
    static std::string as_read(const std::string& text) {
        std::string out;
        for (char ch : text) {
            const int g = hud_glyph(ch);
            int cells[FONT_SIZE][FONT_SIZE - 1];
            for (int r = 0; r < FONT_SIZE; r++)
                for (int c = 0; c < FONT_SIZE - 1; c++) cells[r][c] = g >= 0 ? FONT[g][r][c] : 0;
            out += glyph_char(cells);
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

    static char glyph_char(const int cells[FONT_SIZE][FONT_SIZE - 1]) {
        static const char order[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 :<>.,;-=?!'()%+_&/#\\\"*|@$^`{}~";
        for (const char* p = order; *p; p++) {
            const int g = hud_glyph(*p);
            bool same = true;
            for (int r = 0; r < FONT_SIZE && same; r++)
                for (int c = 0; c < FONT_SIZE - 1 && same; c++) same = FONT[g][r][c] == cells[r][c];
            if (same) return *p;
        }
        return '?';
    }
};

inline SDL_Window* gl_test::window = nullptr;
inline SDL_GLContext gl_test::context = nullptr;
