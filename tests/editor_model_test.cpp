// Tests of the map editor's model and of map.txt as the editor writes and reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "editor.h"
#include "persist_temp_dir.h"

namespace {

// Reads the whole file in binary mode, so the tests compare the saved bytes exactly, including any
// "\r\n" line ends.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Opens in binary mode and truncates any earlier content, so a "\r\n" written by a test reaches
// the reader unchanged.
void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Everything in a folder, sorted: a save leaves nothing beside its file.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    // directory_iterator gives no fixed order, so the names are sorted before they are compared
    // with an expected list.
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Renders cubes in vector order as "x,y,z;", so a comparison checks order as well as membership;
// e.g. cubes (2,0,0) then (4,0,0) give "2,0,0;4,0,0;", and no cubes give "".
std::string cube_list(const MapEditor& m) {
    std::string s;
    for (const Cube& c : m.cubes) s += std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z) + ";";
    return s;
}

// A fresh directory per test, so files never leak between cases.
class EditorFileTest : public ::testing::Test {
protected:
    std::string dir;
    std::string path;
    void SetUp() override {
        // mkdtemp rewrites the six X's in place, so the template must be a writable array rather
        // than a string literal.
        char tmpl[] = "/tmp/editor_model_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/map.txt";
    }
    void TearDown() override {
        // The directory name comes from mkdtemp and is quoted for the shell; a non-zero exit from
        // rm fails the test.
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST(MapEditorModel, StartsEmptyWithDefaultNameOnLayerZero) {
    MapEditor m;
    EXPECT_EQ(m.name, "Custom Stage");
    EXPECT_TRUE(m.cubes.empty());
    EXPECT_EQ(m.layer, 0);
}

// toggle_cube returns true both when it adds and when it removes; removing (0,0,0) and adding it
// again puts it after the others.
TEST(MapEditorModel, ToggleOffAndOnMovesCubeToTheEnd) {
    MapEditor m;
    EXPECT_TRUE(m.toggle_cube(0, 0, 0));
    EXPECT_TRUE(m.toggle_cube(2, 0, 0));
    EXPECT_TRUE(m.toggle_cube(4, 0, 0));
    EXPECT_TRUE(m.has_cube(2, 0, 0));
    EXPECT_FALSE(m.has_cube(2, 2, 0));

    EXPECT_TRUE(m.toggle_cube(0, 0, 0));
    EXPECT_FALSE(m.has_cube(0, 0, 0));
    EXPECT_EQ(cube_list(m), "2,0,0;4,0,0;");
    EXPECT_TRUE(m.toggle_cube(0, 0, 0));
    EXPECT_EQ(cube_list(m), "2,0,0;4,0,0;0,0,0;");
}

// With k from 0 to kMaxCubes-1, x runs -20, -18, … in steps of 2, so every cube is distinct. The
// refused toggle must return false and leave the list untouched, while removing one cube frees a
// slot for the next one, which goes to the back.
TEST(MapEditorModel, TwentyCubeLimitRefusesNewButAllowsRemoval) {
    MapEditor m;
    for (int k = 0; k < kMaxCubes; k++) ASSERT_TRUE(m.toggle_cube(2 * k - 20, 0, 0));
    std::string before = cube_list(m);
    EXPECT_FALSE(m.toggle_cube(0, 2, 0));
    EXPECT_EQ(cube_list(m), before);

    EXPECT_TRUE(m.toggle_cube(-20, 0, 0));
    EXPECT_EQ(m.cubes.size(), 19u);
    EXPECT_TRUE(m.toggle_cube(0, 2, 0));
    EXPECT_EQ(m.cubes.back().y, 2);
}

// clear empties only the cubes; the name and layer set beforehand survive.
TEST(MapEditorModel, ClearKeepsNameAndLayer) {
    MapEditor m;
    m.name = "My Tower";
    m.layer = -6;
    m.toggle_cube(0, -6, 0);
    m.toggle_cube(2, -6, 0);
    m.clear();
    EXPECT_TRUE(m.cubes.empty());
    EXPECT_EQ(m.name, "My Tower");
    EXPECT_EQ(m.layer, -6);
}

// Cubes touch only as face neighbours: equal on two axes and exactly 2 apart on the third. Edge or
// corner contact, a gap, or an odd distance all count as apart. Two copies of one cube alone count
// as not connected, but a neighbour joins them. The int-limit cases use coordinates whose
// difference does not fit in an int.
TEST(MapEditorModel, Connectivity) {
    struct Case {
        const char* what;
        std::vector<Cube> cubes;
        bool connected;
    };
    const Case cases[] = {
        {"empty", {}, true},
        {"single", {{4, 4, 4}}, true},
        {"face neighbours on x", {{0, 0, 0}, {2, 0, 0}}, true},
        {"face neighbours on y", {{0, 0, 0}, {0, -2, 0}}, true},
        {"face neighbours on z", {{0, 0, 0}, {0, 0, 2}}, true},
        {"edge contact only", {{0, 0, 0}, {2, 2, 0}}, false},
        {"corner contact only", {{0, 0, 0}, {2, 2, 2}}, false},
        {"gap of one cube", {{0, 0, 0}, {4, 0, 0}}, false},
        {"two pairs apart", {{0, 0, 0}, {2, 0, 0}, {8, 0, 0}, {10, 0, 0}}, false},
        {"joined through a later cube", {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}}, true},
        {"L across layers", {{0, 0, 0}, {0, 2, 0}, {0, 4, 0}, {2, 4, 0}, {2, 4, 2}}, true},
        {"the same cube twice", {{0, 0, 0}, {0, 0, 0}}, false},
        {"a duplicate joined by a neighbour", {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}}, true},
        {"odd distance", {{0, 0, 0}, {1, 0, 0}}, false},
        {"extremes of int", {{INT_MAX, 0, 0}, {INT_MIN, 0, 0}}, false},
        {"neighbours at the int limit", {{INT_MIN, 0, 0}, {INT_MIN + 2, 0, 0}}, true},
    };
    // Cubes are assigned directly rather than toggled, so duplicates and off-grid values reach
    // is_fully_connected unchanged.
    for (const Case& c : cases) {
        MapEditor m;
        m.cubes = c.cubes;
        EXPECT_EQ(m.is_fully_connected(), c.connected) << c.what;
    }
}

TEST(EditHistory, UndoAndRedoStepThroughTogglesClearsAndReloads) {
    MapEditor m;
    EditHistory h;
    // Each edit snapshots the model, applies the change, and hands both states to record; a change
    // that leaves the model equal adds no step.
    auto edit = [&](auto change) {
        MapEditor before = m;
        change();
        h.record(before, m);
    };
    edit([&] { m.toggle_cube(0, 0, 0); });
    m.layer = 4;
    edit([&] { m.toggle_cube(2, 4, 0); });
    edit([&] { m.toggle_cube(0, 0, 0); }); // off again: the order changes
    edit([&] { m.clear(); });
    edit([&] { // a reload brings a name and moves the layer
        m.cubes = {Cube{8, -2, 8}};
        m.name = "Loaded";
        m.layer = -2;
    });
    // Five steps were recorded. The layer change to 4 between the first two edits is not a step of
    // its own but is part of the second edit's before state.
    EXPECT_EQ(h.undo_count(), 5);

    // Each row is the expected state after one undo or redo. Undoing the second toggle gives
    // "0,0,0;" at layer 4 (that edit's before state), and only undoing the first toggle brings
    // back layer 0. Undoing the later toggle of (0,0,0) restores its original place ahead of
    // (2,4,0).
    const struct {
        bool undo;
        const char* cubes;
        const char* name;
        int layer;
    } walk[] = {
        {true, "", "Custom Stage", 4},    // before the reload
        {true, "2,4,0;", "Custom Stage", 4}, // before the clear
        {true, "0,0,0;2,4,0;", "Custom Stage", 4},
        {true, "0,0,0;", "Custom Stage", 4},
        {true, "", "Custom Stage", 0},
        {false, "0,0,0;", "Custom Stage", 0},
        {false, "0,0,0;2,4,0;", "Custom Stage", 4},
    };
    for (const auto& w : walk) {
        EXPECT_TRUE(w.undo ? h.undo(m) : h.redo(m));
        EXPECT_EQ(cube_list(m), w.cubes);
        EXPECT_EQ(m.name, w.name);
        EXPECT_EQ(m.layer, w.layer);
    }
    // Typing a name is not undone with the cubes.
    m.name = "Typed";
    // After the walk, 2 of 5 steps are applied; this undo reaches 1, and since that step did not
    // touch the name, the typed name stays. The four redos reach step 5, whose reload sets
    // "Loaded".
    h.undo(m);
    EXPECT_EQ(m.name, "Typed");
    for (int k = 0; k < 4; k++) h.redo(m);
    EXPECT_EQ(m.name, "Loaded");
    EXPECT_EQ(cube_list(m), "8,-2,8;");
    EXPECT_FALSE(h.redo(m));
    EXPECT_EQ(h.undo_count(), 5);

    // A new edit after undoing forgets what was undone.
    h.undo(m);
    edit([&] { m.toggle_cube(12, 12, 12); });
    EXPECT_EQ(h.redo_count(), 0);
    EXPECT_FALSE(h.redo(m));
    // An edit that changes nothing is not a step.
    edit([&] {});
    EXPECT_EQ(h.undo_count(), 5);
}

TEST(EditHistory, KeepsTheNewestStepsUpToItsDepth) {
    MapEditor m;
    EditHistory h;
    // Undo on an empty history returns false and changes nothing.
    EXPECT_FALSE(h.undo(m));
    // Each toggle of the same cube flips it, so the state alternates between empty and one cube.
    const int edits = kUndoDepth + 30;
    for (int k = 0; k < edits; k++) {
        MapEditor before = m;
        m.toggle_cube(0, 0, 0);
        h.record(before, m);
    }
    ASSERT_GE(kUndoDepth, 100);
    EXPECT_EQ(h.undo_count(), kUndoDepth);
    int undone = 0;
    while (h.undo(m)) undone++;
    EXPECT_EQ(undone, kUndoDepth);
    // The oldest steps are gone: the state is the one after the first 30 toggles (an even count).
    EXPECT_TRUE(m.cubes.empty());
    EXPECT_EQ(h.redo_count(), kUndoDepth);
}

TEST(Rstrip, RemovesOnlyTrailingBlanksAndLineEnds) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"name=x\n", "name=x"}, {"name=x\r\n", "name=x"}, {"a b \t \r\n", "a b"},
        {"  lead", "  lead"},   {" \t\r\n", ""},          {"", ""},
    };
    for (const auto& c : cases) {
        // rstrip works in place, so each input is copied into a writable buffer first.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        rstrip(buf);
        EXPECT_STREQ(buf, c.out) << "input: \"" << c.in << "\"";
    }
    // A null pointer must be accepted without crashing.
    rstrip(nullptr);
}

// Each line reads three integers separated by commas, with blanks allowed before a number but not
// before a comma. Anything after the third number is ignored. A value outside int, e.g. 2147483648
// (INT_MAX + 1), fails the whole line.
TEST(ParseCube, ReadsLikeThreeCommaSeparatedIntegers) {
    const struct {
        const char* text;
        bool ok;
        int x, y, z;
    } cases[] = {
        {"2,4,6", true, 2, 4, 6},
        {"-12,0,+12", true, -12, 0, 12},
        {" 2, 4,\t6", true, 2, 4, 6},
        {"1,2,3,4", true, 1, 2, 3},
        {"1,2,3 trailing words", true, 1, 2, 3},
        {"2,4", false, 0, 0, 0},
        {"2 ,4,6", false, 0, 0, 0},
        {"a,b,c", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"2,,6", false, 0, 0, 0},
        {"-,1,2", false, 0, 0, 0},
        {"2147483647,-2147483648,0", true, INT_MAX, INT_MIN, 0},
        {"2147483648,0,0", false, 0, 0, 0},
        {"0,0,-99999999999999999999999", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The cube starts as 7,7,7 and is checked only on success, so nothing is required of it
        // after a failure.
        Cube cube{7, 7, 7};
        EXPECT_EQ(parse_cube(c.text, &cube), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(cube.x, c.x) << c.text;
            EXPECT_EQ(cube.y, c.y) << c.text;
            EXPECT_EQ(cube.z, c.z) << c.text;
        }
    }
    Cube cube;
    EXPECT_FALSE(parse_cube(nullptr, &cube));
}

TEST_F(EditorFileTest, SaveWritesExactLinesAndLoadRestoresThem) {
    MapEditor m;
    m.name = "Twin Towers";
    m.toggle_cube(0, 2, 0);
    m.toggle_cube(2, 2, 0);
    m.toggle_cube(-12, -12, 12);
    // The expected file is two comment lines, the name, then one cube line per cube in model
    // order; afterwards the folder must hold only map.txt.
    ASSERT_TRUE(m.save(path));
    EXPECT_EQ(read_file(path),
              "# Brelion custom stage -- made with Brelion-CustomMaps editor.\n"
              "# Format: name=<text>, then one cube=x,y,z per cube (grid step 2).\n"
              "name=Twin Towers\n"
              "cube=0,2,0\n"
              "cube=2,2,0\n"
              "cube=-12,-12,12\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"map.txt"});

    MapEditor back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.name, "Twin Towers");
    EXPECT_EQ(cube_list(back), cube_list(m));
    // load takes its layer from the first cube read: (0,2,0) gives 2.
    EXPECT_EQ(back.layer, 2); // the first cube's layer
}

// load keeps a 40-character name whole; only save cuts it to its first 31 characters, and reading
// the saved file back gives those 31.
TEST_F(EditorFileTest, LongNameKeptWholeUntilSavedThenCutTo31) {
    std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    ASSERT_EQ(name40.size(), 40u);
    write_file(path, "name=" + name40 + "\ncube=0,0,0\n");
    MapEditor m;
    ASSERT_TRUE(m.load(path));
    EXPECT_EQ(m.name, name40);

    ASSERT_TRUE(m.save(path));
    EXPECT_NE(read_file(path).find("\nname=" + name40.substr(0, 31) + "\n"), std::string::npos);
    MapEditor back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.name, name40.substr(0, 31));
}

// Blanks at the end of a name are not written; the rest of it is, leading blanks included.
TEST_F(EditorFileTest, NameIsWrittenWithoutTrailingBlanks) {
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    const struct {
        std::string name;
        std::string written;
    } cases[] = {
        {"My Cross  ", "My Cross"},
        {"My Cross", "My Cross"},
        {"Tab\t \t", "Tab"},
        {"  Leading", "  Leading"},
        {"In  between ", "In  between"},
        {"   ", ""},
        {"", ""},
        {thirty + " tail", thirty},          // cut to 31 first, the space then at the end
        {thirty + "X   ", thirty + "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        EXPECT_EQ(name_for_file(c.name), c.written);
        MapEditor m;
        m.name = c.name;
        m.toggle_cube(0, 0, 0);
        ASSERT_TRUE(m.save(path));
        // Searching for "\nname=…\ncube=" pins the whole name line, so a stray trailing blank
        // would not match.
        EXPECT_NE(read_file(path).find("\nname=" + c.written + "\ncube="), std::string::npos) << read_file(path);
        EXPECT_EQ(m.name, c.name); // the field keeps what was typed
    }
}

// The only cube line has two numbers, so no cube is read and load fails, leaving name, layer and
// cubes as they were. A missing file fails the same way.
TEST_F(EditorFileTest, FileWithoutCubesFailsAndLeavesModelUnchanged) {
    MapEditor m;
    m.name = "Kept";
    m.layer = 4;
    m.toggle_cube(0, 4, 0);
    write_file(path, "# only a name\nname=Replaced\ncube=1,2\n");
    EXPECT_FALSE(m.load(path));
    EXPECT_EQ(m.name, "Kept");
    EXPECT_EQ(m.layer, 4);
    EXPECT_EQ(cube_list(m), "0,4,0;");

    EXPECT_FALSE(m.load(dir + "/missing.txt"));
    EXPECT_EQ(cube_list(m), "0,4,0;");
}

// Kept are " 6, 8, 10" and "2,2,4,4" (read as 2,2,4). The layer becomes 8, the y of the first kept
// cube. The empty "name=" line leaves the earlier name in place.
TEST_F(EditorFileTest, ReaderSkipsWhatIsNotANameOrCube) {
    write_file(path,
               "  # blanks before the hash: not a comment, ignored anyway\r\n"
               "\r\n"
               "cube=2,4\r\n"           // too few numbers
               "cube= 6, 8, 10\r\n"     // blanks before numbers are fine
               "cube=2,2,4,4\r\n"       // extra number ignored
               "Cube=9,9,9\r\n"         // case matters
               "name=\r\n"              // empty name keeps the old one
               "cube=99999999999,0,0\r\n" // does not fit
               "garbage line\r\n");
    MapEditor m;
    m.name = "Previous";
    ASSERT_TRUE(m.load(path));
    EXPECT_EQ(cube_list(m), "6,8,10;2,2,4;");
    EXPECT_EQ(m.name, "Previous");
    EXPECT_EQ(m.layer, 8);
}

TEST_F(EditorFileTest, ReaderTakesTwentyCubesAndTheLastName) {
    std::string text = "name=First\n";
    // Lines k = 0 to 12 give x from -12 to 12 with y 0, and k = 13 to 20 restart x at -12 with y
    // 2. The twentieth line (k = 19) is (0,2,0), and the twenty-first (2,2,0) is the one left out.
    for (int k = 0; k < 21; k++) text += "cube=" + std::to_string(2 * (k % 13) - 12) + "," + std::to_string(2 * (k / 13)) + ",0\n";
    text += "name=Second\n";
    write_file(path, text);
    MapEditor m;
    int left_out = -1;
    ASSERT_TRUE(m.load(path, &left_out));
    ASSERT_EQ(m.cubes.size(), 20u);
    EXPECT_EQ(m.cubes.back().x, 0); // the twentieth line; the twenty-first is left out
    EXPECT_EQ(m.cubes.back().y, 2);
    EXPECT_EQ(m.name, "Second");
    EXPECT_EQ(left_out, 1);
}

// What the grid cannot show and toggle stays out of the model, and is counted.
TEST_F(EditorFileTest, ReaderLeavesOutCubesOffTheGridAndRepeats) {
    const struct {
        const char* label;
        const char* cubes;
        const char* kept;
        int left_out;
    } cases[] = {
        {"all on the grid", "cube=0,0,0\ncube=-12,12,12\n", "0,0,0;-12,12,12;", 0},
        {"odd coordinates", "cube=1,0,0\ncube=0,-3,0\ncube=0,0,5\ncube=2,0,0\n", "2,0,0;", 3},
        {"beyond 12", "cube=14,0,0\ncube=0,-14,0\ncube=0,0,100\ncube=12,-12,0\n", "12,-12,0;", 3},
        {"repeated", "cube=0,0,0\ncube=2,0,0\ncube=0,0,0\ncube=0,0,0\n", "0,0,0;2,0,0;", 2},
        {"a repeat of a cube that was left out counts again", "cube=3,0,0\ncube=3,0,0\ncube=0,0,0\n", "0,0,0;", 2},
        {"extremes of int", "cube=-2147483648,0,0\ncube=2147483646,0,0\ncube=4,4,4\n", "4,4,4;", 2},
    };
    for (const auto& c : cases) {
        write_file(path, std::string("name=Hand made\n") + c.cubes);
        MapEditor m;
        int left_out = -1;
        ASSERT_TRUE(m.load(path, &left_out)) << c.label;
        EXPECT_EQ(cube_list(m), c.kept) << c.label;
        EXPECT_EQ(left_out, c.left_out) << c.label;
        EXPECT_EQ(m.layer, m.cubes[0].y) << c.label;
        for (const Cube& k : m.cubes) EXPECT_TRUE(cube_on_grid(k)) << c.label;
    }

    // Nothing the grid can show: no map, and the model stays as it was.
    write_file(path, "cube=1,1,1\ncube=99,0,0\n");
    MapEditor m;
    m.toggle_cube(0, 0, 0);
    int left_out = -1;
    EXPECT_FALSE(m.load(path, &left_out));
    EXPECT_EQ(left_out, 2);
    EXPECT_EQ(cube_list(m), "0,0,0;");
}

// The name line is read in pieces of 255 characters: "name=" plus 250 N's fills the first piece.
// The remaining 50 N's form a piece that matches neither key.
TEST_F(EditorFileTest, OverlongLineIsReadInPieces) {
    // The name line's first 255 characters make the name; the rest of it is a piece that is
    // neither a name nor a cube, and the cube on the following line is still read.
    std::string longname(300, 'N');
    write_file(path, "name=" + longname + "\ncube=0,0,0\n");
    MapEditor m;
    ASSERT_TRUE(m.load(path));
    EXPECT_EQ(m.name, std::string(250, 'N'));
    EXPECT_EQ(cube_list(m), "0,0,0;");
}

TEST_F(EditorFileTest, SaveFailsWhereTheFileCannotBeWritten) {
    MapEditor m;
    m.toggle_cube(0, 0, 0);
    // The parent folders do not exist, so the file cannot be created.
    EXPECT_FALSE(m.save(dir + "/no/such/dir/map.txt"));

    // A directory in the file's place: nothing may be left behind, and the directory stays.
    std::string blocked = dir + "/blocked";
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    // With a directory in the file's place, save must fail and leave only that directory, still a
    // directory.
    EXPECT_FALSE(m.save(blocked));
    EXPECT_EQ(entries(dir), std::vector<std::string>{"blocked"});
    struct stat st;
    ASSERT_EQ(stat(blocked.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Saves as an ordinary user: root ignores file modes, so a test run as root drops its rights
// rather than skip the case.
static bool save_as_ordinary_user(const MapEditor& m, const std::string& path) {
    // The save result crosses run_as_ordinary_user as an int, 1 or 0, and is turned back into a
    // bool here.
    return run_as_ordinary_user([&] { return m.save(path) ? 1 : 0; }) != 0;
}

TEST_F(EditorFileTest, ReadOnlyFileIsNotReplaced) {
    write_file(path, "name=Locked\ncube=0,0,0\n");
    // With the folder writable, a new file could still be made beside the read-only one; the test
    // still requires the save to fail and the old bytes to remain.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // the folder itself stays open to the user, so only the file's mode protects it
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    MapEditor m;
    m.toggle_cube(2, 2, 2);
    EXPECT_FALSE(save_as_ordinary_user(m, path));
    EXPECT_EQ(read_file(path), "name=Locked\ncube=0,0,0\n");
}

TEST_F(EditorFileTest, FailedSaveKeepsThePreviousFile) {
    write_file(path, "name=Old\ncube=0,0,0\n");
    // The file may be written but the folder may not: no new file can be made beside it.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    MapEditor m;
    m.toggle_cube(2, 2, 2);
    // The save must fail, keep the old content and leave no second file in the folder.
    EXPECT_FALSE(save_as_ordinary_user(m, path));
    EXPECT_EQ(read_file(path), "name=Old\ncube=0,0,0\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"map.txt"});
}

TEST_F(EditorFileTest, RandomBytesNeverBreakTheReader) {
    // The seed is fixed and printed with each failure, so a failing round can be replayed.
    const unsigned seed = 20261213;
    srand(seed);
    const char* pieces[] = {"name=", "cube=", "#", ",", "-", "\n", "\r\n", " ", "\t", "9", "0", "2147483648", "x", "\0"};
    for (int round = 0; round < 200; round++) {
        std::string text;
        int parts = rand() % 80;
        for (int k = 0; k < parts; k++) {
            if (rand() % 4 == 0) {
                text += static_cast<char>(rand() % 256);
            } else {
                const char* p = pieces[rand() % (sizeof pieces / sizeof pieces[0])];
                // The "\0" piece has strlen 0, so max with 1 appends a single NUL byte; every
                // other piece is appended whole.
                text.append(p, std::max<size_t>(1, std::strlen(p)));
            }
        }
        write_file(path, text);
        MapEditor m;
        m.name = "Before";
        // On success the model must hold 1 to kMaxCubes cubes, with the layer equal to the first
        // cube's y. On failure the name and the empty cube list must be untouched.
        bool ok = m.load(path);
        ASSERT_LE(m.cubes.size(), static_cast<size_t>(kMaxCubes)) << "seed " << seed << " round " << round;
        if (ok) {
            ASSERT_FALSE(m.cubes.empty()) << "seed " << seed << " round " << round;
            EXPECT_EQ(m.layer, m.cubes[0].y) << "seed " << seed << " round " << round;
        } else {
            EXPECT_EQ(m.name, "Before") << "seed " << seed << " round " << round;
            EXPECT_TRUE(m.cubes.empty()) << "seed " << seed << " round " << round;
        }
    }
}

TEST(ExecutableDir, CutsAtTheLastSeparator) {
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"/usr/local/bin/Brelion-CustomMaps", "/usr/local/bin"},
        {"C:\\Games\\Brelion\\Brelion-CustomMaps.exe", "C:\\Games\\Brelion"},
        {"C:\\Games/mixed\\editor", "C:\\Games/mixed"},
        {"/editor", ""},
        {"editor", "."},
        {"", "."},
    };
    // Both '/' and '\\' count as separators, whichever comes last. A file at the root gives "",
    // and a path with no separator, or an empty path, gives ".".
    for (const auto& c : cases) EXPECT_EQ(directory_of(c.path), c.dir) << c.path;
}

TEST(ExecutableDir, IsTheDirectoryOfTheRunningProgram) {
    std::string dir = get_executable_dir();
    char real[4096];
    // readlink does not add a terminator, so one byte is kept free and the NUL is written at n.
    ssize_t n = readlink("/proc/self/exe", real, sizeof real - 1);
    ASSERT_GT(n, 0);
    real[n] = '\0';
    std::string exe = real;
    EXPECT_EQ(dir, exe.substr(0, exe.rfind('/')));
}

} // namespace
