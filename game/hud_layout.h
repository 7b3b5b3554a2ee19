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
// The setup page's five rows; the graphics and sound page uses the first four.
constexpr hud_rows OPTION_PAGE_ROWS = {170.0f, 24.0f, 5, 50.0f, 430.0f};

// The controls page: a row of three key cells (left, right, and join or view) for each keyboard
// seat and then for the one player, under a line of column names each; below them the rows
// "RESET TO DEFAULTS" and "BACK". Row r's text hangs from CONTROLS_ROW_Y[r]; a press from
// CONTROLS_HIT_BELOW under that line to CONTROLS_HIT_ABOVE over it picks the row, and on a key
// row the cell whose span holds its x: from a cursor's width before the column's text on.
constexpr int CONTROLS_PAGE_ROWS = 7;
constexpr int CONTROLS_KEY_ROWS = 5;
constexpr float CONTROLS_ROW_Y[CONTROLS_PAGE_ROWS] = {173.0f, 160.0f, 147.0f, 134.0f, 106.0f, 88.0f, 75.0f};
constexpr float CONTROLS_HIT_ABOVE = 4.5f;
constexpr float CONTROLS_HIT_BELOW = 8.5f;
constexpr float CONTROLS_SEAT_HEADER_Y = 187.0f;
constexpr float CONTROLS_SOLO_HEADER_Y = 120.0f;
constexpr float CONTROLS_MESSAGE_Y = 61.0f;
constexpr float CONTROLS_LABEL_X = 50.0f;
constexpr float CONTROLS_COLUMN_X[3] = {140.0f, 245.0f, 350.0f};
constexpr float CONTROLS_CURSOR_GAP = 12.0f;   // the cursor stands this far before a cell's text
constexpr float CONTROLS_CELL_WIDTH = 105.0f;
constexpr float CONTROLS_WORDS_X0 = 50.0f;     // the two rows of words take presses from here
constexpr float CONTROLS_WORDS_X1 = 430.0f;    // to here
constexpr float CONTROLS_SCALE = 1.2f;

// The entry of the controls page under a point: 0..14 a key cell (row * 3 + column), 15 the
// reset row, 16 the back row; -1 for none.
constexpr int controls_entry_at(float x, float y) {
    for (int r = 0; r < CONTROLS_PAGE_ROWS; ++r) {
        if (y < CONTROLS_ROW_Y[r] - CONTROLS_HIT_BELOW || y > CONTROLS_ROW_Y[r] + CONTROLS_HIT_ABOVE) continue;
        if (r >= CONTROLS_KEY_ROWS)
            return x >= CONTROLS_WORDS_X0 && x <= CONTROLS_WORDS_X1 ? CONTROLS_KEY_ROWS * 3 + (r - CONTROLS_KEY_ROWS) : -1;
        for (int c = 0; c < 3; ++c) {
            const float x0 = CONTROLS_COLUMN_X[c] - CONTROLS_CURSOR_GAP;
            if (x >= x0 && x < x0 + CONTROLS_CELL_WIDTH) return r * 3 + c;
        }
        return -1;
    }
    return -1;
}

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
