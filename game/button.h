// button.h - the 6x6 bitmap font, the one routine that draws text with it, and labelled buttons.
#pragma once

class glinterface;

constexpr int FONT_GLYPHS = 74;
constexpr int FONT_SIZE = 6;
// 1 = lit cell; row 0 is the top, column 0 the left.
extern const int FONT[FONT_GLYPHS][FONT_SIZE][FONT_SIZE];

// A character filter maps one character to a FONT glyph or -1 for a blank.
// Each caller decides which characters it can show.
typedef int (*glyph_filter)(char c);

// Every printable ASCII character: letters of both cases, digits, space and
// punctuation, with "[" and "]" drawn as the chevrons of "<" and ">". The
// captions, the split-screen screens and the map editor all draw with it.
int hud_glyph(char c);
// What a button text accepts: the same minus "[" and "]"; any character
// without a glyph ends the text.
int button_glyph(char c);

// The one text-drawing routine of both programs. For every character of
// `text` the pen starts at x and advances `advance` x scale, drawn or not.
// Each lit cell (row r, column c) of the character's glyph is one quad of
// edge scale centred at (pen + c x scale, y + row_step x r x scale),
// coloured (r, g, b, a), its edges moved to the nearest whole pixel so that
// lit cells side by side meet without a seam. Characters the filter maps
// outside FONT are blank. A null text or filter draws nothing. The defaults
// are the HUD's layout, rows going downward.
void draw_font_text(const char* text, float x, float y, float scale,
                    int r, int g, int b, int a, glyph_filter filter,
                    float advance = 5.5f, float row_step = -1.0f);

// The screens' captions: draw_font_text with hud_glyph and the HUD layout,
// the first glyph's top-left cell centred at (x, y).
void draw_hud_text(const char* text, float x, float y, float scale, int r, int g, int b, int a);

// 2D overlay on the 480 x 272 logical screen, (0, 0) at the bottom left:
// saves and replaces both matrices and turns the depth test off.
void begin_2d();
// Ends an overlay: depth test back on, both matrices restored.
void end_2d();

constexpr int BUTTON_GLYPH_SLOTS = 256;
constexpr int BUTTON_TEXT_MAX = 63; // characters load_text keeps
constexpr int NO_ACTION = -1;
// Letters of a button text overlap their neighbours by half a cell; numbers
// that must read digit by digit use the font's whole six-cell pitch.
constexpr float BUTTON_ADVANCE = 4.5f;
constexpr float DIGIT_ADVANCE = 6.0f;

// A text already turned into glyph numbers, with its colour, size and fade-in.
class button {
public:
    glinterface* gl = nullptr;         // owned; a button without it draws nothing
    int color[4] = {255, 255, 255, 255}; // screens change the alpha to show, dim or hide it
    float size = 0.2f;                 // edge of one font cell; print_2D takes the screen's own
    float advance = BUTTON_ADVANCE;    // pen step of print_2D per glyph, in cells
    float width = 0.0f;                // five cells a character of the loaded text
    float height = 6.0f;               // in cells
    bool visible = false;              // set together with active
    bool active = false;               // one of the screen's buttons (activate_buttons)
    int glyphs[BUTTON_GLYPH_SLOTS];    // glyph numbers; -1 ends the text
    int action = NO_ACTION;            // execute_action code; -1 = a label
    int fade_target = 0;               // alpha where a fade-in stops
    bool fading = false;               // a fade-in is running

    button();
    ~button();
    button(const button&) = delete;
    button& operator=(const button&) = delete;

    // fade > 0 restarts the colour from alpha 0 toward `fade`; pass -1 for none.
    void load_text(const char* text, int fade);
    // One frame of the fade-in: ten steps of alpha toward its target. The screen that
    // shows the button takes one a frame, before drawing.
    void animate();
    // How far the pen travels over the text at `step` a glyph: print_2D's line is
    // pen_width(advance * cell) long, print_3D's pen_width(3.5 * size).
    float pen_width(float step) const;
    // The text flat in the XY plane, font cells of edge `cell`, on whole pixels.
    void print_2D(float x, float y, float z, float cell) const;
    // The text in an axis plane (orientation 1 YZ, 2 XZ, else XY); a
    // direction <= 0 writes it toward the negative axis.
    void print_3D(float x, float y, float z, int orientation, int direction) const;
    void print(float x, float y, float z, int orientation) const;
    void change_color(int red, int green, int blue, int alpha);
};
