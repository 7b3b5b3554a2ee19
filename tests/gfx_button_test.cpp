// The bitmap font's character filters, button texts and fades, and drawn text read back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "button.h"
#include "gfx_gl_fixture.h"
#include "glinterface.h"

TEST(font, filters_map_characters_to_glyphs) {
    struct row {
        char c;
        int hud, button;
    };
    const row rows[] = {
        {'a', 0, 0}, {'A', 0, 0}, {'z', 25, 25}, {'Z', 25, 25}, {'0', 26, 26}, {'9', 35, 35},
        {' ', 36, 36}, {':', 37, 37}, {'<', 38, 38}, {'[', 38, -1}, {'>', 39, 39}, {']', 39, -1},
        {'.', 40, 40}, {',', 41, 41}, {'-', 49, 49}, {'=', 50, 50}, {'?', 51, 51}, {'!', 52, 52},
        {'\'', 53, 53}, {'(', 54, 54}, {')', 55, 55}, {'%', 56, 56}, {'+', 57, 57}, {'_', 58, 58},
        {'&', 59, 59}, {'/', 60, 60}, {';', 61, 61}, {'#', 62, 62}, {'\\', 63, 63}, {'"', 64, 64},
        {'*', 65, 65}, {'|', 66, 66}, {'@', 67, 67}, {'$', 68, 68}, {'^', 69, 69}, {'`', 70, 70},
        {'{', 71, 71}, {'}', 72, 72}, {'~', 73, 73},
        {'\0', -1, -1}, {'\t', -1, -1}, {'\n', -1, -1}, {(char)0x7f, -1, -1}, {(char)0xe9, -1, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("char code ") + std::to_string((int)(unsigned char)r.c));
        EXPECT_EQ(hud_glyph(r.c), r.hud);
        EXPECT_EQ(button_glyph(r.c), r.button);
    }

    // Every printable character has a glyph of its own: only letter case and
    // the bracket chevrons share one.
    int owner[FONT_GLYPHS];
    for (int& o : owner) o = -1;
    for (int c = '!'; c <= '~'; c++) {
        SCOPED_TRACE(std::string(1, (char)c));
        const int g = hud_glyph((char)c);
        ASSERT_GE(g, 0);
        ASSERT_LT(g, FONT_GLYPHS);
        if (c >= 'a' && c <= 'z') continue;
        if (c == '[' || c == ']') continue;
        EXPECT_EQ(owner[g], -1) << "shared with " << (char)owner[g];
        owner[g] = c;
    }
}

static int cells_apart(int a, int b) {
    int n = 0;
    for (int r = 0; r < FONT_SIZE; r++)
        for (int c = 0; c < FONT_SIZE; c++) n += FONT[a][r][c] != FONT[b][r][c];
    return n;
}

// Characters that a blocky font easily draws alike stay apart by more than a
// stray cell, and no two characters draw the same.
TEST(font, look_alikes_differ_by_more_than_a_cell) {
    const char* const pairs[] = {"VU", "6B", "%/", "0O", "5S", "1I", "2Z", "8B", "AR", "A9", "AP", "X%"};
    for (const char* p : pairs) {
        SCOPED_TRACE(p);
        EXPECT_GE(cells_apart(hud_glyph(p[0]), hud_glyph(p[1])), 3);
    }
    for (int a = ' '; a <= '~'; a++)
        for (int b = a + 1; b <= '~'; b++) {
            const int ga = hud_glyph((char)a), gb = hud_glyph((char)b);
            if (ga != gb) {
                EXPECT_GT(cells_apart(ga, gb), 0) << (char)a << " draws as " << (char)b;
            }
        }
}

// The added glyphs keep the font's cell: five lit columns at most and a dark
// bottom row, which only the descenders of "_" and ";" reach into; and each
// looks like no other glyph.
TEST(font, added_glyphs_keep_the_six_by_six_style) {
    for (int g = 49; g < FONT_GLYPHS; g++) {
        SCOPED_TRACE("glyph " + std::to_string(g));
        int lit = 0;
        for (int r = 0; r < FONT_SIZE; r++) {
            EXPECT_EQ(FONT[g][r][FONT_SIZE - 1], 0);
            for (int c = 0; c < FONT_SIZE; c++) lit += FONT[g][r][c];
        }
        EXPECT_GT(lit, 0);
        const bool descender = g == hud_glyph('_') || g == hud_glyph(';');
        int bottom = 0;
        for (int c = 0; c < FONT_SIZE; c++) bottom += FONT[g][FONT_SIZE - 1][c];
        EXPECT_EQ(bottom > 0, descender);
        for (int other = 0; other < FONT_GLYPHS; other++) {
            if (other == g) continue;
            bool same = true;
            for (int r = 0; r < FONT_SIZE && same; r++)
                for (int c = 0; c < FONT_SIZE && same; c++) same = FONT[g][r][c] == FONT[other][r][c];
            EXPECT_FALSE(same) << "looks like glyph " << other;
        }
    }
}

TEST(button, load_text_maps_cuts_and_measures) {
    button b;
    b.load_text("Ab 9:x", -1);
    const int want[] = {0, 1, 36, 35, 37, 23, -1};
    for (int i = 0; i < 7; i++) EXPECT_EQ(b.glyphs[i], want[i]) << i;
    EXPECT_FLOAT_EQ(b.width, 30.0f);
    EXPECT_FLOAT_EQ(b.height, 6.0f);
    EXPECT_EQ(b.color[3], 255); // no fade asked

    char longer[71];
    std::memset(longer, 'k', 70);
    longer[70] = '\0';
    b.load_text(longer, -1);
    EXPECT_EQ(b.glyphs[62], 10);
    for (int i = 63; i < BUTTON_GLYPH_SLOTS; i++) ASSERT_EQ(b.glyphs[i], -1) << i;
    EXPECT_FLOAT_EQ(b.width, 350.0f);

    // a shorter text clears what the longer one left behind
    b.load_text("ok", -1);
    EXPECT_EQ(b.glyphs[2], -1);
    EXPECT_EQ(b.glyphs[40], -1);

    b.load_text(nullptr, -1);
    EXPECT_EQ(b.glyphs[0], -1);
    EXPECT_FLOAT_EQ(b.width, 0.0f);

    // punctuation is kept; a character without a glyph still ends the text
    b.load_text("top-down? (a+b)", -1);
    for (int i = 0; i < 15; i++) EXPECT_GE(b.glyphs[i], 0) << i;
    EXPECT_EQ(b.glyphs[3], 49);
    EXPECT_EQ(b.glyphs[15], -1);
    b.load_text("ok[x]", -1);
    EXPECT_EQ(b.glyphs[1], 10);
    EXPECT_EQ(b.glyphs[2], -1);
}

TEST(button, owns_a_drawing_object_and_starts_as_a_hidden_label) {
    button b;
    EXPECT_NE(b.gl, nullptr);
    EXPECT_FLOAT_EQ(b.size, 0.2f);
    EXPECT_EQ(b.action, NO_ACTION);
    EXPECT_FALSE(b.visible);
    EXPECT_FALSE(b.active);
    for (int i = 0; i < BUTTON_GLYPH_SLOTS; i++) ASSERT_EQ(b.glyphs[i], -1);
}

TEST(button, print_without_drawing_object_does_nothing) {
    button b;
    delete b.gl;
    b.gl = nullptr;
    b.load_text("abc", 255);
    b.print_2D(5, 6, 7, b.size);
    EXPECT_EQ(b.color[3], 0);
    EXPECT_TRUE(b.fading);
    b.print_3D(1, 1, 1, 1, 1);
}

using button_gl = gl_test;

// The fade steps in the frame's animate step; drawing leaves it where it is.
TEST_F(button_gl, fade_in_steps_ten_per_frame) {
    struct row {
        int fade;
        int prints;
        int alpha;
        bool still_fading;
    };
    const row rows[] = {
        {255, 1, 10, true}, {255, 25, 250, true}, {255, 26, 255, false}, {255, 40, 255, false},
        {5, 1, 5, false}, {10, 1, 10, false}, {11, 1, 10, true}, {200, 20, 200, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.fade) + " after " + std::to_string(r.prints));
        button b;
        b.load_text("abc", r.fade);
        EXPECT_EQ(b.color[3], 0);
        for (int i = 0; i < r.prints; i++) {
            b.animate();
            b.print_2D(0, 0, 0, b.size);
        }
        EXPECT_EQ(b.color[3], r.alpha);
        EXPECT_EQ(b.fading, r.still_fading);
    }
}

TEST_F(button_gl, pen_width_measures_the_visible_text) {
    button b;
    b.load_text("abcde[g", -1); // the bracket has no button glyph and ends the text
    EXPECT_FLOAT_EQ(b.width, 35.0f);
    b.size = 2.0f;
    EXPECT_FLOAT_EQ(b.pen_width(b.advance * 2.0f), 5 * 4.5f * 2.0f);
    EXPECT_FLOAT_EQ(b.pen_width(3.5f * b.size), 5 * 3.5f * 2.0f);

    // glyphs beyond the table are skipped but still take their place
    b.load_text("", -1);
    b.glyphs[0] = 47;
    b.glyphs[1] = FONT_GLYPHS;
    b.glyphs[2] = 0;
    EXPECT_FLOAT_EQ(b.pen_width(b.advance * 2.0f), 3 * 4.5f * 2.0f);
}

// Button text in the 2D overlay reads back as the loaded text.
TEST_F(button_gl, print_2D_draws_each_glyph_cell) {
    begin_2d();
    button b;
    b.load_text("Go 42", -1);
    b.print_2D(100, 150, 0, 2.0f);
    EXPECT_EQ(read_text(100, 150, 2.0f, 6, 4.5f), "GO 42");
    // an out-of-table glyph leaves a blank of one advance
    clear();
    b.glyphs[1] = FONT_GLYPHS;
    b.print_2D(100, 150, 0, 2.0f);
    EXPECT_EQ(read_text(100, 150, 2.0f, 6, 4.5f), "G  42");
    end_2d();
}

TEST_F(button_gl, hud_text_reads_back_with_brackets_as_chevrons) {
    begin_2d();
    draw_hud_text("[Esc] 100% a-z", 20, 200, 2.0f, 255, 255, 255, 255);
    EXPECT_EQ(read_text(20, 200, 2.0f, 14), "<ESC> 100% A-Z");
    clear();
    draw_hud_text("Top-down? (a+b)=c! _'&/", 20, 200, 2.0f, 255, 255, 255, 255);
    EXPECT_EQ(read_text(20, 200, 2.0f, 23), "TOP-DOWN? (A+B)=C! _'&/");
    end_2d();
}

// Letters that used to draw alike read apart on screen: a V that narrows to
// a point, a 6 whose top curls over (no b), a % with its two dots.
TEST_F(button_gl, look_alikes_read_apart_on_screen) {
    begin_2d();
    draw_hud_text("V U 6 b % /", 20, 200, 2.0f, 255, 255, 255, 255);
    EXPECT_EQ(read_text(20, 200, 2.0f, 11), "V U 6 B % /");
    int seen[6][FONT_SIZE][FONT_SIZE - 1];
    for (int i = 0; i < 6; i++) read_cells(20, 200, 2.0f, 2 * i, 5.5f, seen[i]);
    for (int pair = 0; pair < 3; pair++) {
        int apart = 0;
        for (int r = 0; r < FONT_SIZE; r++)
            for (int c = 0; c < FONT_SIZE - 1; c++) apart += seen[2 * pair][r][c] != seen[2 * pair + 1][r][c];
        EXPECT_GE(apart, 3) << "pair " << pair;
    }
    const auto& v = seen[0];
    const auto& six = seen[2];
    const auto& percent = seen[4];
    const auto& slash = seen[5];
    EXPECT_EQ(v[4][0] + v[4][1] + v[4][2] + v[4][3] + v[4][4], 1);
    EXPECT_EQ(v[4][2], 1);
    EXPECT_GE(six[0][0] + six[0][1] + six[0][2] + six[0][3] + six[0][4], 3);
    EXPECT_EQ(percent[0][0] + percent[0][1] + percent[1][0] + percent[1][1], 4);
    EXPECT_EQ(percent[3][3] + percent[3][4] + percent[4][3] + percent[4][4], 4);
    EXPECT_EQ(slash[0][0] + slash[4][4], 0);
    end_2d();
}

namespace {

// The overlay as a window of w x h pixels shows it, moved so that the overlay
// point (20, 200) falls near the top left of the test window: the test window
// then holds that corner of the bigger window's frame, pixel for pixel.
struct shifted_view {
    int vx, vy, w, h;
    double sx, sy;
    shifted_view(int width, int height) : w(width), h(height), sx(width / 480.0), sy(height / 272.0) {
        vx = 16 - (int)std::lround(20.0 * sx);
        vy = 470 - (int)std::lround(200.0 * sy);
        glViewport(vx, vy, w, h);
    }
    double px(double x) const { return vx + x * sx; }
    double py(double y) const { return vy + y * sy; }
    // whether a stretch of pixels shows in both the view and the test window
    bool shows(double x0, double x1, double y0, double y1) const {
        return x0 >= std::max(0, vx) && x1 <= std::min(GFX_WINDOW_W, vx + w) &&
               y0 >= std::max(0, vy) && y1 <= std::min(GFX_WINDOW_H, vy + h);
    }
};

std::vector<unsigned char> read_red_channel() {
    std::vector<unsigned char> rgba((size_t)GFX_WINDOW_W * GFX_WINDOW_H * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GFX_WINDOW_W, GFX_WINDOW_H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> red((size_t)GFX_WINDOW_W * GFX_WINDOW_H);
    for (size_t i = 0; i < red.size(); i++) red[i] = rgba[i * 4];
    return red;
}

// Pixels lying wholly inside [from, to] with half a pixel to spare: the
// outer edges of a shape may round either way, its inside may not.
void inner_pixels(double from, double to, int& first, int& last) {
    first = (int)std::ceil(from + 0.5);
    last = (int)std::floor(to - 1.5);
}

// Text drawn at alpha 200 over black, read glyph by glyph: inside every run
// of lit cells, along a row or down a column, each pixel carries the colour
// exactly once (no dark seam, no doubled line), and inside every dark cell
// nothing is lit. Counts the glyphs that lay in the window and lists the
// faults found in them.
struct solid_check {
    int glyphs = 0;
    std::string faults;
};

solid_check check_solid_cells(const std::vector<unsigned char>& red, const shifted_view& view, const char* text,
                              float x, float y, float scale, float advance) {
    auto span_ok = [&](double x0, double x1, double y0, double y1, int lo, int hi) {
        int i0, i1, j0, j1;
        inner_pixels(x0, x1, i0, i1);
        inner_pixels(y0, y1, j0, j1);
        for (int j = j0; j <= j1; j++)
            for (int i = i0; i <= i1; i++) {
                const int v = red[(size_t)j * GFX_WINDOW_W + i];
                if (v < lo || v > hi) return false;
            }
        return true;
    };
    const int lit_lo = 197, lit_hi = 203;
    solid_check out;
    for (int k = 0; text[k]; k++) {
        const int g = hud_glyph(text[k]);
        if (g < 0) continue;
        const float pen = x + k * advance * scale;
        auto left = [&](int c) { return view.px(pen + (c - 0.5f) * scale); };
        auto top = [&](int r) { return view.py(y - (r - 0.5f) * scale); };
        if (!view.shows(left(-1), left(FONT_SIZE + 1), top(FONT_SIZE + 1), top(-1))) continue;
        out.glyphs++;
        auto fault = [&](const char* what, int r, int c) {
            out.faults += std::string(" '") + text[k] + "' " + what + " " + std::to_string(r) + "," + std::to_string(c) + ";";
        };
        for (int r = 0; r < FONT_SIZE; r++)
            for (int c = 0; c < FONT_SIZE - 1; c++) {
                if (FONT[g][r][c]) continue;
                if (!span_ok(left(c), left(c + 1), top(r + 1), top(r), 0, 3)) fault("lit in dark cell", r, c);
            }
        for (int r = 0; r < FONT_SIZE; r++)
            for (int c = 0; c < FONT_SIZE - 1; c++) {
                if (!FONT[g][r][c] || (c > 0 && FONT[g][r][c - 1])) continue;
                int end = c;
                while (end + 1 < FONT_SIZE - 1 && FONT[g][r][end + 1]) end++;
                if (!span_ok(left(c), left(end + 1), top(r + 1), top(r), lit_lo, lit_hi)) fault("seam in row run from", r, c);
            }
        for (int c = 0; c < FONT_SIZE - 1; c++)
            for (int r = 0; r < FONT_SIZE; r++) {
                if (!FONT[g][r][c] || (r > 0 && FONT[g][r - 1][c])) continue;
                int end = r;
                while (end + 1 < FONT_SIZE && FONT[g][end + 1][c]) end++;
                if (!span_ok(left(c), left(c + 1), top(end + 1), top(r), lit_lo, lit_hi)) fault("seam in column run from", r, c);
            }
    }
    return out;
}

} // namespace

// At the default window and at full-screen sizes, the captions' and the HUD
// counters' letters are solid: the scale of the overlay and of the text put
// cell edges between pixels, and the cells still meet without a seam.
TEST_F(button_gl, text_cells_meet_without_seams_at_every_window_size) {
    const int windows[][2] = {{960, 544}, {1920, 1080}, {1280, 800}, {1366, 768}};
    const float hud_scales[] = {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.8f, 2.0f, 2.5f, 4.0f};
    // no ">" or "]": their point reaches into the next character's cell
    const char* const caption = "V U 6 b % / <ENTER: 0123456789 WAX";
    for (const auto& w : windows) {
        SCOPED_TRACE(std::to_string(w[0]) + " x " + std::to_string(w[1]));
        for (float scale : hud_scales) {
            clear();
            const shifted_view view(w[0], w[1]);
            begin_2d();
            draw_hud_text(caption, 20, 200, scale, 255, 255, 255, 200);
            end_2d();
            const solid_check seen = check_solid_cells(read_red_channel(), view, caption, 20, 200, scale, 5.5f);
            EXPECT_GE(seen.glyphs, 8) << "scale " << scale;
            EXPECT_EQ(seen.faults, "") << "scale " << scale;
        }
        for (float size : {1.3f, 1.4f, 1.6f}) {
            clear();
            const shifted_view view(w[0], w[1]);
            begin_2d();
            button b;
            b.load_text("0123456789", -1);
            b.advance = DIGIT_ADVANCE;
            b.change_color(255, 255, 255, 200);
            b.print_2D(20, 200, 0, size);
            end_2d();
            const solid_check seen = check_solid_cells(read_red_channel(), view, "0123456789", 20, 200, size, DIGIT_ADVANCE);
            EXPECT_EQ(seen.glyphs, 10) << "button size " << size;
            EXPECT_EQ(seen.faults, "") << "button size " << size;
        }
    }
    glViewport(0, 0, GFX_WINDOW_W, GFX_WINDOW_H);
}

TEST_F(button_gl, overlay_restores_both_matrices_and_the_depth_test) {
    glMatrixMode(GL_PROJECTION);
    float proj_before[16], view_before[16];
    matrix(GL_PROJECTION_MATRIX, proj_before);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(3, 4, 5);
    matrix(GL_MODELVIEW_MATRIX, view_before);
    begin_2d();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    end_2d();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    float proj_after[16], view_after[16];
    matrix(GL_PROJECTION_MATRIX, proj_after);
    matrix(GL_MODELVIEW_MATRIX, view_after);
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(proj_before[i], proj_after[i]);
        EXPECT_FLOAT_EQ(view_before[i], view_after[i]);
    }
}

TEST_F(button_gl, draw_font_text_honours_layout_and_filter) {
    begin_2d();
    // the map editor's layout: whole cells, rows going up, 6-cell advance
    auto digits_only = [](char c) { return c >= '0' && c <= '9' ? 26 + (c - '0') : -1; };
    draw_font_text("7a7", 50, 50, 2.0f, 255, 255, 255, 255, digits_only, 6.0f, 1.0f);
    // row 0 of '7' is lit across, drawn at the bottom since rows go up
    EXPECT_TRUE(lit(overlay_pixel(50, 50)));
    EXPECT_FALSE(lit(overlay_pixel(50, 50 - 2.0f)));
    // 'a' is rejected by the filter but its place is kept
    EXPECT_FALSE(lit(overlay_pixel(50 + 12, 50)));
    EXPECT_TRUE(lit(overlay_pixel(50 + 24, 50)));
    draw_font_text(nullptr, 0, 0, 1.0f, 255, 255, 255, 255, digits_only);
    draw_font_text("1", 0, 0, 1.0f, 255, 255, 255, 255, nullptr);
    end_2d();
}

// Seen face-on in the overlay, 3D text stands on its base line and a
// non-positive direction writes it toward -x.
TEST_F(button_gl, print_3D_writes_upward_rows_in_either_direction) {
    begin_2d();
    button b;
    b.load_text("L", -1);
    b.size = 10.0f;
    b.print_3D(240, 100, 0, 3, 1);
    EXPECT_TRUE(lit(overlay_pixel(240 + 30, 100 + 10)));  // the foot, one row above the base
    EXPECT_TRUE(lit(overlay_pixel(240, 100 + 50)));       // the top of the stem
    EXPECT_FALSE(lit(overlay_pixel(240 - 30, 100 + 10)));
    clear();
    b.print_3D(240, 100, 0, 3, 0);
    EXPECT_TRUE(lit(overlay_pixel(240 - 30, 100 + 10)));
    EXPECT_FALSE(lit(overlay_pixel(240 + 30, 100 + 10)));
    end_2d();
}
