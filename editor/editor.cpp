// editor.cpp - the custom stage being edited, its map.txt file, and the editor screen's rules.
#include "editor.h"
#include "button.h"
#include "custom_stage.h"
#include "text_file.h"

#include <cassert>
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

bool MapEditor::save(const std::string& path, int* error) const {
    // Replaced in one step, so a failed write never costs the old map; a map.txt the user has
    // made read-only is refused there too.
    std::string text = "# Brelion custom stage -- made with Brelion-CustomMaps editor.\n";
    char line[96];
    std::snprintf(line, sizeof line, "# Format: name=<text>, then one cube=x,y,z per cube (grid step %d).\n", kGridStep);
    text += line;
    std::snprintf(line, sizeof line, "name=%s\n", name_for_file(name).c_str());
    text += line;
    for (const Cube& c : cubes) {
        std::snprintf(line, sizeof line, "cube=%d,%d,%d\n", c.x, c.y, c.z);
        text += line;
    }
    return write_file_atomically(path.c_str(), text, error);
}

std::string name_for_file(const std::string& name) {
    std::string kept = name.substr(0, kMaxNameLength);
    size_t end = kept.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : kept.substr(0, end + 1);
}

static bool same_cube(const Cube& a, const Cube& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

static bool same_cubes(const std::vector<Cube>& a, const std::vector<Cube>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); k++) {
        if (!same_cube(a[k], b[k])) return false;
    }
    return true;
}

static bool on_grid_axis(int v) {
    return v >= -kGridHalfExtent && v <= kGridHalfExtent && v % kGridStep == 0;
}

bool cube_on_grid(const Cube& c) {
    return on_grid_axis(c.x) && on_grid_axis(c.y) && on_grid_axis(c.z);
}

bool MapEditor::load(const std::string& path, int* left_out) {
    if (left_out) *left_out = 0;
    std::string text;
    if (!read_text_file(path.c_str(), CUSTOM_STAGE_FILE_MAX_BYTES, &text)) return false;
    std::string new_name;
    std::vector<Cube> new_cubes;
    int skipped = 0;
    char line[256];
    size_t pos = 0;
    // A line longer than the buffer arrives as several pieces, each taken as a line of its own.
    while (next_line_piece(text, &pos, line, sizeof line)) {
        rstrip(line);
        if (line[0] == '\0' || line[0] == '#') continue;
        if (std::strncmp(line, "name=", 5) == 0) {
            new_name = line + 5;
        } else if (std::strncmp(line, "cube=", 5) == 0) {
            Cube c;
            if (!parse_cube(line + 5, &c)) continue;
            // A cube the grid cannot show could neither be seen nor removed, and a repeated one
            // would need two clicks to go; a save would carry them on unseen.
            bool repeated = false;
            for (const Cube& k : new_cubes) repeated = repeated || same_cube(k, c);
            if (static_cast<int>(new_cubes.size()) < kMaxCubes && cube_on_grid(c) && !repeated) {
                new_cubes.push_back(c);
            } else {
                skipped++;
            }
        }
    }
    if (left_out) *left_out = skipped;
    if (new_cubes.empty()) return false;
    cubes = new_cubes;
    if (!new_name.empty()) name = new_name;
    layer = cubes[0].y;
    return true;
}

void EditHistory::record(const MapEditor& before, const MapEditor& after) {
    if (same_cubes(before.cubes, after.cubes) && before.name == after.name) return;
    done.push_back(EditStep{before.cubes, after.cubes, before.name, after.name, before.layer, after.layer});
    if (static_cast<int>(done.size()) > kUndoDepth) done.pop_front();
    undone.clear();
}

// Takes the newest step off `from`, puts the model into the state before (or after) it, and
// keeps the step on `to` for the way back.
static bool move_step(std::deque<EditStep>& from, std::deque<EditStep>& to, MapEditor& model, bool forward) {
    if (from.empty()) return false;
    const EditStep& step = from.back();
    model.cubes = forward ? step.cubes_after : step.cubes_before;
    if (step.name_before != step.name_after) model.name = forward ? step.name_after : step.name_before;
    model.layer = forward ? step.layer_after : step.layer_before;
    to.push_back(step);
    from.pop_back();
    return true;
}

bool EditHistory::undo(MapEditor& model) {
    return move_step(done, undone, model, false);
}

bool EditHistory::redo(MapEditor& model) {
    return move_step(undone, done, model, true);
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

const HelpLine HELP_LINES[kHelpLines] = {
    {"LEFT GRID: CLICK TO", 400},
    {"TOGGLE A CUBE ON THE", 418},
    {"CURRENT LAYER.", 436},
    {"RIGHT VIEW: DRAG TO", 462},
    {"ORBIT, SCROLL TO ZOOM.", 480},
    {"PGUP:PGDN CHANGE LAYER", 506},
};

// The editor shows the same characters as the game's captions.
int glyph_index(char ch) {
    return hud_glyph(ch);
}

// Each character takes six cells of the font; the field keeps a margin of six pixels each side.
static const float kNameFullScale = 1.2f;
static const float kNameInnerWidth = 220.0f - 2.0f * 6.0f;

float name_text_scale(size_t name_length) {
    float fit = kNameInnerWidth / (6.0f * static_cast<float>(name_length + 1)); // the caret too
    if (fit > kNameFullScale) return kNameFullScale;
    return fit < kNameFullScale / 2.0f ? kNameFullScale / 2.0f : fit;
}

float name_text_y(float scale) {
    // At full size the text's top row is at 58; a smaller text keeps the same middle.
    return 58.0f + 2.5f * (kNameFullScale - scale);
}

Rect name_selection_rect(size_t name_length) {
    // A character's cells reach from half a cell before its x to five and a half after it.
    const float pad = 2.0f;
    float scale = name_text_scale(name_length);
    float left = kNameTextX - 0.5f * scale - pad;
    float top = name_text_y(scale) - 0.5f * scale - pad;
    return Rect{left, top, 6.0f * scale * static_cast<float>(name_length) + 2.0f * pad, 6.0f * scale + 2.0f * pad};
}

float status_line_y(int window_h) {
    return static_cast<float>(window_h - 40);
}

float status_detail_y(int window_h) {
    return status_line_y(window_h) + 8.0f * kStatusScale + 4.0f;
}

// Rows of a text at y reach from half a cell above y to five and a half cells below it.
bool help_line_clear_of_status(float help_y, int window_h, bool with_detail) {
    const float gap = 3.0f;
    float top = status_line_y(window_h) - 0.5f * kStatusScale;
    float bottom = with_detail ? status_detail_y(window_h) + 5.5f * kDetailScale
                               : status_line_y(window_h) + 5.5f * kStatusScale;
    float help_top = help_y - 0.5f;
    float help_bottom = help_y + 5.5f;
    return help_bottom + gap <= top || help_top >= bottom + gap;
}

// Down to the window's bottom edge, covering the status lines.
static const float kBandHeight = 44.0f;

Rect discard_band_rect(int window_w, int window_h) {
    float top = static_cast<float>(window_h) - kBandHeight;
    return Rect{0.0f, top, static_cast<float>(window_w), kBandHeight};
}

float band_heading_y(int window_h) {
    return discard_band_rect(0, window_h).y + 9.0f;
}

float band_prompt_y(int window_h) {
    return discard_band_rect(0, window_h).y + 23.0f;
}

bool help_line_clear_of_band(float help_y, int window_h) {
    const float gap = 3.0f;
    Rect band = discard_band_rect(0, window_h);
    return help_y + 5.5f + gap <= band.y || help_y - 0.5f >= band.y + band.h + gap;
}

std::string fit_from_left(const std::string& text, float scale, float width) {
    float per_char = 6.0f * scale;
    if (per_char <= 0.0f) return text;
    long room = static_cast<long>(width / per_char);
    if (static_cast<long>(text.size()) <= room) return text;
    if (room <= 3) return std::string("...").substr(0, room > 0 ? static_cast<size_t>(room) : 0);
    return "..." + text.substr(text.size() - static_cast<size_t>(room - 3));
}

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

const char* const EDITOR_TITLE = "Brelion Custom Map Editor";
const char* const DISCARD_HEADING = "UNSAVED CHANGES";

const char* discard_prompt(int request) {
    // Indexed by the DISCARD_* request; each names the very thing to do once more.
    static const char* const PROMPTS[DISCARD_COUNT] = {
        "",                        // DISCARD_NONE
        "CLOSE AGAIN TO DISCARD",  // DISCARD_CLOSE: the window's close button
        "CLEAR AGAIN TO DISCARD",  // DISCARD_CLEAR: "CLEAR ALL CUBES"
        "RELOAD AGAIN TO DISCARD", // DISCARD_RELOAD: "RELOAD MAP.TXT"
    };
    assert(request >= 0 && request < DISCARD_COUNT);
    return PROMPTS[request];
}
const char* const SAVED_DISCONNECTED = "SAVED - NOT CONNECTED: SOME FACES CANNOT BE REACHED";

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
      name_selected(false),
      status_text("New map"),
      status_detail(),
      status_until(0),
      running(true),
      history(),
      saved_cubes(),
      saved_name(model.name),
      pending_discard(DISCARD_NONE),
      discard_until(0) {}

// The second status line after a load that had to leave cubes out; empty when none were.
static std::string left_out_note(int left_out) {
    if (left_out <= 0) return "";
    return std::to_string(left_out) + (left_out == 1 ? " cube" : " cubes") +
           " of the file left out: not on the grid, repeated or over 20";
}

void EditorScreen::start(const std::string& path, unsigned int now) {
    map_path = path;
    int left_out = 0;
    set_status(model.load(map_path, &left_out) ? "Loaded existing map.txt" : "New map", now);
    status_detail = left_out_note(left_out);
    mark_saved();
}

void EditorScreen::set_status(const char* text, unsigned int now) {
    status_text = text ? text : "";
    status_detail.clear();
    status_until = now + kStatusMillis;
}

bool EditorScreen::status_shown(unsigned int now) const {
    return now < status_until;
}

void EditorScreen::mark_saved() {
    saved_cubes = model.cubes;
    saved_name = model.name;
}

bool EditorScreen::unsaved() const {
    return !same_cubes(model.cubes, saved_cubes) || model.name != saved_name;
}

std::string EditorScreen::window_title() const {
    return unsaved() ? std::string("*") + EDITOR_TITLE : std::string(EDITOR_TITLE);
}

bool EditorScreen::confirm_discard(int request, unsigned int now) {
    if (!unsaved() || (pending_discard == request && now < discard_until)) {
        pending_discard = DISCARD_NONE;
        return true;
    }
    pending_discard = request;
    discard_until = now + kDiscardMillis;
    status_text = discard_prompt(request);
    status_detail.clear();
    status_until = discard_until;
    return false;
}

void EditorScreen::withdraw_discard(unsigned int now) {
    if (pending_discard == DISCARD_NONE) return;
    if (status_text == discard_prompt(pending_discard) && status_until > now) status_until = now;
    pending_discard = DISCARD_NONE;
}

bool EditorScreen::discard_asked(unsigned int now) const {
    return pending_discard != DISCARD_NONE && now < discard_until;
}

void EditorScreen::quit() {
    running = false;
}

void EditorScreen::request_close(unsigned int now) {
    if (confirm_discard(DISCARD_CLOSE, now)) running = false;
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
    std::string typed;
    for (const char* p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7f) typed.push_back(static_cast<char>(c));
    }
    // A character that cannot be taken leaves a selected name as it was.
    if (typed.empty()) return;
    if (name_selected) {
        model.name.clear();
        name_selected = false;
    }
    for (char c : typed) {
        if (static_cast<int>(model.name.size()) >= kMaxNameLength) break;
        model.name.push_back(c);
    }
}

void EditorScreen::layer_up() {
    if (model.layer <= kGridHalfExtent - 1) model.layer += kGridStep;
}

void EditorScreen::layer_down() {
    if (model.layer >= -kGridHalfExtent + 1) model.layer -= kGridStep;
}

void EditorScreen::save(unsigned int now) {
    if (model.cubes.empty()) {
        set_status("Add at least one cube first", now);
        return;
    }
    std::string folder = directory_of(map_path);
    int error = 0;
    if (!model.save(map_path, &error)) {
        // the system's own words: a full disk is not a matter of permissions
        set_status(("Save failed: " + std::string(std::strerror(error))).c_str(), now);
        status_detail = "folder: " + folder;
        return;
    }
    mark_saved();
    // A shape in parts is saved all the same; the game then cannot reach every face of it.
    set_status(model.is_fully_connected() ? "Saved map.txt" : SAVED_DISCONNECTED, now);
    status_detail = "map.txt went to " + folder;
}

void EditorScreen::reload(unsigned int now) {
    if (!confirm_discard(DISCARD_RELOAD, now)) return;
    MapEditor before = model;
    int left_out = 0;
    if (!model.load(map_path, &left_out)) {
        set_status("No valid map.txt found", now);
        status_detail = left_out_note(left_out);
        return;
    }
    history.record(before, model);
    mark_saved();
    set_status("Loaded map.txt", now);
    status_detail = left_out_note(left_out);
}

void EditorScreen::clear_all(unsigned int now) {
    if (!model.cubes.empty() && !confirm_discard(DISCARD_CLEAR, now)) return;
    MapEditor before = model;
    model.clear();
    history.record(before, model);
    set_status("Cleared", now);
}

void EditorScreen::undo(unsigned int now) {
    if (!history.undo(model)) set_status("Nothing to undo", now);
}

void EditorScreen::redo(unsigned int now) {
    if (!history.redo(model)) set_status("Nothing to redo", now);
}

void EditorScreen::key_down(int key, unsigned int now) {
    if (key != EDITOR_KEY_OTHER) withdraw_discard(now);
    if (editing_name) {
        // The caret always stands at the end of the name, so Delete only ever removes a
        // selection, and the arrows and End just drop it.
        switch (key) {
        case EDITOR_KEY_BACKSPACE:
        case EDITOR_KEY_DELETE:
            if (name_selected) {
                model.name.clear();
                name_selected = false;
            } else if (key == EDITOR_KEY_BACKSPACE && !model.name.empty()) {
                model.name.pop_back();
            }
            break;
        case EDITOR_KEY_LEFT:
        case EDITOR_KEY_RIGHT:
        case EDITOR_KEY_END:
            name_selected = false;
            break;
        case EDITOR_KEY_SELECT_ALL:
            name_selected = !model.name.empty();
            break;
        case EDITOR_KEY_RETURN:
        case EDITOR_KEY_ESCAPE:
            editing_name = false;
            name_selected = false;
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
    case EDITOR_KEY_UNDO:
        undo(now);
        break;
    case EDITOR_KEY_REDO:
        redo(now);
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
    // Only the repeat of the waiting request confirms it; any other click withdraws it.
    int request = RELOAD_BUTTON.rect.contains(px, py) ? DISCARD_RELOAD
                  : CLEAR_BUTTON.rect.contains(px, py) ? DISCARD_CLEAR
                                                       : DISCARD_NONE;
    if (request != pending_discard) withdraw_discard(now);
    if (NAME_FIELD.contains(px, py)) {
        // Focusing the field selects the whole name, so what is typed replaces it; a click in
        // the field that already has focus drops the selection, to type on after the name.
        name_selected = !editing_name && !model.name.empty();
        editing_name = true;
        return;
    }
    editing_name = false;
    name_selected = false;

    if (SAVE_BUTTON.rect.contains(px, py)) {
        save(now);
        return;
    }
    if (request == DISCARD_RELOAD) {
        reload(now);
        return;
    }
    if (request == DISCARD_CLEAR) {
        clear_all(now);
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
        if (grid_cell_at(px, py, &j, &i)) {
            MapEditor before = model;
            if (model.toggle_cube(grid_coord(j), model.layer, grid_coord(i))) {
                history.record(before, model);
            } else {
                set_status("Cube limit reached (20 max)", now);
            }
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

int EditorScreen::ms_until_change(unsigned int now) const {
    long long wait = -1;
    if (status_shown(now)) wait = status_until - now;
    if (editing_name && !name_selected) { // a selection hides the caret
        long long blink = kCaretBlinkMillis - now % kCaretBlinkMillis;
        if (wait < 0 || blink < wait) wait = blink;
    }
    return static_cast<int>(wait);
}

int EditorScreen::wait_after_frame(unsigned int drawn_at, unsigned int now) const {
    // Asked of the frame on screen, not of now: a frame drawn just before the status line ended
    // still shows it, although at now the line has nothing left to wait for.
    int change = ms_until_change(drawn_at);
    if (change < 0) return -1;
    unsigned int shown_for = now - drawn_at;
    return shown_for >= static_cast<unsigned int>(change) ? 0 : change - static_cast<int>(shown_for);
}
