// button.cpp - the bitmap font, its one drawing routine, and buttons built on it.
#include "button.h"

#include <cmath>

#include <GL/gl.h>

#include "glinterface.h"

// One glyph per line, rows top to bottom; 1 = lit.
const int FONT[FONT_GLYPHS][FONT_SIZE][FONT_SIZE] = {
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {0,0,0,0,0,0}}, // 0 A
    {{1,1,1,1,0,0}, {1,0,0,0,1,0}, {1,1,1,1,0,0}, {1,0,0,0,1,0}, {1,1,1,1,0,0}, {0,0,0,0,0,0}}, // 1 B
    {{1,1,1,1,1,0}, {1,0,0,0,0,0}, {1,0,0,0,0,0}, {1,0,0,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 2 C
    {{1,1,1,1,0,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,0,0}, {0,0,0,0,0,0}}, // 3 D
    {{1,1,1,1,1,0}, {1,0,0,0,0,0}, {1,1,1,1,0,0}, {1,0,0,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 4 E
    {{1,1,1,1,1,0}, {1,0,0,0,0,0}, {1,1,1,1,0,0}, {1,0,0,0,0,0}, {1,0,0,0,0,0}, {0,0,0,0,0,0}}, // 5 F
    {{1,1,1,1,1,0}, {1,0,0,0,0,0}, {1,0,0,1,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 6 G
    {{0,1,0,0,1,0}, {0,1,0,0,1,0}, {0,1,1,1,1,0}, {0,1,0,0,1,0}, {0,1,0,0,1,0}, {0,0,0,0,0,0}}, // 7 H
    {{1,1,1,1,1,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 8 I
    {{0,0,0,0,1,0}, {0,0,0,0,1,0}, {0,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 9 J
    {{1,0,0,0,1,0}, {1,0,0,1,0,0}, {1,1,1,0,0,0}, {1,0,0,1,0,0}, {1,0,0,0,1,0}, {0,0,0,0,0,0}}, // 10 K
    {{1,0,0,0,0,0}, {1,0,0,0,0,0}, {1,0,0,0,0,0}, {1,0,0,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 11 L
    {{1,1,1,1,1,0}, {1,0,1,0,1,0}, {1,0,1,0,1,0}, {1,0,1,0,1,0}, {1,0,1,0,1,0}, {0,0,0,0,0,0}}, // 12 M
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {0,0,0,0,0,0}}, // 13 N
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 14 O
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {1,0,0,0,0,0}, {0,0,0,0,0,0}}, // 15 P
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,1,0,0,0}}, // 16 Q
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,0,0}, {1,0,0,0,1,0}, {0,0,0,0,0,0}}, // 17 R
    {{0,1,1,1,1,0}, {1,0,0,0,0,0}, {0,1,1,1,0,0}, {0,0,0,0,1,0}, {1,1,1,1,0,0}, {0,0,0,0,0,0}}, // 18 S
    {{1,1,1,1,1,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}}, // 19 T
    {{1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 20 U
    {{1,0,0,0,1,0}, {1,0,0,0,1,0}, {0,1,0,1,0,0}, {0,1,0,1,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}}, // 21 V
    {{1,0,0,0,1,0}, {1,0,1,0,1,0}, {1,0,1,0,1,0}, {1,0,1,0,1,0}, {0,1,1,1,0,0}, {0,0,0,0,0,0}}, // 22 W
    {{1,0,0,0,1,0}, {0,1,0,1,0,0}, {0,0,1,0,0,0}, {0,1,0,1,0,0}, {1,0,0,0,1,0}, {0,0,0,0,0,0}}, // 23 X
    {{1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}}, // 24 Y
    {{0,1,1,1,1,0}, {0,0,0,0,1,0}, {0,0,1,1,0,0}, {0,1,0,0,0,0}, {0,1,1,1,1,0}, {0,0,0,0,0,0}}, // 25 Z
    {{1,1,1,1,1,0}, {1,0,0,1,1,0}, {1,0,1,0,1,0}, {1,1,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 26 0
    {{1,1,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 27 1
    {{1,1,1,1,1,0}, {0,0,0,0,1,0}, {1,1,1,1,1,0}, {1,0,0,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 28 2
    {{1,1,1,1,1,0}, {0,0,0,0,1,0}, {0,1,1,1,1,0}, {0,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 29 3
    {{1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,1,0}, {0,0,0,0,1,0}, {0,0,0,0,0,0}}, // 30 4
    {{1,1,1,1,1,0}, {1,0,0,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 31 5
    {{1,1,1,1,0,0}, {1,0,0,0,0,0}, {1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 32 6
    {{1,1,1,1,1,0}, {0,0,0,0,1,0}, {0,0,0,1,0,0}, {0,0,1,1,1,0}, {0,0,0,1,0,0}, {0,0,0,0,0,0}}, // 33 7
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 34 8
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,1,0}, {0,0,0,0,0,0}}, // 35 9
    {{0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}}, // 36 space
    {{0,0,1,1,0,0}, {0,0,1,1,0,0}, {0,0,0,0,0,0}, {0,0,1,1,0,0}, {0,0,1,1,0,0}, {0,0,0,0,0,0}}, // 37 :
    {{0,0,1,1,1,0}, {0,1,1,1,0,0}, {1,1,1,0,0,0}, {0,1,1,1,0,0}, {0,0,1,1,1,0}, {0,0,0,0,0,0}}, // 38 <
    {{0,1,1,1,0,0}, {0,0,1,1,1,0}, {0,0,0,1,1,1}, {0,0,1,1,1,0}, {0,1,1,1,0,0}, {0,0,0,0,0,0}}, // 39 >
    {{0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,1,1,0,0}, {0,0,1,1,0,0}, {0,0,0,0,0,0}}, // 40 .
    {{0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,1,1,0,0}, {0,0,0,1,0,0}, {0,0,1,0,0,0}}, // 41 ,
    {{0,0,1,1,0,0}, {0,0,1,1,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}}, // 42 ;
    {{1,1,1,1,1,0}, {1,1,0,0,0,0}, {1,1,0,0,0,0}, {1,1,0,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 43 = -
    {{1,1,1,1,1,0}, {0,0,0,1,1,0}, {0,0,0,1,1,0}, {0,0,0,1,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 44 #
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 45 /
    {{0,1,1,1,0,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {1,0,0,0,1,0}, {0,1,1,1,0,0}, {0,0,0,0,0,0}}, // 46
    {{0,0,1,0,0,0}, {0,1,1,1,0,0}, {1,1,0,1,1,0}, {1,1,1,1,1,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 47
    {{1,0,0,0,1,0}, {0,1,0,1,0,0}, {0,0,1,0,0,0}, {0,1,0,1,0,0}, {1,0,0,0,1,0}, {0,0,0,0,0,0}}, // 48
    // Glyphs 42-45 and 46-48 above are reached by number only; these give
    // every other printable character a shape that reads as itself.
    {{0,0,0,0,0,0}, {0,0,0,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}}, // 49 -
    {{0,0,0,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}}, // 50 =
    {{1,1,1,1,1,0}, {0,0,0,0,1,0}, {0,0,1,1,1,0}, {0,0,0,0,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}}, // 51 ?
    {{0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}}, // 52 !
    {{0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}}, // 53 '
    {{0,0,0,1,1,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,0,1,1,0}, {0,0,0,0,0,0}}, // 54 (
    {{0,1,1,0,0,0}, {0,0,0,1,0,0}, {0,0,0,1,0,0}, {0,0,0,1,0,0}, {0,1,1,0,0,0}, {0,0,0,0,0,0}}, // 55 )
    {{1,1,0,0,1,0}, {1,1,0,1,0,0}, {0,0,1,0,0,0}, {0,1,0,1,1,0}, {1,0,0,1,1,0}, {0,0,0,0,0,0}}, // 56 %
    {{0,0,1,0,0,0}, {0,0,1,0,0,0}, {1,1,1,1,1,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}}, // 57 +
    {{0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {1,1,1,1,1,0}}, // 58 _
    {{0,1,1,0,0,0}, {1,0,0,1,0,0}, {0,1,0,0,1,0}, {1,0,1,1,0,0}, {0,1,1,0,1,0}, {0,0,0,0,0,0}}, // 59 &
    {{0,0,0,0,1,0}, {0,0,0,1,0,0}, {0,0,1,0,0,0}, {0,1,0,0,0,0}, {1,0,0,0,0,0}, {0,0,0,0,0,0}}, // 60 /
    {{0,0,1,1,0,0}, {0,0,1,1,0,0}, {0,0,0,0,0,0}, {0,0,1,1,0,0}, {0,0,0,1,0,0}, {0,0,1,0,0,0}}, // 61 ;
    {{0,1,0,1,0,0}, {1,1,1,1,1,0}, {0,1,0,1,0,0}, {1,1,1,1,1,0}, {0,1,0,1,0,0}, {0,0,0,0,0,0}}, // 62 #
    {{1,0,0,0,0,0}, {0,1,0,0,0,0}, {0,0,1,0,0,0}, {0,0,0,1,0,0}, {0,0,0,0,1,0}, {0,0,0,0,0,0}}, // 63 backslash
    {{0,1,0,1,0,0}, {0,1,0,1,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}}, // 64 "
    {{0,0,1,0,0,0}, {1,0,1,0,1,0}, {0,1,1,1,0,0}, {1,0,1,0,1,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}}, // 65 *
    {{0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}}, // 66 |
    {{1,1,1,1,1,0}, {1,0,0,0,1,0}, {1,0,1,1,1,0}, {1,0,1,1,0,0}, {1,1,1,1,1,0}, {0,0,0,0,0,0}}, // 67 @
    {{0,1,1,1,1,0}, {1,0,1,0,0,0}, {0,1,1,1,0,0}, {0,0,1,0,1,0}, {1,1,1,1,0,0}, {0,0,0,0,0,0}}, // 68 $
    {{0,0,1,0,0,0}, {0,1,0,1,0,0}, {1,0,0,0,1,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}}, // 69 ^
    {{0,1,0,0,0,0}, {0,0,1,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}}, // 70 `
    {{0,0,0,1,1,0}, {0,0,1,0,0,0}, {0,1,1,0,0,0}, {0,0,1,0,0,0}, {0,0,0,1,1,0}, {0,0,0,0,0,0}}, // 71 {
    {{0,1,1,0,0,0}, {0,0,0,1,0,0}, {0,0,0,1,1,0}, {0,0,0,1,0,0}, {0,1,1,0,0,0}, {0,0,0,0,0,0}}, // 72 }
    {{0,0,0,0,0,0}, {0,1,0,0,0,0}, {1,0,1,0,1,0}, {0,0,0,1,0,0}, {0,0,0,0,0,0}, {0,0,0,0,0,0}}, // 73 ~
};

static int letter_or_digit(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    return -1;
}

int hud_glyph(char c) {
    const int g = letter_or_digit(c);
    if (g >= 0) return g;
    switch (c) {
    case ' ': return 36;
    case ':': return 37;
    case '<': case '[': return 38;
    case '>': case ']': return 39;
    case '.': return 40;
    case ',': return 41;
    case '-': return 49;
    case '=': return 50;
    case '?': return 51;
    case '!': return 52;
    case '\'': return 53;
    case '(': return 54;
    case ')': return 55;
    case '%': return 56;
    case '+': return 57;
    case '_': return 58;
    case '&': return 59;
    case '/': return 60;
    case ';': return 61;
    case '#': return 62;
    case '\\': return 63;
    case '"': return 64;
    case '*': return 65;
    case '|': return 66;
    case '@': return 67;
    case '$': return 68;
    case '^': return 69;
    case '`': return 70;
    case '{': return 71;
    case '}': return 72;
    case '~': return 73;
    default: return -1;
    }
}

// Square brackets stay outside a button's alphabet, so they still end its text.
int button_glyph(char c) {
    if (c == '[' || c == ']') return -1;
    return hud_glyph(c);
}

namespace {

// Where the current view puts a point of the drawing plane on the window's
// pixel grid: px = ax * x + bx, py = ay * y + by. Text cells are laid on
// whole pixels so that a run of lit cells reads solid at any window size;
// without that, a cell edge falling between pixels leaves a dark seam or a
// doubled line where two cells meet.
struct pixel_grid {
    bool flat = false; // false under a perspective or a rotation: cells go down as given
    double ax = 1.0, bx = 0.0, ay = 1.0, by = 0.0;

    // The nearest pixel edge to x, back in drawing units.
    float snap_x(float x) const { return flat ? (float)((std::floor(ax * x + bx + 0.5) - bx) / ax) : x; }
    float snap_y(float y) const { return flat ? (float)((std::floor(ay * y + by + 0.5) - by) / ay) : y; }
};

// Reads the grid from the matrices and viewport in force; call it outside
// glBegin/glEnd.
pixel_grid current_pixel_grid(float z) {
    GLfloat p[16], m[16];
    GLint view[4];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glGetIntegerv(GL_VIEWPORT, view);
    double t[16]; // p x m, column-major like GL's
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            double sum = 0.0;
            for (int k = 0; k < 4; k++) sum += (double)p[k * 4 + row] * (double)m[col * 4 + k];
            t[col * 4 + row] = sum;
        }
    pixel_grid g;
    const double w = t[11] * z + t[15];
    const double tiny = 1e-9;
    // x must follow only x, y only y, and w neither
    if (std::fabs(t[4]) > tiny || std::fabs(t[1]) > tiny || std::fabs(t[3]) > tiny || std::fabs(t[7]) > tiny ||
        std::fabs(w) < tiny || std::fabs(t[0]) < tiny || std::fabs(t[5]) < tiny)
        return g;
    g.ax = 0.5 * view[2] * t[0] / w;
    g.bx = view[0] + 0.5 * view[2] * ((t[8] * z + t[12]) / w + 1.0);
    g.ay = 0.5 * view[3] * t[5] / w;
    g.by = view[1] + 0.5 * view[3] * ((t[9] * z + t[13]) / w + 1.0);
    g.flat = true;
    return g;
}

// One font cell between two pairs of cell edges; neighbours pass the same
// edge values for their shared side, so they meet on the same pixel edge.
void cell_quad(const pixel_grid& grid, float x0, float x1, float y0, float y1, float z) {
    x0 = grid.snap_x(x0);
    x1 = grid.snap_x(x1);
    y0 = grid.snap_y(y0);
    y1 = grid.snap_y(y1);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
}

void set_color(int r, int g, int b, int a) {
    glColor4ub((GLubyte)(r & 0xff), (GLubyte)(g & 0xff), (GLubyte)(b & 0xff), (GLubyte)(a & 0xff));
}

} // namespace

void draw_font_text(const char* text, float x, float y, float scale,
                    int r, int g, int b, int a, glyph_filter filter,
                    float advance, float row_step) {
    if (!text || !filter) return;
    const pixel_grid grid = current_pixel_grid(0.0f);
    float pen = x;
    // One primitive for the whole text: the driver sets up one draw instead
    // of one per lit cell.
    set_color(r, g, b, a);
    glBegin(GL_QUADS);
    for (const char* p = text; *p; p++, pen += advance * scale) {
        const int glyph = filter(*p);
        if (glyph < 0 || glyph >= FONT_GLYPHS) continue;
        for (int row = 0; row < FONT_SIZE; row++) {
            for (int col = 0; col < FONT_SIZE; col++) {
                if (!FONT[glyph][row][col]) continue;
                const float left = pen + (col - 0.5f) * scale, right = pen + (col + 0.5f) * scale;
                const float y0 = y + row_step * (row - 0.5f) * scale, y1 = y + row_step * (row + 0.5f) * scale;
                cell_quad(grid, left, right, y0, y1, 0.0f);
            }
        }
    }
    glEnd();
}

void draw_hud_text(const char* text, float x, float y, float scale, int r, int g, int b, int a) {
    draw_font_text(text, x, y, scale, r, g, b, a, hud_glyph);
}

void begin_2d() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 480.0, 0.0, 272.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

void end_2d() {
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

button::button() {
    gl = new glinterface();
    for (int i = 0; i < BUTTON_GLYPH_SLOTS; i++) glyphs[i] = -1;
}

button::~button() {
    delete gl;
    gl = nullptr;
}

void button::load_text(const char* text, int fade) {
    int length = 0;
    if (text)
        while (text[length]) length++;
    height = 6.0f;
    width = 5.0f * (float)length;
    for (int i = 0; i < BUTTON_GLYPH_SLOTS; i++) glyphs[i] = -1;
    const int kept = length < BUTTON_TEXT_MAX ? length : BUTTON_TEXT_MAX;
    for (int i = 0; i < kept; i++) glyphs[i] = button_glyph(text[i]);
    if (fade > 0) {
        fading = true;
        fade_target = fade;
        color[3] = 0;
    }
}

// Calls draw(cx_offset, row, column) for every lit cell of the text, the pen
// moving `advance` per glyph slot; returns the final pen offset.
template <typename F>
static float each_lit_cell(const int* glyphs, float advance, F draw) {
    float pen = 0.0f;
    for (int i = 0; i <= BUTTON_TEXT_MAX; i++) {
        const int glyph = glyphs[i];
        if (glyph < 0) break;
        if (glyph < FONT_GLYPHS) {
            for (int row = 0; row < FONT_SIZE; row++)
                for (int col = 0; col < FONT_SIZE; col++)
                    if (FONT[glyph][row][col]) draw(pen, row, col);
        }
        pen += advance;
    }
    return pen;
}

void button::animate() {
    if (!fading) return;
    if (color[3] + 10 < fade_target) {
        color[3] += 10;
    } else {
        color[3] = fade_target;
        fading = false;
    }
}

float button::pen_width(float step) const {
    return each_lit_cell(glyphs, step, [](float, int, int) {});
}

void button::print_2D(float px, float py, float pz, float cell) const {
    if (!gl) return;
    // Cells on whole pixels like every other text, in one primitive.
    const pixel_grid grid = current_pixel_grid(pz);
    set_color(color[0], color[1], color[2], color[3]);
    glBegin(GL_QUADS);
    each_lit_cell(glyphs, advance * cell, [&](float pen, int row, int col) {
        const float left = px + pen + (col - 0.5f) * cell, right = px + pen + (col + 0.5f) * cell;
        const float top = py - (row - 0.5f) * cell, bottom = py - (row + 0.5f) * cell;
        cell_quad(grid, left, right, bottom, top, pz);
    });
    glEnd();
}

void button::print_3D(float px, float py, float pz, int orientation, int direction) const {
    if (!gl) return;
    each_lit_cell(glyphs, 3.5f * size, [&](float pen, int row, int col) {
        float u = col * size + pen;
        if (direction <= 0) u = -u;
        const float v = (5 - row) * size;
        if (orientation == 1)
            gl->square_3D(px, py + u, pz + v, color[0], color[1], color[2], color[3], size, orientation);
        else if (orientation == 2)
            gl->square_3D(px + u, py, pz + v, color[0], color[1], color[2], color[3], size, orientation);
        else
            gl->square_3D(px + u, py + v, pz, color[0], color[1], color[2], color[3], size, orientation);
    });
}

void button::print(float px, float py, float pz, int orientation) const {
    if (orientation == 0)
        print_2D(px, py, pz, size);
    else
        print_3D(px, py, pz, orientation, 1);
}

void button::change_color(int red, int green, int blue, int alpha) {
    color[0] = red; color[1] = green; color[2] = blue; color[3] = alpha;
}
