// editor.h - the custom stage being edited, its map.txt file, and the editor screen's rules (no SDL, no GL).
#ifndef BRELION_EDITOR_H
#define BRELION_EDITOR_H

#include <deque>
#include <string>
#include <vector>

constexpr int kMaxCubes = 20;       // the game's custom stage slot holds no more
constexpr int kGridStep = 2;        // distance between neighbouring cubes and between layers
constexpr int kGridHalfExtent = 12; // coordinates run from -12 to 12
constexpr int kGridCells = 13;      // cells per side of the layer grid

// One cube on the stage lattice; in the editor y is the layer, x and z span the grid.
struct Cube {
    int x;
    int y;
    int z;
};

// The stage being edited: a name, up to kMaxCubes cubes in insertion order, and the layer in work.
class MapEditor {
public:
    std::string name;        // shown in the name field; cut to 31 characters only when written
    std::vector<Cube> cubes; // insertion order is the game's face order
    int layer;               // y of the grid on screen; changed by the layer keys and by load

    MapEditor();
    ~MapEditor();

    bool has_cube(int x, int y, int z) const;
    // Removes the cube if present, else appends it if there is room; false only at the limit.
    bool toggle_cube(int x, int y, int z);
    // Drops every cube; the name and the layer stay.
    void clear();
    // True when every cube is reached from the first through shared faces.
    bool is_fully_connected() const;

    // Writes map.txt, the name as name_for_file gives it; false when the file cannot be
    // written completely, with *error (when given) the system's reason.
    bool save(const std::string& path, int* error = nullptr) const;
    // Reads map.txt; false, with the model unchanged, when the file is missing or holds no cube
    // the grid can show. Only cubes the editor can show and toggle are taken: even coordinates
    // within -12..12, each position once, at most kMaxCubes; *left_out (when given) counts the
    // other cube lines.
    bool load(const std::string& path, int* left_out = nullptr);
};

// The name as map.txt keeps it: the first 31 characters, without the spaces and tabs at their
// end (a name typed with a space after it is not stored with that space).
std::string name_for_file(const std::string& name);

// Whether a cube lies on the editor's grid: every coordinate even and within -12..12.
bool cube_on_grid(const Cube& c);

// One undoable edit: the cubes before and after it, the name when the edit changed it, and
// the layer to show on each side, so the change is in view.
struct EditStep {
    std::vector<Cube> cubes_before;
    std::vector<Cube> cubes_after;
    std::string name_before;
    std::string name_after;
    int layer_before;
    int layer_after;
};

constexpr int kUndoDepth = 128; // edits that can be undone; older ones are forgotten

// Undo and redo of the edits to the cubes: toggles, clears and reloads. Typing the name is
// not an edit here; a step puts the name back only when the step itself changed it.
class EditHistory {
public:
    // Records the change from `before` to `after` and forgets whatever was undone; nothing
    // is recorded when neither the cubes nor the name changed.
    void record(const MapEditor& before, const MapEditor& after);
    // False when there is nothing to undo (redo); the model is then unchanged.
    bool undo(MapEditor& model);
    bool redo(MapEditor& model);
    int undo_count() const { return static_cast<int>(done.size()); }
    int redo_count() const { return static_cast<int>(undone.size()); }

private:
    std::deque<EditStep> done;   // oldest first
    std::deque<EditStep> undone; // most recently undone last
};

// Removes trailing line feeds, carriage returns, spaces and tabs in place.
void rstrip(char* s);

// Reads "x,y,z" the way "%d,%d,%d" does (blanks before each number, text after the third ignored);
// false when fewer than three numbers are there or one does not fit an int.
bool parse_cube(const char* text, Cube* out);

// The directory holding a program at this full path: everything before the last '/' or '\\',
// or "." when there is no separator.
std::string directory_of(const std::string& path);
// The running executable's directory, asked of the operating system; "." when it cannot say.
std::string get_executable_dir();

// ---- Screen layout, in window pixels from the top left ----

struct Rect {
    float x;
    float y;
    float w;
    float h;
    // Edges included.
    bool contains(float px, float py) const;
};

struct Button {
    Rect rect;
    std::string label;
};

constexpr float kPanelWidth = 260.0f;
constexpr float kGridLeft = 300.0f;
constexpr float kGridTop = 70.0f;
constexpr float kGridSize = 360.0f;
constexpr float kCellSize = kGridSize / kGridCells;
constexpr int kViewLeft = 700;        // the 3D view fills the window right of this
constexpr float kMinDistance = 8.0f;  // zoom limits of the 3D view
constexpr float kMaxDistance = 120.0f;
constexpr float kMaxPitch = 85.0f;
constexpr unsigned int kStatusMillis = 2500;
constexpr unsigned int kCaretBlinkMillis = 500; // the name field's caret: on, then off, this long
// How long a request that would throw away unsaved work waits for its confirming repeat.
constexpr unsigned int kDiscardMillis = 4000;
constexpr int kMaxNameLength = 31;    // what the game keeps of a name
// The window is not made smaller than this: the layer grid with its labels, every button and
// the panel's text stay whole (the 3D view is what gives way, and it is gone at 700).
constexpr int kMinWindowWidth = 700;
constexpr int kMinWindowHeight = 520;

extern const Rect NAME_FIELD;
extern const Rect GRID_RECT;
extern const Button SAVE_BUTTON;
extern const Button RELOAD_BUTTON;
extern const Button CLEAR_BUTTON;
extern const Button LAYER_UP_BUTTON;
extern const Button LAYER_DOWN_BUTTON;

struct HelpLine {
    const char* text;
    float y;
};
constexpr int kHelpLines = 6;
extern const HelpLine HELP_LINES[kHelpLines];

// The glyph of the shared font that draws a character; -1 for none.
int glyph_index(char ch);

// The name field's text: it starts here and is made smaller, down to half its size, where a
// long name and the caret would not fit inside the border at the full size.
constexpr float kNameTextX = 26.0f;
float name_text_scale(size_t name_length);
// Top row of the name text at a scale, centred in the field.
float name_text_y(float scale);
// The highlight behind a selected name of this length, a little larger than its text.
Rect name_selection_rect(size_t name_length);

// The status message and its optional second line under it.
constexpr float kStatusScale = 1.2f;
constexpr float kDetailScale = 1.0f;
float status_line_y(int window_h);
float status_detail_y(int window_h);
// Whether a help line at y stays clear of the status lines shown in a window of this height.
bool help_line_clear_of_status(float help_y, int window_h, bool with_detail);
// The band that asks for a repeat before unsaved work is thrown away: across the whole window
// over the status line, its question in large letters under a small heading.
constexpr float kBandHeadingScale = 1.0f;
constexpr float kBandPromptScale = 2.0f;
Rect discard_band_rect(int window_w, int window_h);
float band_heading_y(int window_h);
float band_prompt_y(int window_h);
// Whether a help line at y stays clear of that band.
bool help_line_clear_of_band(float help_y, int window_h);
// The text as it fits into a width at a scale: its end, after "...", when it is too long
// (a folder is told by its last parts).
std::string fit_from_left(const std::string& text, float scale, float width);

// Grid cell (column j, row i) under a window point; false outside the 13 x 13 cells.
bool grid_cell_at(float px, float py, int* j, int* i);
// Screen square of a grid cell, one pixel smaller than its pitch so cells stay apart.
Rect grid_cell_rect(int j, int i);
// Lattice coordinate of grid column or row n.
int grid_coord(int n);

// Keys the screen reacts to; the program maps its platform key codes onto these.
constexpr int EDITOR_KEY_OTHER = 0;
constexpr int EDITOR_KEY_BACKSPACE = 1;
constexpr int EDITOR_KEY_RETURN = 2;
constexpr int EDITOR_KEY_ESCAPE = 3;
constexpr int EDITOR_KEY_PAGE_UP = 4;
constexpr int EDITOR_KEY_PAGE_DOWN = 5;
constexpr int EDITOR_KEY_LEFT_BRACKET = 6;
constexpr int EDITOR_KEY_RIGHT_BRACKET = 7;
constexpr int EDITOR_KEY_UNDO = 8; // Ctrl+Z
constexpr int EDITOR_KEY_REDO = 9; // Ctrl+Y or Ctrl+Shift+Z
constexpr int EDITOR_KEY_DELETE = 10;
constexpr int EDITOR_KEY_LEFT = 11;
constexpr int EDITOR_KEY_RIGHT = 12;
constexpr int EDITOR_KEY_END = 13;
constexpr int EDITOR_KEY_SELECT_ALL = 14; // Ctrl+A
constexpr int EDITOR_KEY_COUNT = 15;

extern const char* const EDITOR_TITLE;
extern const char* const DISCARD_HEADING;
extern const char* const SAVED_DISCONNECTED;

// Requests that throw away unsaved cubes and so ask to be repeated first.
constexpr int DISCARD_NONE = 0;
constexpr int DISCARD_CLOSE = 1;
constexpr int DISCARD_CLEAR = 2;
constexpr int DISCARD_RELOAD = 3;
constexpr int DISCARD_COUNT = 4;
// The question for a waiting request; it names what to repeat.
const char* discard_prompt(int request);

// The editor window's state and how each input changes it. Times are milliseconds from the
// program's clock, handed in by the caller; the caller turns platform text input on and off
// to follow editing_name.
class EditorScreen {
public:
    MapEditor model;
    std::string map_path;      // file used by save and reload
    int window_w;
    int window_h;
    float yaw;                 // orbit of the 3D view in degrees: about y, then about x
    float pitch;
    float distance;            // camera distance of the 3D view
    bool dragging;             // an orbit drag is in progress
    int drag_x;                // last mouse position of the drag
    int drag_y;
    bool editing_name;         // the name field has keyboard focus
    bool name_selected;        // the whole name is selected: typing replaces it, Backspace clears it
    std::string status_text;   // message line
    std::string status_detail; // a second, smaller line under it; empty for none
    unsigned int status_until; // the message shows while the clock is below this
    bool running;
    EditHistory history;
    std::vector<Cube> saved_cubes; // the model as last loaded or saved
    std::string saved_name;
    int pending_discard;       // DISCARD_* request waiting for its repeat
    unsigned int discard_until; // the repeat counts while the clock is below this

    EditorScreen();
    EditorScreen(const EditorScreen&) = delete;
    EditorScreen& operator=(const EditorScreen&) = delete;

    // Loads the map at path and reports whether one was there.
    void start(const std::string& path, unsigned int now);
    void set_status(const char* text, unsigned int now);
    bool status_shown(unsigned int now) const;

    // A quit the user cannot be asked about (a signal): ends at once.
    void quit();
    // The window's close button: closes, or first asks when there are unsaved changes.
    void request_close(unsigned int now);
    // A request waits for its repeat and its question is on screen.
    bool discard_asked(unsigned int now) const;
    // Cubes or name differ from the file as last loaded or saved.
    bool unsaved() const;
    // "*" in front while there are unsaved changes.
    std::string window_title() const;
    void resize(int w, int h);
    void text_input(const char* text);
    void key_down(int key, unsigned int now = 0);
    void mouse_wheel(int mx, int steps);
    void mouse_down(int mx, int my, unsigned int now);
    void mouse_up();
    void mouse_motion(int mx, int my);

    void layer_up();
    void layer_down();
    void save(unsigned int now);
    void reload(unsigned int now);
    void clear_all(unsigned int now);
    void undo(unsigned int now);
    void redo(unsigned int now);
    // Width of the 3D view; it is drawn only when this exceeds 1.
    int view_width() const;
    // Milliseconds from now until the picture changes by itself (the status line ends, the
    // caret blinks); -1 when it stays as it is until the next input.
    int ms_until_change(unsigned int now) const;
    // How long the loop may wait for input at `now` with the frame drawn at `drawn_at` on
    // screen: until that frame's picture changes by itself (0 when that moment has already
    // passed), -1 for no limit.
    int wait_after_frame(unsigned int drawn_at, unsigned int now) const;

private:
    void mark_saved();
    // True when the request may go ahead: nothing unsaved, or this is the repeat of the same
    // request in time. Otherwise the request waits and the status line asks for the repeat.
    bool confirm_discard(int request, unsigned int now);
    // Any other input withdraws a waiting request.
    void withdraw_discard(unsigned int now);
};

#endif
