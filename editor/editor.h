// editor.h - the custom stage being edited, its map.txt file, and the editor screen's rules (no SDL, no GL).
#ifndef BRELION_EDITOR_H
#define BRELION_EDITOR_H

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

    // Writes map.txt; false when the file cannot be written completely.
    bool save(const std::string& path) const;
    // Reads map.txt; false, with the model unchanged, when the file is missing or holds no cube.
    bool load(const std::string& path);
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
constexpr int kMaxNameLength = 31;    // what the game keeps of a name

extern const Rect NAME_FIELD;
extern const Rect GRID_RECT;
extern const Button SAVE_BUTTON;
extern const Button RELOAD_BUTTON;
extern const Button CLEAR_BUTTON;
extern const Button LAYER_UP_BUTTON;
extern const Button LAYER_DOWN_BUTTON;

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
    std::string status_text;   // message line
    unsigned int status_until; // the message shows while the clock is below this
    bool running;

    EditorScreen();
    EditorScreen(const EditorScreen&) = delete;
    EditorScreen& operator=(const EditorScreen&) = delete;

    // Loads the map at path and reports whether one was there.
    void start(const std::string& path, unsigned int now);
    void set_status(const char* text, unsigned int now);
    bool status_shown(unsigned int now) const;

    void quit();
    void resize(int w, int h);
    void text_input(const char* text);
    void key_down(int key);
    void mouse_wheel(int mx, int steps);
    void mouse_down(int mx, int my, unsigned int now);
    void mouse_up();
    void mouse_motion(int mx, int my);

    void layer_up();
    void layer_down();
    // Width of the 3D view; it is drawn only when this exceeds 1.
    int view_width() const;
};

#endif
