// text_backdrop.cpp - screen lines over a dark backdrop.
#include "text_backdrop.h"

#include <GL/gl.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "button.h"

namespace {

// The HUD layout of draw_hud_text: pen step, cell edge, rows going down.
constexpr float HUD_ADVANCE = 5.5f;
// Half a cell beyond the centres of the outer lit cells, so that a box takes in whole cells; it is
// scaled like the advance.
constexpr float HUD_HALF_CELL = 0.5f;

// Fills box, given as left, bottom, right, top, with black at BACKDROP_ALPHA as one quad.
void fill_box(const float box[4])
{
    glColor4ub(0, 0, 0, (GLubyte)BACKDROP_ALPHA);
    glBegin(GL_QUADS);
    glVertex2f(box[0], box[1]);
    glVertex2f(box[2], box[1]);
    glVertex2f(box[2], box[3]);
    glVertex2f(box[0], box[3]);
    glEnd();
}

} // namespace

bool hud_text_box(const char* text, float x, float y, float scale, float box[4])
{
    if (!text)
        return false;
    const int length = (int)std::strlen(text);
    // Blanks at both ends are skipped: for "  ab " at x 0 and scale 1, first is 2 and last is 3,
    // so the box runs from 10.5 to 21 across and from y - 5.5 to y + 0.5.
    int first = 0, last = length - 1;
    while (first < length && text[first] == ' ')
        first++;
    while (last >= first && text[last] == ' ')
        last--;
    // An empty or all-blank text leaves box unwritten.
    if (first > last)
        return false;
    // a glyph's lit cells are its first five columns and six rows
    box[0] = x + first * HUD_ADVANCE * scale - HUD_HALF_CELL * scale;
    box[2] = x + last * HUD_ADVANCE * scale + 4.0f * scale + HUD_HALF_CELL * scale;
    box[3] = y + HUD_HALF_CELL * scale;
    box[1] = y - 5.0f * scale - HUD_HALF_CELL * scale;
    return true;
}

void backed_text::add(const char* text, float x, float y, float scale, int r, int g, int b, int a)
{
    assert(n < BACKDROP_MAX_LINES);
    if (!text || n >= BACKDROP_MAX_LINES)
        return;
    line& l = lines[n++];
    // Longer texts are cut to BACKDROP_TEXT_MAX - 1 characters, and the next line ends them, since
    // strncpy writes no terminator when it cuts.
    std::strncpy(l.text, text, sizeof l.text - 1);
    l.text[sizeof l.text - 1] = '\0';
    l.x = x;
    l.y = y;
    l.scale = scale;
    l.r = r;
    l.g = g;
    l.b = b;
    l.a = a;
    l.panel = panel;
}

void backed_text::draw() const
{
    // Each panel's backdrop is the union of its lines' boxes, padded on every side; a panel with
    // only blank lines gets none.
    for (int p = 0; p <= panel; p++) {
        float box[4], line_box[4];
        bool any = false;
        for (int i = 0; i < n; i++) {
            const line& l = lines[i];
            if (l.panel != p || !hud_text_box(l.text, l.x, l.y, l.scale, line_box))
                continue;
            if (!any) {
                std::copy(line_box, line_box + 4, box);
                any = true;
            }
            box[0] = std::min(box[0], line_box[0]);
            box[1] = std::min(box[1], line_box[1]);
            box[2] = std::max(box[2], line_box[2]);
            box[3] = std::max(box[3], line_box[3]);
        }
        if (!any)
            continue;
        box[0] -= BACKDROP_PAD_X;
        box[1] -= BACKDROP_PAD_Y;
        box[2] += BACKDROP_PAD_X;
        box[3] += BACKDROP_PAD_Y;
        fill_box(box);
    }
    // All backdrops go down before any text, so no panel covers a line of another panel.
    for (int i = 0; i < n; i++) {
        const line& l = lines[i];
        draw_hud_text(l.text, l.x, l.y, l.scale, l.r, l.g, l.b, l.a);
    }
}
