// Tests of the map editor screen's rules: clicks, keys, typing, zoom and orbit, file buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "editor.h"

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
    screen.model.name.clear();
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
    click(NAME_FIELD);
    screen.model.name = "Ab";
    screen.text_input("cd\tef\xC3\xA9" "gh"); // a tab and an accented letter are dropped
    EXPECT_EQ(screen.model.name, "Abcdefgh");
    screen.text_input(std::string(40, 'x').c_str()); // one event carrying many characters
    EXPECT_EQ(screen.model.name.size(), 31u);
    screen.text_input(nullptr);
    EXPECT_EQ(screen.model.name.size(), 31u);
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

    // A shape in two parts is saved all the same.
    screen.model.toggle_cube(0, 0, 0);
    screen.model.toggle_cube(8, 0, 0);
    ASSERT_FALSE(screen.model.is_fully_connected());
    click(SAVE_BUTTON.rect, 3000);
    EXPECT_EQ(screen.status_text, "Saved map.txt");
    EXPECT_EQ(screen.status_until, 5500u);

    click(CLEAR_BUTTON.rect, 4000);
    EXPECT_EQ(screen.status_text, "Cleared");
    EXPECT_TRUE(screen.model.cubes.empty());

    click(RELOAD_BUTTON.rect, 5000);
    EXPECT_EQ(screen.status_text, "Loaded map.txt");
    EXPECT_EQ(screen.model.cubes.size(), 2u);

    std::ofstream(dir + "/map.txt") << "name=No cubes here\n";
    click(RELOAD_BUTTON.rect, 6000);
    EXPECT_EQ(screen.status_text, "No valid map.txt found");
    EXPECT_EQ(screen.model.cubes.size(), 2u);

    screen.map_path = dir + "/missing/map.txt";
    click(SAVE_BUTTON.rect, 7000);
    EXPECT_EQ(screen.status_text, "Save failed (check permissions)");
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
        case 4: screen.key_down(rand() % 8); break;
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
