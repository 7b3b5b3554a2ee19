// text_backdrop.h - the lines of a 2D screen drawn over a dark backdrop, so that
// they read whatever the 3D scene behind them shows (the menu battle's trails).
#pragma once

// How dark the backdrop is: black at this alpha over the scene.
constexpr int BACKDROP_ALPHA = 185;
// Space kept around the text, in units of the 480 x 272 logical screen.
constexpr float BACKDROP_PAD_X = 5.0f;
constexpr float BACKDROP_PAD_Y = 3.0f;
constexpr int BACKDROP_MAX_LINES = 48;  // the controls page's table takes the most
constexpr int BACKDROP_TEXT_MAX = 96;

// The box a draw_hud_text call covers with its lit cells: left, bottom, right,
// top. Blanks at either end of the text take no room. False for a blank text.
bool hud_text_box(const char* text, float x, float y, float scale, float box[4]);

// Gathers a screen's lines, then draws the backdrop behind them and the lines
// over it. The lines added between two next_panel calls share one panel (the
// box around all of them), so a menu's rows sit on one panel rather than on
// stripes. Drawn inside begin_2d / end_2d.
class backed_text {
public:
    void add(const char* text, float x, float y, float scale, int r, int g, int b, int a);
    // The lines added from now on stand on a panel of their own.
    void next_panel() { panel++; }
    void draw() const;

private:
    struct line {
        char text[BACKDROP_TEXT_MAX];
        float x, y, scale;
        int r, g, b, a;
        int panel;
    };
    line lines[BACKDROP_MAX_LINES];
    int n = 0;
    int panel = 0;
};
