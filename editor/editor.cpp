// editor.cpp - the custom stage being edited, its map.txt file, and the editor screen's rules.
#include "editor.h"
#include "custom_stage.h"
#include "save_data.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#include <io.h>
#else
#include <unistd.h>
#endif
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

MapEditor::MapEditor() : name("Custom Stage"), cubes(), layer(0) {}

MapEditor::~MapEditor() {}

bool MapEditor::has_cube(int x, int y, int z) const {
    for (const Cube& c : cubes) {
        if (c.x == x && c.y == y && c.z == z) return true;
    }
    return false;
}

bool MapEditor::toggle_cube(int x, int y, int z) {
    for (size_t k = 0; k < cubes.size(); k++) {
        if (cubes[k].x == x && cubes[k].y == y && cubes[k].z == z) {
            cubes.erase(cubes.begin() + static_cast<long>(k));
            return true;
        }
    }
    if (static_cast<int>(cubes.size()) >= kMaxCubes) return false;
    cubes.push_back(Cube{x, y, z});
    return true;
}

void MapEditor::clear() {
    cubes.clear();
}

// Sharing a whole face: exactly one step apart on one axis and level on the other two.
// Differences are taken in long long so coordinates read from a file cannot overflow.
static bool face_neighbours(const Cube& a, const Cube& b) {
    long long dx = std::llabs(static_cast<long long>(a.x) - b.x);
    long long dy = std::llabs(static_cast<long long>(a.y) - b.y);
    long long dz = std::llabs(static_cast<long long>(a.z) - b.z);
    return (dx == kGridStep && dy == 0 && dz == 0) || (dx == 0 && dy == kGridStep && dz == 0) ||
           (dx == 0 && dy == 0 && dz == kGridStep);
}

bool MapEditor::is_fully_connected() const {
    size_t n = cubes.size();
    if (n <= 1) return true;
    std::vector<bool> reached(n, false);
    std::vector<size_t> pending;
    reached[0] = true;
    pending.push_back(0);
    size_t count = 1;
    while (!pending.empty()) {
        size_t from = pending.back();
        pending.pop_back();
        for (size_t k = 0; k < n; k++) {
            if (!reached[k] && face_neighbours(cubes[from], cubes[k])) {
                reached[k] = true;
                pending.push_back(k);
                count++;
            }
        }
    }
    return count == n;
}

bool MapEditor::save(const std::string& path) const {
    // Replaced in one step, so a failed write never costs the old map; a map.txt the user has
    // made read-only is refused there too.
    std::string text = "# Brelion custom stage -- made with Brelion-CustomMaps editor.\n";
    char line[96];
    std::snprintf(line, sizeof line, "# Format: name=<text>, then one cube=x,y,z per cube (grid step %d).\n", kGridStep);
    text += line;
    std::snprintf(line, sizeof line, "name=%.31s\n", name.c_str());
    text += line;
    for (const Cube& c : cubes) {
        std::snprintf(line, sizeof line, "cube=%d,%d,%d\n", c.x, c.y, c.z);
        text += line;
    }
    return write_file_atomically(path.c_str(), text);
}

bool MapEditor::load(const std::string& path) {
    std::string text;
    if (!read_text_file(path.c_str(), CUSTOM_STAGE_FILE_MAX_BYTES, &text)) return false;
    std::string new_name;
    std::vector<Cube> new_cubes;
    char line[256];
    size_t pos = 0;
    // A line longer than the buffer arrives as several pieces, each taken as a line of its own.
    while (next_line_piece(text, &pos, line, sizeof line)) {
        rstrip(line);
        if (line[0] == '\0' || line[0] == '#') continue;
        if (std::strncmp(line, "name=", 5) == 0) {
            new_name = line + 5;
        } else if (std::strncmp(line, "cube=", 5) == 0 && static_cast<int>(new_cubes.size()) < kMaxCubes) {
            Cube c;
            if (parse_cube(line + 5, &c)) new_cubes.push_back(c);
        }
    }
    if (new_cubes.empty()) return false;
    cubes = new_cubes;
    if (!new_name.empty()) name = new_name;
    layer = cubes[0].y;
    return true;
}

void rstrip(char* s) { strip_line_end(s); }

bool parse_cube(const char* text, Cube* out) {
    int v[3];
    if (!out || !parse_cube_line(text, v)) return false;
    *out = Cube{v[0], v[1], v[2]};
    return true;
}

std::string directory_of(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return ".";
    return path.substr(0, cut);
}

std::string get_executable_dir() {
    // The path's length is not known in advance, so the buffer grows until the whole path fits.
#if defined(_WIN32)
    std::vector<char> buf(260);
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return ".";
        if (n < buf.size()) return directory_of(std::string(buf.data(), n));
        if (buf.size() >= 65536) return "."; // longer than any Windows path
        buf.resize(buf.size() * 2);
    }
#elif defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buf(size + 1, '\0');
    if (_NSGetExecutablePath(buf.data(), &size) != 0) return ".";
    return directory_of(buf.data());
#elif defined(__linux__)
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return ".";
        if (static_cast<size_t>(n) < buf.size()) return directory_of(std::string(buf.data(), static_cast<size_t>(n)));
        if (buf.size() >= (1u << 20)) return ".";
        buf.resize(buf.size() * 2);
    }
#else
    return ".";
#endif
}

bool Rect::contains(float px, float py) const {
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

const Rect NAME_FIELD = {20, 50, 220, 32};
const Rect GRID_RECT = {kGridLeft, kGridTop, kGridSize, kGridSize};
const Button SAVE_BUTTON = {{20, 110, 220, 36}, "SAVE MAP.TXT"};
const Button RELOAD_BUTTON = {{20, 155, 220, 36}, "RELOAD MAP.TXT"};
const Button CLEAR_BUTTON = {{20, 200, 220, 36}, "CLEAR ALL CUBES"};
const Button LAYER_UP_BUTTON = {{20, 270, 105, 32}, "LAYER +"};
const Button LAYER_DOWN_BUTTON = {{135, 270, 105, 32}, "LAYER -"};

bool grid_cell_at(float px, float py, int* j, int* i) {
    if (!GRID_RECT.contains(px, py)) return false;
    int col = static_cast<int>(std::floor((px - kGridLeft) / kCellSize));
    int row = static_cast<int>(std::floor((py - kGridTop) / kCellSize));
    // The grid's right and bottom edges belong to its outline, not to a thirteenth cell.
    if (col < 0 || col >= kGridCells || row < 0 || row >= kGridCells) return false;
    if (j) *j = col;
    if (i) *i = row;
    return true;
}

Rect grid_cell_rect(int j, int i) {
    return Rect{kGridLeft + j * kCellSize, kGridTop + i * kCellSize, kCellSize - 1.0f, kCellSize - 1.0f};
}

int grid_coord(int n) {
    return kGridStep * n - kGridHalfExtent;
}

EditorScreen::EditorScreen()
    : model(),
      map_path("map.txt"),
      window_w(1280),
      window_h(800),
      yaw(-35.0f),
      pitch(25.0f),
      distance(34.0f),
      dragging(false),
      drag_x(0),
      drag_y(0),
      editing_name(false),
      status_text("New map"),
      status_until(0),
      running(true) {}

void EditorScreen::start(const std::string& path, unsigned int now) {
    map_path = path;
    set_status(model.load(map_path) ? "Loaded existing map.txt" : "New map", now);
}

void EditorScreen::set_status(const char* text, unsigned int now) {
    status_text = text ? text : "";
    status_until = now + kStatusMillis;
}

bool EditorScreen::status_shown(unsigned int now) const {
    return now < status_until;
}

void EditorScreen::quit() {
    running = false;
}

void EditorScreen::resize(int w, int h) {
    if (w < 1 || h < 1) return;
    window_w = w;
    window_h = h;
}

void EditorScreen::text_input(const char* text) {
    if (!editing_name || !text) return;
    // Only characters a name line can hold one byte each, so Backspace removes what was typed
    // and the 31 characters the game keeps are 31 whole characters.
    for (const char* p = text; *p; p++) {
        if (static_cast<int>(model.name.size()) >= kMaxNameLength) break;
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7f) model.name.push_back(static_cast<char>(c));
    }
}

void EditorScreen::layer_up() {
    if (model.layer <= kGridHalfExtent - 1) model.layer += kGridStep;
}

void EditorScreen::layer_down() {
    if (model.layer >= -kGridHalfExtent + 1) model.layer -= kGridStep;
}

void EditorScreen::key_down(int key) {
    if (editing_name) {
        switch (key) {
        case EDITOR_KEY_BACKSPACE:
            if (!model.name.empty()) model.name.pop_back();
            break;
        case EDITOR_KEY_RETURN:
        case EDITOR_KEY_ESCAPE:
            editing_name = false;
            break;
        default:
            break;
        }
        return;
    }
    switch (key) {
    case EDITOR_KEY_PAGE_UP:
    case EDITOR_KEY_RIGHT_BRACKET:
        layer_up();
        break;
    case EDITOR_KEY_PAGE_DOWN:
    case EDITOR_KEY_LEFT_BRACKET:
        layer_down();
        break;
    default:
        break;
    }
}

void EditorScreen::mouse_wheel(int mx, int steps) {
    if (mx <= kViewLeft) return;
    distance -= 2.0f * static_cast<float>(steps);
    if (distance < kMinDistance) distance = kMinDistance;
    if (distance > kMaxDistance) distance = kMaxDistance;
}

void EditorScreen::mouse_down(int mx, int my, unsigned int now) {
    float px = static_cast<float>(mx);
    float py = static_cast<float>(my);
    if (NAME_FIELD.contains(px, py)) {
        editing_name = true;
        return;
    }
    editing_name = false;

    if (SAVE_BUTTON.rect.contains(px, py)) {
        if (model.cubes.empty()) {
            set_status("Add at least one cube first", now);
        } else {
            set_status(model.save(map_path) ? "Saved map.txt" : "Save failed (check permissions)", now);
        }
        return;
    }
    if (RELOAD_BUTTON.rect.contains(px, py)) {
        set_status(model.load(map_path) ? "Loaded map.txt" : "No valid map.txt found", now);
        return;
    }
    if (CLEAR_BUTTON.rect.contains(px, py)) {
        model.clear();
        set_status("Cleared", now);
        return;
    }
    if (LAYER_UP_BUTTON.rect.contains(px, py)) {
        layer_up();
        return;
    }
    if (LAYER_DOWN_BUTTON.rect.contains(px, py)) {
        layer_down();
        return;
    }
    if (GRID_RECT.contains(px, py)) {
        int j = 0;
        int i = 0;
        if (grid_cell_at(px, py, &j, &i) && !model.toggle_cube(grid_coord(j), model.layer, grid_coord(i))) {
            set_status("Cube limit reached (20 max)", now);
        }
        return;
    }
    if (mx > kViewLeft) {
        dragging = true;
        drag_x = mx;
        drag_y = my;
    }
}

void EditorScreen::mouse_up() {
    dragging = false;
}

void EditorScreen::mouse_motion(int mx, int my) {
    if (!dragging) return;
    int dx = mx - drag_x;
    int dy = my - drag_y;
    drag_x = mx;
    drag_y = my;
    // Kept within one turn so long drags never wear away the float's precision.
    yaw = std::fmod(yaw + 0.4f * static_cast<float>(dx), 360.0f);
    pitch -= 0.4f * static_cast<float>(dy);
    if (pitch < -kMaxPitch) pitch = -kMaxPitch;
    if (pitch > kMaxPitch) pitch = kMaxPitch;
}

int EditorScreen::view_width() const {
    return window_w - kViewLeft;
}
