// main.cpp - Brelion-CustomMaps: the window, the drawing and the input of the custom stage editor.
#include <SDL.h>
#include <SDL_opengl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "button.h"
#include "editor_args.h"
#include "editor.h"
#include "glinterface.h"
#include "platform.h"

namespace {

struct Colour {
    int r;
    int g;
    int b;
};

const Colour PANEL_COLOUR = {24, 24, 28};
const Colour TITLE_COLOUR = {0, 255, 255};
const Colour FIELD_EDIT_FILL = {40, 55, 60};
const Colour FIELD_EDIT_LINE = {0, 255, 255};
const Colour FIELD_FILL = {30, 30, 35};
const Colour FIELD_LINE = {100, 100, 110};
const Colour BUTTON_FILL = {45, 45, 50};
const Colour BUTTON_HOVER_FILL = {70, 70, 80};
const Colour BUTTON_LINE = {120, 200, 220};
const Colour BUTTON_TEXT = {230, 240, 255};
const Colour YELLOW = {255, 255, 0};
const Colour COUNT_EMPTY = {255, 80, 80};
const Colour COUNT_SOME = {220, 255, 220};
const Colour SHAPE_ONE = {120, 255, 120};
const Colour SHAPE_SPLIT = {255, 120, 120};
const Colour HELP_COLOUR = {170, 170, 180};
const Colour GRID_BACK = {18, 18, 22};
const Colour GRID_LINE = {100, 200, 220};
const Colour CELL_CUBE = {0, 220, 255};
const Colour CELL_ORIGIN = {35, 35, 45};
const Colour CELL_EMPTY = {26, 26, 30};
const Colour AXIS_COLOUR = {150, 150, 160};
const Colour FLOOR_COLOUR = {60, 60, 70};
const Colour LAYER_PLANE = {80, 180, 220};
const Colour CUBE_ON_LAYER = {255, 255, 255};
const Colour CUBE_OFF_LAYER = {150, 170, 220};
const Colour CUBE_EDGES = {0, 230, 255};
const Colour NAME_SELECTION = {0, 140, 170};  // behind the name while typing would replace it
const Colour BAND_FILL = {150, 30, 30};       // the question before unsaved work is thrown away
const Colour BAND_EDGE = {255, 80, 80};
const Colour BAND_HEADING = {255, 200, 200};

const float FLOOR_Y = -14.0f;
const Uint32 MIN_FRAME_MS = 16;
const Uint32 CLOSE_SETTLE_MS = 200; // between hiding the window and destroying it

// Every character advances six cells, drawn or not.
float text_width(const char* text, float scale) {
    return text ? static_cast<float>(std::strlen(text)) * 6.0f * scale : 0.0f;
}

// The editor's text: full-cell glyphs, six cells per character, rows running down the window.
void draw_text(const char* text, float x, float y, float scale, int r, int g, int b, int a) {
    draw_font_text(text, x, y, scale, r, g, b, a, glyph_index, 6.0f, 1.0f);
}

void draw_text(const char* text, float x, float y, float scale, const Colour& c) {
    draw_text(text, x, y, scale, c.r, c.g, c.b, 255);
}

void draw_rect_filled(const Rect& rect, int r, int g, int b, int a) {
    glColor4ub(static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b), static_cast<GLubyte>(a));
    glBegin(GL_QUADS);
    glVertex2f(rect.x, rect.y);
    glVertex2f(rect.x + rect.w, rect.y);
    glVertex2f(rect.x + rect.w, rect.y + rect.h);
    glVertex2f(rect.x, rect.y + rect.h);
    glEnd();
}

void draw_rect_outline(const Rect& rect, int r, int g, int b, int a) {
    // Half-pixel inset so each side lands on one row or column of pixels.
    float x0 = rect.x + 0.5f;
    float y0 = rect.y + 0.5f;
    float x1 = rect.x + rect.w - 0.5f;
    float y1 = rect.y + rect.h - 0.5f;
    glColor4ub(static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b), static_cast<GLubyte>(a));
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void draw_rect_filled(const Rect& rect, const Colour& c) {
    draw_rect_filled(rect, c.r, c.g, c.b, 255);
}

void draw_rect_outline(const Rect& rect, const Colour& c) {
    draw_rect_outline(rect, c.r, c.g, c.b, 255);
}

// Draws the button, lit while the mouse is over it; true when it is both hovered and clicked.
bool button_draw_and_hit(const Button& button, bool clicked, int mx, int my) {
    bool hovered = button.rect.contains(static_cast<float>(mx), static_cast<float>(my));
    draw_rect_filled(button.rect, hovered ? BUTTON_HOVER_FILL : BUTTON_FILL);
    draw_rect_outline(button.rect, BUTTON_LINE);
    const float scale = 1.3f;
    float tx = button.rect.x + (button.rect.w - text_width(button.label.c_str(), scale)) / 2.0f;
    float ty = button.rect.y + button.rect.h / 2.0f - 4.0f;
    draw_text(button.label.c_str(), tx, ty, scale, BUTTON_TEXT);
    return hovered && clicked;
}

// Cubes come from the game's own drawing primitives, so both programs draw them alike.
glinterface s_gl;

void draw_cube_solid(float x, float y, float z, float h, int r, int g, int b, int a) {
    s_gl.solid_cube(x, y, z, r, g, b, a, h);
}

void draw_cube_wire(float x, float y, float z, float h, int r, int g, int b, int a) {
    s_gl.cube_skeleton(x, y, z, r, g, b, a, h);
}

void draw_3d_view(const EditorScreen& screen) {
    int w3 = screen.view_width();
    if (w3 <= 1 || screen.window_h < 1) return;
    glViewport(kViewLeft, 0, w3, screen.window_h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50.0, static_cast<double>(w3) / screen.window_h, 1.0, 400.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -screen.distance);
    glRotatef(screen.pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(screen.yaw, 0.0f, 1.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);

    const float e = static_cast<float>(kGridHalfExtent);
    glColor4ub(FLOOR_COLOUR.r, FLOOR_COLOUR.g, FLOOR_COLOUR.b, 255);
    glBegin(GL_LINES);
    for (int v = -kGridHalfExtent; v <= kGridHalfExtent; v += kGridStep) {
        float fv = static_cast<float>(v);
        glVertex3f(fv, FLOOR_Y, -e); glVertex3f(fv, FLOOR_Y, e);
        glVertex3f(-e, FLOOR_Y, fv); glVertex3f(e, FLOOR_Y, fv);
    }
    glEnd();

    const MapEditor& model = screen.model;
    if (model.cubes.empty()) return;
    float ly = static_cast<float>(model.layer);
    glDisable(GL_DEPTH_TEST);
    glColor4ub(LAYER_PLANE.r, LAYER_PLANE.g, LAYER_PLANE.b, 18);
    glBegin(GL_QUADS);
    glVertex3f(-e, ly, -e); glVertex3f(e, ly, -e); glVertex3f(e, ly, e); glVertex3f(-e, ly, e);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    for (const Cube& c : model.cubes) {
        float x = static_cast<float>(c.x);
        float y = static_cast<float>(c.y);
        float z = static_cast<float>(c.z);
        const Colour& fill = c.y == model.layer ? CUBE_ON_LAYER : CUBE_OFF_LAYER;
        draw_cube_solid(x, y, z, 1.0f, fill.r, fill.g, fill.b, 255);
        draw_cube_wire(x, y, z, 1.02f, CUBE_EDGES.r, CUBE_EDGES.g, CUBE_EDGES.b, 255);
    }
}

void draw_overlay(const EditorScreen& screen, int mx, int my, unsigned int now) {
    glViewport(0, 0, screen.window_w, screen.window_h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, screen.window_w, screen.window_h, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);

    const MapEditor& model = screen.model;
    char line[64];

    draw_rect_filled(Rect{0.0f, 0.0f, kPanelWidth, static_cast<float>(screen.window_h)}, PANEL_COLOUR);
    draw_text("BRELION MAP EDITOR", 20, 20, 1.4f, TITLE_COLOUR);

    draw_rect_filled(NAME_FIELD, screen.editing_name ? FIELD_EDIT_FILL : FIELD_FILL);
    draw_rect_outline(NAME_FIELD, screen.editing_name ? FIELD_EDIT_LINE : FIELD_LINE);
    bool caret = screen.editing_name && !screen.name_selected && (now / kCaretBlinkMillis) % 2 == 0;
    std::string shown = caret ? model.name + "_" : model.name;
    // A full name and its caret fit the field at a slightly smaller size; a far longer one
    // read from a file is cut at the field's border rather than run over it.
    const float name_scale = name_text_scale(model.name.size());
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(NAME_FIELD.x + 1), static_cast<GLint>(screen.window_h - NAME_FIELD.y - NAME_FIELD.h + 1),
              static_cast<GLsizei>(NAME_FIELD.w - 2), static_cast<GLsizei>(NAME_FIELD.h - 2));
    if (screen.editing_name && screen.name_selected) {
        draw_rect_filled(name_selection_rect(model.name.size()), NAME_SELECTION);
    }
    draw_text(shown.c_str(), kNameTextX, name_text_y(name_scale), name_scale, 255, 255, 255, 255);
    glDisable(GL_SCISSOR_TEST);

    button_draw_and_hit(SAVE_BUTTON, false, mx, my);
    button_draw_and_hit(RELOAD_BUTTON, false, mx, my);
    button_draw_and_hit(CLEAR_BUTTON, false, mx, my);

    std::snprintf(line, sizeof line, "LAYER Y = %d", model.layer);
    draw_text(line, 20, 250, 1.2f, YELLOW);
    button_draw_and_hit(LAYER_UP_BUTTON, false, mx, my);
    button_draw_and_hit(LAYER_DOWN_BUTTON, false, mx, my);

    int count = static_cast<int>(model.cubes.size());
    std::snprintf(line, sizeof line, "CUBES: %d OF %d", count, kMaxCubes);
    draw_text(line, 20, 320, 1.3f, count == 0 ? COUNT_EMPTY : COUNT_SOME);
    bool connected = model.is_fully_connected();
    draw_text(connected ? "SHAPE: CONNECTED" : "SHAPE: DISCONNECTED", 20, 345, 1.1f, connected ? SHAPE_ONE : SHAPE_SPLIT);

    // A request waiting for its repeat is asked in a band of its own rather than the status line.
    bool band = screen.discard_asked(now);
    bool status = !band && screen.status_shown(now);
    bool detail = status && !screen.status_detail.empty();
    for (const HelpLine& help : HELP_LINES) {
        // In a short window the status line would land on the help text: the lines it would
        // cover wait until the message has gone.
        bool clear = band ? help_line_clear_of_band(help.y, screen.window_h)
                          : !status || help_line_clear_of_status(help.y, screen.window_h, detail);
        if (clear) draw_text(help.text, 20, help.y, 1.0f, HELP_COLOUR);
    }
    if (band) {
        Rect r = discard_band_rect(screen.window_w, screen.window_h);
        draw_rect_filled(r, BAND_FILL);
        draw_rect_filled(Rect{r.x, r.y, r.w, 2.0f}, BAND_EDGE);
        draw_text(DISCARD_HEADING, 20, band_heading_y(screen.window_h), kBandHeadingScale, BAND_HEADING);
        draw_text(discard_prompt(screen.pending_discard), 20, band_prompt_y(screen.window_h), kBandPromptScale, YELLOW);
    }
    if (status) {
        draw_text(screen.status_text.c_str(), 20, status_line_y(screen.window_h), kStatusScale, YELLOW);
    }
    if (detail) {
        std::string shown_detail = fit_from_left(screen.status_detail, kDetailScale, static_cast<float>(screen.window_w - 40));
        draw_text(shown_detail.c_str(), 20, status_detail_y(screen.window_h), kDetailScale, YELLOW);
    }

    draw_rect_filled(GRID_RECT, GRID_BACK);
    for (int i = 0; i < kGridCells; i++) {
        for (int j = 0; j < kGridCells; j++) {
            int x = grid_coord(j);
            int z = grid_coord(i);
            const Colour* c = &CELL_EMPTY;
            if (model.has_cube(x, model.layer, z)) {
                c = &CELL_CUBE;
            } else if (x == 0 && z == 0) {
                c = &CELL_ORIGIN;
            }
            draw_rect_filled(grid_cell_rect(j, i), *c);
        }
    }
    draw_rect_outline(GRID_RECT, GRID_LINE);
    draw_text("CURRENT LAYER (TOP-DOWN)", 300, 48, 1.1f, TITLE_COLOUR);
    draw_text("X -->", 300, 440, 1.0f, AXIS_COLOUR);
    draw_text("Z", 272, 250, 1.0f, AXIS_COLOUR);
}

void draw_frame(const EditorScreen& screen, unsigned int now) {
    int mx = 0;
    int my = 0;
    SDL_GetMouseState(&mx, &my);
    glViewport(0, 0, screen.window_w, screen.window_h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_3d_view(screen);
    draw_overlay(screen, mx, my, now);
}

int editor_key(const SDL_Keysym& key) {
    if (key.mod & KMOD_CTRL) {
        if (key.sym == SDLK_z) return (key.mod & KMOD_SHIFT) ? EDITOR_KEY_REDO : EDITOR_KEY_UNDO;
        if (key.sym == SDLK_y) return EDITOR_KEY_REDO;
        if (key.sym == SDLK_a) return EDITOR_KEY_SELECT_ALL;
    }
    switch (key.sym) {
    case SDLK_BACKSPACE: return EDITOR_KEY_BACKSPACE;
    case SDLK_DELETE: return EDITOR_KEY_DELETE;
    case SDLK_LEFT: return EDITOR_KEY_LEFT;
    case SDLK_RIGHT: return EDITOR_KEY_RIGHT;
    case SDLK_END: return EDITOR_KEY_END;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return EDITOR_KEY_RETURN;
    case SDLK_ESCAPE: return EDITOR_KEY_ESCAPE;
    case SDLK_PAGEUP: return EDITOR_KEY_PAGE_UP;
    case SDLK_PAGEDOWN: return EDITOR_KEY_PAGE_DOWN;
    case SDLK_LEFTBRACKET: return EDITOR_KEY_LEFT_BRACKET;
    case SDLK_RIGHTBRACKET: return EDITOR_KEY_RIGHT_BRACKET;
    default: return EDITOR_KEY_OTHER;
    }
}

// Takes the window's size, first putting it back to the smallest the editor allows where it was
// made smaller: a window manager keeps to the minimum by itself, but without one (or with one
// that ignores it) the grid and the buttons would be cut.
void follow_window_size(EditorScreen& screen, SDL_Window* window) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w < kMinWindowWidth || h < kMinWindowHeight) {
        SDL_SetWindowSize(window, w < kMinWindowWidth ? kMinWindowWidth : w, h < kMinWindowHeight ? kMinWindowHeight : h);
        SDL_GetWindowSize(window, &w, &h);
    }
    screen.resize(w, h);
}

void handle_event(EditorScreen& screen, SDL_Window* window, const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_QUIT:
        // Only a signal gets here (closing the window is asked about below); nobody is there
        // to answer a question.
        screen.quit();
        break;
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
            follow_window_size(screen, window);
        } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
            screen.request_close(SDL_GetTicks());
        }
        break;
    case SDL_TEXTINPUT:
        screen.text_input(ev.text.text);
        break;
    case SDL_KEYDOWN:
        screen.key_down(editor_key(ev.key.keysym), SDL_GetTicks());
        break;
    case SDL_MOUSEWHEEL: {
        int mx = 0;
        SDL_GetMouseState(&mx, nullptr);
        int steps = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        screen.mouse_wheel(mx, steps);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        // Each click is placed where it happened, even when the pointer moved on within the frame.
        if (ev.button.button == SDL_BUTTON_LEFT) screen.mouse_down(ev.button.x, ev.button.y, SDL_GetTicks());
        break;
    case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT) screen.mouse_up();
        break;
    case SDL_MOUSEMOTION:
        screen.mouse_motion(ev.motion.x, ev.motion.y);
        break;
    default:
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Before SDL starts, so the switches work without a display.
    std::string complaint;
    EditorCommand command = parse_editor_args(argc, argv, &complaint);
    switch (command) {
    case EDITOR_RUN:
        break;
    case EDITOR_HELP:
        std::fputs(editor_usage().c_str(), stdout);
        return editor_args_exit_status(command);
    case EDITOR_VERSION:
        std::fputs(editor_version_text().c_str(), stdout);
        return editor_args_exit_status(command);
    case EDITOR_BAD_ARGS:
    case EDITOR_COMMAND_COUNT:
        std::fprintf(stderr, "Brelion-CustomMaps: %s\n%s", complaint.c_str(), editor_usage().c_str());
        return editor_args_exit_status(command);
    }
    // The close button only asks to close: unsaved cubes are confirmed first.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    catch_hangup();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = nullptr;
    // SDL's invisible offscreen fallback is no window for a person to work in.
    if (display_reached()) {
        window = SDL_CreateWindow(EDITOR_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                  800, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    }
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "SDL_GL_CreateContext failed: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    SDL_GL_SetSwapInterval(1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY); // the wire cubes are drawn from vertex arrays

    EditorScreen screen;
    // Keys type into the name only while its field has focus.
    SDL_StopTextInput();
    bool text_on = false;
    screen.start(get_executable_dir() + "/map.txt", SDL_GetTicks());

    std::string title = screen.window_title();
    SDL_SetWindowTitle(window, title.c_str());
    // The picture changes only with input and the clock-driven bits (status line, caret);
    // between those the loop sleeps in the event wait instead of redrawing the same frame.
    bool redraw = true;
    Uint32 drawn_at = 0; // clock time of the frame on screen
    while (screen.running) {
        SDL_Event ev;
        if (!redraw) {
            int wait = screen.wait_after_frame(drawn_at, SDL_GetTicks());
            if (wait < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, wait)) handle_event(screen, window, ev);
            redraw = true; // an event, or the clock reached the next change
        }
        while (SDL_PollEvent(&ev)) handle_event(screen, window, ev);
        if (screen.editing_name != text_on) {
            text_on = screen.editing_name;
            if (text_on) {
                SDL_StartTextInput();
            } else {
                SDL_StopTextInput();
            }
        }
        if (!screen.running) break;
        if (screen.window_title() != title) {
            title = screen.window_title();
            SDL_SetWindowTitle(window, title.c_str());
        }
        Uint32 frame_start = SDL_GetTicks();
        draw_frame(screen, frame_start);
        SDL_GL_SwapWindow(window);
        drawn_at = frame_start;
        redraw = false;
        // Without vertical sync the swap returns at once; a drag sends many events, and
        // drawing for every one of them would spin a whole core, so frames are held to about
        // sixty a second.
        Uint32 spent = SDL_GetTicks() - frame_start;
        SDL_Delay(spent < MIN_FRAME_MS - 1 ? MIN_FRAME_MS - spent : 1);
    }

    // An event that arrives while the loop waits makes SDL wake itself with a message to the
    // window over a second X connection, which the X server may take after requests sent later
    // on the first one. Were the window destroyed before it, the server would refuse the message
    // and Xlib would end the program with 1 in SDL_Quit. Nothing tells when the message has been
    // taken, so the window goes out of sight and the server is given a moment first.
    SDL_HideWindow(window);
    SDL_Delay(CLOSE_SETTLE_MS);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
