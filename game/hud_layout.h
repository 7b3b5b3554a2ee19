// hud_layout.h - where the 2D screens put what a tap or a click can reach, in logical
// units of the 480 x 272 screen (y grows upwards). The screens draw from this table and
// the touch input reads its regions from it, so the two never drift apart.
#pragma once

// A closed rectangle: a point on its border is inside.
struct hud_rect {
    float x0, x1, y0, y1;
    constexpr bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// A column of menu rows: row i is drawn at baseline top - pitch * i, and a tap within half
// a pitch of that line (and between x0 and x1) picks it.
struct hud_rows {
    float top, pitch;
    int count;
    float x0, x1;
    constexpr float line(int i) const { return top - pitch * (float)i; }
    // The row under a point, or -1. Testing from the top makes a shared border belong
    // to the upper row.
    constexpr int row_at(float x, float y) const {
        if (x < x0 || x > x1) return -1;
        for (int i = 0; i < count; ++i)
            if (y >= line(i) - pitch * 0.5f && y <= line(i) + pitch * 0.5f) return i;
        return -1;
    }
};

constexpr hud_rows MAIN_PAGE_ROWS = {190.0f, 19.0f, 7, 50.0f, 430.0f};
constexpr hud_rows OPTION_PAGE_ROWS = {170.0f, 24.0f, 4, 50.0f, 430.0f};

// Taps of a round: the bottom line's "[ESC] MENU" pauses, and while paused the pause
// screen's "[ESC] MENU" leaves for the menu. Training has its own bottom line.
constexpr hud_rect ROUND_PAUSE_AREA = {232.0f, 300.0f, 4.0f, 34.0f};
constexpr hud_rect PAUSED_MENU_AREA = {258.0f, 330.0f, 95.0f, 128.0f};
constexpr hud_rect TRAINING_PAUSE_AREA = {280.0f, 350.0f, 10.0f, 42.0f};
constexpr hud_rect TRAINING_SPAWN_AREA = {28.0f, 102.0f, 10.0f, 42.0f};
constexpr hud_rect TUTORIAL_MENU_AREA = {236.0f, 307.0f, 10.0f, 42.0f};

// A tap left of this line turns left, from it on right.
constexpr float TURN_SPLIT_X = 240.0f;

// The browser: the left part goes back, the middle plays, the right part goes on; the
// bottom of the middle's right edge holds "[ESC] BACK".
constexpr float BROWSER_PREVIOUS_END = 160.0f;
constexpr float BROWSER_PLAY_END = 255.0f;
constexpr hud_rect BROWSER_BACK_AREA = {255.0f, 322.0f, 6.0f, 40.0f};
constexpr float BROWSER_PLAY_EDGE = 320.0f;
