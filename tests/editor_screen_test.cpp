// Tests of the map editor screen's rules: clicks, keys, typing, zoom and orbit, file buttons.
#include <gtest/gtest.h>
#include <cstring>
#include <cerrno>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "editor.h"
#include "persist_temp_dir.h"

namespace {

// Centre of a button or field, as a click position.
int cx(const Rect& r) { return static_cast<int>(r.x + r.w / 2); }
int cy(const Rect& r) { return static_cast<int>(r.y + r.h / 2); }

// A screen whose map.txt lives in a fresh directory.
class EditorScreenTest : public ::testing::Test {
protected:
    std::string dir;
    EditorScreen screen;
    void SetUp() override {
        char tmpl[] = "/tmp/editor_screen_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        screen.start(dir + "/map.txt", 1000);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void click(const Rect& r, unsigned int now = 2000) { screen.mouse_down(cx(r), cy(r), now); }
    void type(const std::string& text) {
        for (char c : text) {
            char one[2] = {c, '\0'};
            screen.text_input(one);
        }
    }
};

TEST_F(EditorScreenTest, StartsAsNewMapWithoutAFile) {
    EXPECT_EQ(screen.status_text, "New map");
    EXPECT_EQ(screen.status_until, 3500u);
    EXPECT_TRUE(screen.status_shown(3499));
    EXPECT_FALSE(screen.status_shown(3500));
    EXPECT_EQ(screen.map_path, dir + "/map.txt");
    EXPECT_EQ(screen.window_w, 1280);
    EXPECT_EQ(screen.window_h, 800);
    EXPECT_FLOAT_EQ(screen.yaw, -35.0f);
    EXPECT_FLOAT_EQ(screen.pitch, 25.0f);
    EXPECT_FLOAT_EQ(screen.distance, 34.0f);
    EXPECT_FALSE(screen.editing_name);
    EXPECT_TRUE(screen.running);

    std::ofstream(dir + "/map.txt") << "name=Found\ncube=0,4,0\n";
    EditorScreen again;
    again.start(dir + "/map.txt", 0);
    EXPECT_EQ(again.status_text, "Loaded existing map.txt");
    EXPECT_EQ(again.model.name, "Found");
    EXPECT_EQ(again.model.layer, 4);
}

TEST_F(EditorScreenTest, GridClicksMapToCellsOfTheCurrentLayer) {
    const struct {
        int mx, my;
        bool toggles;
        int x, z;
    } cases[] = {
        {300, 70, true, -12, -12},  // top-left corner of the grid
        {659, 429, true, 12, 12},   // last pixel inside the bottom-right cell
        {480, 250, true, 0, 0},     // the centre cell
        {328, 70, true, -10, -12},  // just past the first cell boundary (s = 27.69)
        {327, 97, true, -12, -12},
        {660, 200, false, 0, 0},    // the right edge computes column 13
        {400, 430, false, 0, 0},    // the bottom edge computes row 13
        {299, 200, false, 0, 0},    // left of the grid
    };
    for (const auto& c : cases) {
        EditorScreen s;
        s.model.layer = 6;
        s.mouse_down(c.mx, c.my, 0);
        if (c.toggles) {
            ASSERT_EQ(s.model.cubes.size(), 1u) << c.mx << "," << c.my;
            EXPECT_EQ(s.model.cubes[0].x, c.x) << c.mx << "," << c.my;
            EXPECT_EQ(s.model.cubes[0].y, 6) << c.mx << "," << c.my;
            EXPECT_EQ(s.model.cubes[0].z, c.z) << c.mx << "," << c.my;
        } else {
            EXPECT_TRUE(s.model.cubes.empty()) << c.mx << "," << c.my;
        }
        EXPECT_FALSE(s.dragging);
    }
}

TEST_F(EditorScreenTest, SecondClickRemovesAndTheLimitIsReported) {
    screen.mouse_down(480, 250, 0);
    screen.mouse_down(480, 250, 0);
    EXPECT_TRUE(screen.model.cubes.empty());

    for (int k = 0; k < kMaxCubes; k++) screen.model.toggle_cube(2 * k, 12, 0);
    screen.mouse_down(480, 250, 5000);
    EXPECT_EQ(screen.model.cubes.size(), 20u);
    EXPECT_EQ(screen.status_text, "Cube limit reached (20 max)");
    EXPECT_EQ(screen.status_until, 7500u);
}

TEST_F(EditorScreenTest, NameEditingByClickTypingAndKeys) {
    click(NAME_FIELD);
    ASSERT_TRUE(screen.editing_name);
    screen.key_down(EDITOR_KEY_BACKSPACE); // the selected default goes
    EXPECT_EQ(screen.model.name, "");
    screen.key_down(EDITOR_KEY_BACKSPACE); // nothing to remove
    EXPECT_EQ(screen.model.name, "");

    type("Forty characters of a very long name!!!!");
    EXPECT_EQ(screen.model.name.size(), 31u);
    EXPECT_EQ(screen.model.name, "Forty characters of a very long");
    screen.key_down(EDITOR_KEY_BACKSPACE);
    EXPECT_EQ(screen.model.name, "Forty characters of a very lon");

    // Layer keys type into the name instead of moving the layer.
    for (int key : {EDITOR_KEY_PAGE_UP, EDITOR_KEY_PAGE_DOWN, EDITOR_KEY_LEFT_BRACKET, EDITOR_KEY_RIGHT_BRACKET}) {
        screen.key_down(key);
        EXPECT_EQ(screen.model.layer, 0);
    }
    EXPECT_TRUE(screen.editing_name);

    screen.key_down(EDITOR_KEY_RETURN);
    EXPECT_FALSE(screen.editing_name);
    type("ignored");
    EXPECT_EQ(screen.model.name, "Forty characters of a very lon");

    click(NAME_FIELD);
    screen.key_down(EDITOR_KEY_ESCAPE);
    EXPECT_FALSE(screen.editing_name);
    click(NAME_FIELD);
    screen.mouse_down(1000, 400, 0); // a click anywhere else ends editing too
    EXPECT_FALSE(screen.editing_name);
}

TEST_F(EditorScreenTest, TypingTakesPrintableCharactersUpToTheLimit) {
    screen.model.name = "Ab";
    click(NAME_FIELD);
    screen.key_down(EDITOR_KEY_END); // type on after the name
    screen.text_input("cd\tef\xC3\xA9" "gh"); // a tab and an accented letter are dropped
    EXPECT_EQ(screen.model.name, "Abcdefgh");
    screen.text_input(std::string(40, 'x').c_str()); // one event carrying many characters
    EXPECT_EQ(screen.model.name.size(), 31u);
    screen.text_input(nullptr);
    EXPECT_EQ(screen.model.name.size(), 31u);
}

// Focusing the field selects the name, so typing replaces it; the selection can be dropped to
// type on after it.
TEST_F(EditorScreenTest, FocusingTheNameSelectsItSoTypingReplacesIt) {
    const int CLICK_FIELD = -1;
    const int TYPE = -2;
    struct Step {
        int key; // an EDITOR_KEY_*, CLICK_FIELD or TYPE
        const char* text;
    };
    const std::string forty(40, 'L');
    const struct {
        const char* label;
        std::string start;
        std::vector<Step> steps;
        std::string name;
        bool selected;
    } cases[] = {
        {"type replaces", "Custom Stage", {{CLICK_FIELD, ""}, {TYPE, "MY "}, {TYPE, "CROSS"}}, "MY CROSS", false},
        {"backspace clears", "Custom Stage", {{CLICK_FIELD, ""}, {EDITOR_KEY_BACKSPACE, ""}}, "", false},
        {"delete clears", "Custom Stage", {{CLICK_FIELD, ""}, {EDITOR_KEY_DELETE, ""}}, "", false},
        {"right appends", "Custom Stage", {{CLICK_FIELD, ""}, {EDITOR_KEY_RIGHT, ""}, {TYPE, "X"}}, "Custom StageX", false},
        {"left appends", "Custom Stage", {{CLICK_FIELD, ""}, {EDITOR_KEY_LEFT, ""}, {TYPE, "X"}}, "Custom StageX", false},
        {"second click appends", "Custom Stage", {{CLICK_FIELD, ""}, {CLICK_FIELD, ""}, {TYPE, "X"}}, "Custom StageX", false},
        {"delete at the end", "Custom Stage", {{CLICK_FIELD, ""}, {EDITOR_KEY_END, ""}, {EDITOR_KEY_DELETE, ""}}, "Custom Stage", false},
        {"nothing typable", "Custom Stage", {{CLICK_FIELD, ""}, {TYPE, "\xC3\xA9\t"}}, "Custom Stage", true},
        {"select all again", "Custom Stage", {{CLICK_FIELD, ""}, {EDITOR_KEY_RIGHT, ""}, {EDITOR_KEY_SELECT_ALL, ""}, {TYPE, "Y"}}, "Y", false},
        {"refocus selects", "Custom Stage", {{CLICK_FIELD, ""}, {EDITOR_KEY_RETURN, ""}, {CLICK_FIELD, ""}}, "Custom Stage", true},
        {"return keeps it", "Custom Stage", {{CLICK_FIELD, ""}, {EDITOR_KEY_RETURN, ""}, {TYPE, "Z"}}, "Custom Stage", false},
        {"empty name", "", {{CLICK_FIELD, ""}, {EDITOR_KEY_SELECT_ALL, ""}}, "", false},
        {"long name from a file", forty, {{CLICK_FIELD, ""}, {TYPE, "Short"}}, "Short", false},
        {"replaced up to the limit", "Custom Stage", {{CLICK_FIELD, ""}, {TYPE, "0123456789012345678901234567890123"}},
         "0123456789012345678901234567890", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EditorScreen s;
        s.model.name = c.start;
        for (const Step& step : c.steps) {
            if (step.key == CLICK_FIELD) {
                s.mouse_down(cx(NAME_FIELD), cy(NAME_FIELD), 0);
            } else if (step.key == TYPE) {
                s.text_input(step.text);
            } else {
                s.key_down(step.key);
            }
        }
        EXPECT_EQ(s.model.name, c.name);
        EXPECT_EQ(s.name_selected, c.selected);
    }
    // A click elsewhere ends editing and the selection with it.
    click(NAME_FIELD);
    ASSERT_TRUE(screen.name_selected);
    screen.mouse_down(1000, 400, 0);
    EXPECT_FALSE(screen.editing_name);
    EXPECT_FALSE(screen.name_selected);
}

TEST_F(EditorScreenTest, LayerMovesInStepsOfTwoAndStopsAtTheEnds) {
    for (int k = 0; k < 10; k++) screen.key_down(EDITOR_KEY_PAGE_UP);
    EXPECT_EQ(screen.model.layer, 12);
    screen.key_down(EDITOR_KEY_RIGHT_BRACKET);
    click(LAYER_UP_BUTTON.rect);
    EXPECT_EQ(screen.model.layer, 12);
    screen.key_down(EDITOR_KEY_LEFT_BRACKET);
    EXPECT_EQ(screen.model.layer, 10);
    for (int k = 0; k < 5; k++) click(LAYER_DOWN_BUTTON.rect);
    EXPECT_EQ(screen.model.layer, 0);
    for (int k = 0; k < 10; k++) screen.key_down(EDITOR_KEY_PAGE_DOWN);
    EXPECT_EQ(screen.model.layer, -12);
    click(LAYER_DOWN_BUTTON.rect);
    EXPECT_EQ(screen.model.layer, -12);

    // A layer read from a file may be odd or far outside; the keys still only move toward the range.
    screen.model.layer = 11;
    screen.layer_up();
    EXPECT_EQ(screen.model.layer, 13);
    screen.layer_up();
    EXPECT_EQ(screen.model.layer, 13);
}

TEST_F(EditorScreenTest, FileButtonsReportTheirOutcome) {
    click(SAVE_BUTTON.rect, 2000);
    EXPECT_EQ(screen.status_text, "Add at least one cube first");
    EXPECT_EQ(screen.status_until, 4500u);

    // A shape in two parts is saved all the same, with a word that it is in parts; the second
    // line names the folder the file went to.
    screen.model.toggle_cube(0, 0, 0);
    screen.model.toggle_cube(8, 0, 0);
    ASSERT_FALSE(screen.model.is_fully_connected());
    click(SAVE_BUTTON.rect, 3000);
    EXPECT_EQ(screen.status_text, "SAVED - NOT CONNECTED: SOME FACES CANNOT BE REACHED");
    EXPECT_EQ(screen.status_detail, "map.txt went to " + dir);
    EXPECT_EQ(screen.status_until, 5500u);
    EXPECT_FALSE(screen.unsaved());
    screen.model.toggle_cube(8, 0, 0);
    click(SAVE_BUTTON.rect, 3500);
    EXPECT_EQ(screen.status_text, "Saved map.txt");
    EXPECT_EQ(screen.status_detail, "map.txt went to " + dir);

    click(CLEAR_BUTTON.rect, 4000); // nothing unsaved: at once
    EXPECT_EQ(screen.status_text, "Cleared");
    EXPECT_TRUE(screen.status_detail.empty());
    EXPECT_TRUE(screen.model.cubes.empty());

    click(RELOAD_BUTTON.rect, 5000); // the cleared cubes are unsaved: asks first
    EXPECT_TRUE(screen.model.cubes.empty());
    click(RELOAD_BUTTON.rect, 5100);
    EXPECT_EQ(screen.status_text, "Loaded map.txt");
    EXPECT_EQ(screen.model.cubes.size(), 1u);

    std::ofstream(dir + "/map.txt") << "name=No cubes here\n";
    click(RELOAD_BUTTON.rect, 6000);
    EXPECT_EQ(screen.status_text, "No valid map.txt found");
    EXPECT_EQ(screen.model.cubes.size(), 1u);

    // A hand-made file: what the grid cannot hold is left out and counted, and a later save
    // writes only what is on the grid.
    std::ofstream(dir + "/map.txt") << "name=Hand\ncube=0,0,0\ncube=1,0,0\ncube=0,0,14\ncube=0,0,0\ncube=2,0,0\n";
    click(RELOAD_BUTTON.rect, 6500);
    EXPECT_EQ(screen.status_text, "Loaded map.txt");
    EXPECT_EQ(screen.status_detail, "3 cubes of the file left out: not on the grid, repeated or over 20");
    click(SAVE_BUTTON.rect, 6600);
    std::ifstream in(dir + "/map.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\ncube=0,0,0\ncube=2,0,0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("cube=1,"), std::string::npos) << text;
    EXPECT_EQ(text.find(",14"), std::string::npos) << text;

    // a failed save says why in the system's words, and the old map stays
    screen.map_path = dir + "/missing/map.txt";
    click(SAVE_BUTTON.rect, 7000);
    EXPECT_EQ(screen.status_text, "Save failed: No such file or directory");
    EXPECT_EQ(screen.status_detail, "folder: " + dir + "/missing");

    screen.map_path = dir + "/map.txt";
    screen.model.toggle_cube(4, screen.model.layer, 4);
    // the disk fills up part-way through the new map
    with_file_size_limit(16, [&] { click(SAVE_BUTTON.rect, 7100); });
    EXPECT_EQ(screen.status_text, std::string("Save failed: ") + std::strerror(EFBIG));
    std::ifstream again(dir + "/map.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), text);
}

// Close, clear and reload throw unsaved cubes away only when asked twice within a few seconds.
TEST_F(EditorScreenTest, DiscardingUnsavedWorkAsksForARepeat) {
    const struct {
        const char* label;
        std::function<void(EditorScreen&, unsigned int)> request;
        std::function<bool(const EditorScreen&)> done;
        const char* prompt;
    } requests[] = {
        {"close", [](EditorScreen& s, unsigned int t) { s.request_close(t); },
         [](const EditorScreen& s) { return !s.running; }, "CLOSE AGAIN TO DISCARD"},
        {"clear", [](EditorScreen& s, unsigned int t) { s.mouse_down(cx(CLEAR_BUTTON.rect), cy(CLEAR_BUTTON.rect), t); },
         [](const EditorScreen& s) { return s.model.cubes.empty(); }, "CLEAR AGAIN TO DISCARD"},
        {"reload", [](EditorScreen& s, unsigned int t) { s.mouse_down(cx(RELOAD_BUTTON.rect), cy(RELOAD_BUTTON.rect), t); },
         [](const EditorScreen& s) { return s.model.cubes.size() == 1 && s.model.cubes[0].x == 12; }, "RELOAD AGAIN TO DISCARD"},
    };
    std::ofstream(dir + "/map.txt") << "cube=12,0,12\n";
    for (const auto& r : requests) {
        SCOPED_TRACE(r.label);
        EditorScreen s;
        s.start(dir + "/map.txt", 0);
        EXPECT_EQ(s.window_title(), "Brelion Custom Map Editor");
        s.mouse_down(480, 250, 100); // a cube at the centre: unsaved
        ASSERT_TRUE(s.unsaved());
        EXPECT_EQ(s.window_title(), "*Brelion Custom Map Editor");

        r.request(s, 1000);
        EXPECT_FALSE(r.done(s));
        EXPECT_EQ(s.status_text, r.prompt);
        EXPECT_EQ(discard_prompt(s.pending_discard), std::string(r.prompt));
        EXPECT_TRUE(s.status_shown(1000 + kDiscardMillis - 1));
        EXPECT_TRUE(s.discard_asked(1000 + kDiscardMillis - 1));
        EXPECT_FALSE(s.discard_asked(1000 + kDiscardMillis));
        // Too late: the repeat asks again.
        r.request(s, 1000 + kDiscardMillis);
        EXPECT_FALSE(r.done(s));
        // Any other input in between withdraws the request and its message.
        s.key_down(EDITOR_KEY_PAGE_UP, 6000);
        EXPECT_FALSE(s.status_shown(6000));
        EXPECT_FALSE(s.discard_asked(6000));
        r.request(s, 6100);
        EXPECT_FALSE(r.done(s));
        s.mouse_down(680, 600, 6200); // nothing there
        r.request(s, 6300);
        EXPECT_FALSE(r.done(s));
        // The repeat in time goes ahead.
        r.request(s, 6300 + kDiscardMillis - 1);
        EXPECT_TRUE(r.done(s));
    }
    // Nothing unsaved: every request goes ahead at once.
    for (const auto& r : requests) {
        SCOPED_TRACE(r.label);
        EditorScreen s;
        s.start(dir + "/map.txt", 0);
        r.request(s, 1000);
        EXPECT_TRUE(r.done(s));
    }
}

TEST_F(EditorScreenTest, UndoAndRedoKeysFollowTheEdits) {
    screen.mouse_down(480, 250, 100);
    screen.key_down(EDITOR_KEY_PAGE_UP, 200);
    screen.mouse_down(300, 70, 300);
    ASSERT_EQ(screen.model.cubes.size(), 2u);
    screen.key_down(EDITOR_KEY_UNDO, 400);
    EXPECT_EQ(screen.model.cubes.size(), 1u);
    EXPECT_EQ(screen.model.layer, 2);
    screen.key_down(EDITOR_KEY_UNDO, 500);
    EXPECT_TRUE(screen.model.cubes.empty());
    EXPECT_EQ(screen.model.layer, 0); // the layer of the undone cube comes into view
    EXPECT_FALSE(screen.unsaved());
    screen.key_down(EDITOR_KEY_UNDO, 600);
    EXPECT_EQ(screen.status_text, "Nothing to undo");
    screen.key_down(EDITOR_KEY_REDO, 700);
    screen.key_down(EDITOR_KEY_REDO, 800);
    EXPECT_EQ(screen.model.cubes.size(), 2u);
    screen.key_down(EDITOR_KEY_REDO, 900);
    EXPECT_EQ(screen.status_text, "Nothing to redo");

    // A confirmed clear is undone too; while the name has focus the keys are the name's.
    click(CLEAR_BUTTON.rect, 1000);
    click(CLEAR_BUTTON.rect, 1100);
    ASSERT_TRUE(screen.model.cubes.empty());
    click(NAME_FIELD);
    screen.key_down(EDITOR_KEY_UNDO, 1200);
    EXPECT_TRUE(screen.model.cubes.empty());
    screen.key_down(EDITOR_KEY_RETURN, 1300);
    screen.key_down(EDITOR_KEY_UNDO, 1400);
    EXPECT_EQ(screen.model.cubes.size(), 2u);
}

// The picture changes by itself only when the status line ends or the caret blinks.
TEST_F(EditorScreenTest, NextChangeOfTheIdlePicture) {
    EXPECT_EQ(screen.ms_until_change(1000), 2500);
    EXPECT_EQ(screen.ms_until_change(3499), 1);
    EXPECT_EQ(screen.ms_until_change(3500), -1);
    click(NAME_FIELD, 10020);
    EXPECT_EQ(screen.ms_until_change(10020), -1); // the selected name has no caret
    screen.key_down(EDITOR_KEY_RIGHT, 10020);
    EXPECT_EQ(screen.ms_until_change(10020), 480);
    screen.set_status("Cleared", 10020);
    EXPECT_EQ(screen.ms_until_change(10400), 100);
    screen.key_down(EDITOR_KEY_RETURN, 10400);
    EXPECT_EQ(screen.ms_until_change(10400), 2120);

    // The wait is measured from the frame on screen: one drawn just before the status ended
    // still shows it, so it is redrawn at once rather than left up until the next input.
    screen.set_status("Saved map.txt", 20000); // shown until 22500
    EXPECT_EQ(screen.wait_after_frame(22495, 22495), 5);
    EXPECT_EQ(screen.wait_after_frame(22495, 22497), 3);
    EXPECT_EQ(screen.wait_after_frame(22495, 22510), 0);
    EXPECT_EQ(screen.wait_after_frame(22500, 22510), -1); // drawn without it
    EXPECT_EQ(screen.wait_after_frame(10000, 22510), 0);
}

// The name field, the status line and the help text keep clear of each other at any size,
// and every text is drawn with a glyph of its own.
TEST(EditorLayout, TextsStayInsideTheirPlaces) {
    for (size_t length = 0; length <= 31; length++) {
        float scale = name_text_scale(length);
        // the text with its caret, each character six cells wide, inside the border
        float right = kNameTextX + 6.0f * scale * static_cast<float>(length + 1);
        EXPECT_LE(right, NAME_FIELD.x + NAME_FIELD.w - 1.0f) << length;
        EXPECT_GE(scale, 1.0f) << length;
        EXPECT_GE(name_text_y(scale) - 0.5f * scale, NAME_FIELD.y + 1.0f) << length;
        EXPECT_LE(name_text_y(scale) + 5.5f * scale, NAME_FIELD.y + NAME_FIELD.h - 1.0f) << length;
    }
    EXPECT_FLOAT_EQ(name_text_scale(5), 1.2f);
    EXPECT_FLOAT_EQ(name_text_y(1.2f), 58.0f);

    EXPECT_FLOAT_EQ(status_line_y(800), 760.0f);
    int hidden_at_800 = 0;
    for (int h = 200; h <= 1000; h += 1) {
        for (bool detail : {false, true}) {
            float status_top = status_line_y(h) - 0.5f * kStatusScale;
            float status_bottom = detail ? status_detail_y(h) + 5.5f * kDetailScale : status_line_y(h) + 5.5f * kStatusScale;
            EXPECT_LE(status_bottom, static_cast<float>(h)) << h;
            for (const HelpLine& line : HELP_LINES) {
                if (!help_line_clear_of_status(line.y, h, detail)) {
                    hidden_at_800 += h == 800;
                    continue;
                }
                bool apart = line.y + 5.5f < status_top || line.y - 0.5f > status_bottom;
                EXPECT_TRUE(apart) << "height " << h << " help line at " << line.y;
            }
        }
    }
    EXPECT_EQ(hidden_at_800, 0); // the full-size window shows both

    EXPECT_EQ(fit_from_left("/home/user/games", 1.0f, 600.0f), "/home/user/games");
    EXPECT_EQ(fit_from_left("/home/user/games", 1.0f, 60.0f), "...r/games"); // ten characters of room
    EXPECT_EQ(fit_from_left("/home/user/games", 1.0f, 12.0f), "..");

    std::vector<std::string> texts = {EDITOR_TITLE, DISCARD_HEADING, discard_prompt(DISCARD_CLOSE),
                                      discard_prompt(DISCARD_CLEAR), discard_prompt(DISCARD_RELOAD), SAVED_DISCONNECTED, "CURRENT LAYER (TOP-DOWN)",
                                      "X -->", "LAYER Y = -12", "CUBES: 20 OF 20", "SHAPE: DISCONNECTED",
                                      SAVE_BUTTON.label, RELOAD_BUTTON.label, CLEAR_BUTTON.label,
                                      LAYER_UP_BUTTON.label, LAYER_DOWN_BUTTON.label, "Name_(it)! it's #1/2? +"};
    for (const HelpLine& line : HELP_LINES) texts.push_back(line.text);
    const int chevron_left = glyph_index('<');
    const int chevron_right = glyph_index('>');
    for (const std::string& text : texts) {
        for (char c : text) {
            if (c == ' ') continue;
            EXPECT_GE(glyph_index(c), 0) << text << ": " << c;
            if (c != '<' && c != '>') {
                EXPECT_NE(glyph_index(c), chevron_left) << text << ": " << c;
                EXPECT_NE(glyph_index(c), chevron_right) << text << ": " << c;
            }
        }
    }
}

// Rows of a text at y and a scale reach from half a cell above y to five and a half below.
float text_top(float y, float scale) { return y - 0.5f * scale; }
float text_bottom(float y, float scale) { return y + 5.5f * scale; }

// The smallest window keeps the grid, its labels and every button whole, with the status line
// and the discard band below them; the band's question and the name's highlight stay inside
// their places.
TEST(EditorLayout, SmallestWindowKeepsEverythingWhole) {
    const float w = static_cast<float>(kMinWindowWidth);
    const float h = static_cast<float>(kMinWindowHeight);
    std::vector<Rect> whole = {NAME_FIELD, GRID_RECT};
    for (const Button* b : {&SAVE_BUTTON, &RELOAD_BUTTON, &CLEAR_BUTTON, &LAYER_UP_BUTTON, &LAYER_DOWN_BUTTON}) {
        whole.push_back(b->rect);
    }
    for (const Rect& r : whole) {
        EXPECT_LE(r.x + r.w, w) << r.x << "," << r.y;
        EXPECT_LE(r.y + r.h, h) << r.x << "," << r.y;
    }
    const float axis_label_bottom = text_bottom(440.0f, 1.0f); // "X -->" under the grid
    const float longest_prompt = static_cast<float>(std::string(discard_prompt(DISCARD_RELOAD)).size()) * 6.0f * kBandPromptScale;
    for (int height = kMinWindowHeight; height <= 1200; height += 20) {
        SCOPED_TRACE(height);
        EXPECT_GT(text_top(status_line_y(height), kStatusScale), axis_label_bottom);
        Rect band = discard_band_rect(kMinWindowWidth, height);
        EXPECT_GT(band.y, axis_label_bottom);
        EXPECT_FLOAT_EQ(band.y + band.h, static_cast<float>(height)); // down to the bottom edge
        EXPECT_FLOAT_EQ(band.w, w);
        // it covers the status lines it stands in for
        EXPECT_LE(band.y, text_top(status_line_y(height), kStatusScale));
        EXPECT_GE(band.y + band.h, text_bottom(status_detail_y(height), kDetailScale));
        // heading above the question, both inside the band and apart
        EXPECT_GE(text_top(band_heading_y(height), kBandHeadingScale), band.y + 2.0f);
        EXPECT_LT(text_bottom(band_heading_y(height), kBandHeadingScale), text_top(band_prompt_y(height), kBandPromptScale));
        EXPECT_LE(text_bottom(band_prompt_y(height), kBandPromptScale), band.y + band.h - 2.0f);
        for (const HelpLine& line : HELP_LINES) {
            if (!help_line_clear_of_band(line.y, height)) continue;
            EXPECT_TRUE(text_bottom(line.y, 1.0f) < band.y || text_top(line.y, 1.0f) > band.y + band.h) << line.y;
        }
    }
    EXPECT_LE(20.0f + longest_prompt, w - 20.0f);
    for (const HelpLine& line : HELP_LINES) {
        EXPECT_TRUE(help_line_clear_of_band(line.y, 800)) << line.y; // the full window shows all of them
        EXPECT_LE(text_bottom(line.y, 1.0f), h) << line.y;
    }

    for (size_t length = 1; length <= 31; length++) {
        SCOPED_TRACE(length);
        Rect sel = name_selection_rect(length);
        float scale = name_text_scale(length);
        EXPECT_GE(sel.x, NAME_FIELD.x + 1.0f);
        EXPECT_GE(sel.y, NAME_FIELD.y + 1.0f);
        EXPECT_LE(sel.x + sel.w, NAME_FIELD.x + NAME_FIELD.w - 1.0f);
        EXPECT_LE(sel.y + sel.h, NAME_FIELD.y + NAME_FIELD.h - 1.0f);
        // the whole text lies on it
        EXPECT_LT(sel.x, kNameTextX - 0.5f * scale);
        EXPECT_GT(sel.x + sel.w, kNameTextX + (6.0f * static_cast<float>(length) - 0.5f) * scale);
        EXPECT_LT(sel.y, text_top(name_text_y(scale), scale));
        EXPECT_GT(sel.y + sel.h, text_bottom(name_text_y(scale), scale));
    }
}

TEST_F(EditorScreenTest, WheelZoomsOnlyOverTheViewWithinLimits) {
    screen.mouse_wheel(400, 3);
    EXPECT_FLOAT_EQ(screen.distance, 34.0f);
    screen.mouse_wheel(700, 3);
    EXPECT_FLOAT_EQ(screen.distance, 34.0f);
    screen.mouse_wheel(701, 3);
    EXPECT_FLOAT_EQ(screen.distance, 28.0f);
    screen.mouse_wheel(900, 100);
    EXPECT_FLOAT_EQ(screen.distance, 8.0f);
    screen.mouse_wheel(900, -100);
    EXPECT_FLOAT_EQ(screen.distance, 120.0f);
}

TEST_F(EditorScreenTest, DragOrbitsTheView) {
    screen.mouse_motion(900, 300); // no drag yet
    EXPECT_FLOAT_EQ(screen.yaw, -35.0f);

    screen.mouse_down(900, 300, 0);
    ASSERT_TRUE(screen.dragging);
    screen.mouse_motion(910, 290);
    EXPECT_FLOAT_EQ(screen.yaw, -31.0f);
    EXPECT_FLOAT_EQ(screen.pitch, 29.0f);
    screen.mouse_motion(910, 0);
    EXPECT_FLOAT_EQ(screen.pitch, 85.0f);
    screen.mouse_motion(910, 1000);
    EXPECT_FLOAT_EQ(screen.pitch, -85.0f);
    screen.mouse_up();
    EXPECT_FALSE(screen.dragging);

    // The left pane's empty space starts no drag.
    screen.mouse_down(680, 600, 0);
    EXPECT_FALSE(screen.dragging);
}

// Any mix of clicks, keys, typing, wheel and drags keeps the screen within its limits.
TEST_F(EditorScreenTest, RandomInputKeepsEveryLimit) {
    const unsigned seed = 424242;
    srand(seed);
    const char* texts[] = {"a", "Zz9", "\xC3\xA9", "[]", "                                        ", ""};
    for (int step = 0; step < 5000; step++) {
        int mx = rand() % 1400 - 50;
        int my = rand() % 900 - 50;
        switch (rand() % 7) {
        case 0: screen.mouse_down(mx, my, static_cast<unsigned>(step)); break;
        case 1: screen.mouse_up(); break;
        case 2: screen.mouse_motion(mx, my); break;
        case 3: screen.mouse_wheel(mx, rand() % 21 - 10); break;
        case 4: screen.key_down(rand() % EDITOR_KEY_COUNT, static_cast<unsigned>(step)); break;
        case 5: screen.text_input(texts[rand() % 6]); break;
        default: screen.mouse_down(cx(NAME_FIELD), cy(NAME_FIELD), 0); break;
        }
        ASSERT_LE(screen.model.name.size(), 31u) << "seed " << seed << " step " << step;
        ASSERT_LE(screen.model.cubes.size(), static_cast<size_t>(kMaxCubes)) << "seed " << seed << " step " << step;
        ASSERT_GE(screen.model.layer, -12) << "seed " << seed << " step " << step;
        ASSERT_LE(screen.model.layer, 12) << "seed " << seed << " step " << step;
        ASSERT_EQ(screen.model.layer % 2, 0) << "seed " << seed << " step " << step;
        ASSERT_GE(screen.distance, 8.0f) << "seed " << seed << " step " << step;
        ASSERT_LE(screen.distance, 120.0f) << "seed " << seed << " step " << step;
        ASSERT_GE(screen.pitch, -85.0f) << "seed " << seed << " step " << step;
        ASSERT_LE(screen.pitch, 85.0f) << "seed " << seed << " step " << step;
        for (const Cube& c : screen.model.cubes) {
            ASSERT_TRUE(c.x >= -12 && c.x <= 12 && c.z >= -12 && c.z <= 12 && c.x % 2 == 0 && c.z % 2 == 0)
                << "seed " << seed << " step " << step;
        }
    }
}

TEST_F(EditorScreenTest, NarrowWindowHasNoViewButThePanelWorks) {
    screen.resize(700, 600);
    EXPECT_LE(screen.view_width(), 1);
    screen.mouse_down(480, 250, 0);
    EXPECT_EQ(screen.model.cubes.size(), 1u);
    click(LAYER_UP_BUTTON.rect);
    EXPECT_EQ(screen.model.layer, 2);
    screen.resize(0, 0); // a degenerate size is not taken
    EXPECT_EQ(screen.window_w, 700);
    screen.quit();
    EXPECT_FALSE(screen.running);
}

} // namespace
