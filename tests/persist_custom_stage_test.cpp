// Custom stage file: the game's reader of map.txt into a custom stage slot.
#include "custom_stage.h"
#include "game_data.h"
#include "persist_temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Plain coordinate triple with equality, so that whole vectors of cubes can be compared in one
// EXPECT_EQ.
struct cube {
    int x, y, z;
    bool operator==(const cube& o) const { return x == o.x && y == o.y && z == o.z; }
};

// gtest prints a value through a visible operator<<, so a failed comparison shows each cube as
// "(x,y,z)" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const cube& c)
{
    return out << "(" << c.x << "," << c.y << "," << c.z << ")";
}

// Members are initialised in declaration order, so temp must stay first: dir and path both read
// from temp when the fixture is built.
class CustomStageTest : public ::testing::Test {
protected:
    persist_temp_dir temp;
    std::string dir = temp.path;
    std::string path = temp.file(CUSTOM_STAGE_FILE_NAME);

    // One slot serves every load in a test, so each case also checks that a load clears whatever
    // the previous case left behind.
    custom_stage_slot stage = {};

    // An empty path means no temporary directory was made; stopping here keeps the test from
    // writing anywhere else.
    void SetUp() override { ASSERT_FALSE(dir.empty()); }
    bool load(const std::string& text)
    {
        // The temporary stream is flushed and closed at the end of this statement, before the
        // loader opens the file; binary mode keeps "\r\n" exactly as written.
        std::ofstream(path, std::ios::binary) << text;
        return load_custom_stage_file(path.c_str(), stage);
    }
    // Copies only the first stage.count entries, so stale rows past the count never affect a
    // comparison.
    std::vector<cube> cubes() const
    {
        std::vector<cube> out;
        for (int i = 0; i < stage.count; i++)
            out.push_back({stage.cubes[i][0], stage.cubes[i][1], stage.cubes[i][2]});
        return out;
    }
};

TEST_F(CustomStageTest, ReadsNamesAndCubes)
{
    const std::string forty(40, 'n');
    std::string twenty_one;
    std::vector<cube> twenty;
    for (int i = 0; i < 21; i++) {
        // The 21 lines place cubes at x = 0, 2, ..., 40, but the expected list stops at x = 38, so
        // the twenty-first line must be ignored.
        twenty_one += "cube=" + std::to_string(2 * i) + ",0,0\n";
        if (i < 20)
            twenty.push_back({2 * i, 0, 0});
    }
    // present is both the loader's return value and the slot's flag; "custom" is the name expected
    // when no usable name line exists.
    const struct {
        const char* label;
        std::string text;
        bool present;
        std::string name;
        std::vector<cube> cubes;
    } cases[] = {
        {"editor file", "# Brelion custom stage -- made with Brelion-CustomMaps editor.\n"
                        "# Format: name=<text>, then one cube=x,y,z per cube (grid step 2).\n"
                        "name=Tower\ncube=0,0,0\ncube=0,2,0\n",
         true, "Tower", {{0, 0, 0}, {0, 2, 0}}},
        {"name without cubes", "name=Solo\n", false, "", {}},
        {"forty characters", "name=" + forty + "\ncube=0,0,0\n", true, forty.substr(0, 31), {{0, 0, 0}}},
        {"two and four numbers", "cube=1,2\ncube=4,6,8,10\n", true, "custom", {{4, 6, 8}}},
        {"blanks before numbers", "cube= 2, -4,\t6 tail\n", true, "custom", {{2, -4, 6}}},
        {"blank before a comma", "cube=2 ,4,6\ncube=0,0,0\n", true, "custom", {{0, 0, 0}}},
        {"twenty-first cube", twenty_one, true, "custom", twenty},
        {"blanks before #", "  # name=Hidden\n cube=2,2,2\ncube=0,0,0\n", true, "custom", {{0, 0, 0}}},
        {"empty name line", "name=\ncube=0,0,0\n", true, "custom", {{0, 0, 0}}},
        {"later name wins, any order", "cube=0,0,0\nname=First\nname=Second  \t\n", true, "Second", {{0, 0, 0}}},
        {"carriage returns", "name=Win\r\ncube=0,0,2\r\n", true, "Win", {{0, 0, 2}}},
        {"huge coordinates", "cube=1001,0,0\ncube=0,-1002,0\ncube=99999999999,0,0\ncube=-1000,0,1000\n", true,
         "custom", {{-1000, 0, 1000}}},
        {"only huge coordinates", "name=Far\ncube=0,0,5000\n", false, "", {}},
        {"names are case-sensitive", "Name=Upper\nCUBE=0,0,0\ncube=2,0,0\n", true, "custom", {{2, 0, 0}}},
    };
    // The huge-coordinate cases expect 1001, -1002 and a value too large for an int to be dropped
    // while -1000 and 1000 are kept; a file whose cubes are all dropped is not present and leaves
    // the name empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.present, load(c.text));
        EXPECT_EQ(c.present, stage.present);
        EXPECT_EQ(c.name, std::string(stage.name));
        EXPECT_EQ(c.cubes, cubes());
    }
}

TEST_F(CustomStageTest, LongLinesAreReadInPieces)
{
    // 127 characters per read: the tail of a long line is a piece of its own.
    std::string padded = "cube=2,2,2";
    // Padding with spaces to exactly one read's length means "name=Tail" begins the next read,
    // which is then parsed as a line of its own.
    padded.resize(CUSTOM_STAGE_LINE_BUFFER - 1, ' ');
    EXPECT_TRUE(load(padded + "name=Tail\ncube=0,0,0\n"));
    EXPECT_EQ("Tail", std::string(stage.name));
    EXPECT_EQ((std::vector<cube>{{2, 2, 2}, {0, 0, 0}}), cubes());
}

TEST_F(CustomStageTest, ReloadClearsTheSlot)
{
    ASSERT_TRUE(load("name=Old\ncube=0,0,0\ncube=2,0,0\n"));
    EXPECT_FALSE(load_custom_stage_file((dir + "/absent.txt").c_str(), stage));
    EXPECT_FALSE(stage.present);
    EXPECT_EQ(0, stage.count);
    EXPECT_EQ('\0', stage.name[0]);
    // This entry held 2 after the first load; finding 0 shows the cube array itself is wiped, not
    // only the count.
    EXPECT_EQ(0, stage.cubes[1][0]);
    EXPECT_FALSE(load_custom_stage_file(nullptr, stage));
}

TEST_F(CustomStageTest, GameReadsMapTxtFromTheWorkingDirectory)
{
    std::ofstream(path) << "name=Here\ncube=0,0,0\n";
    // Loads by bare file name, so the file is found only through the current directory.
    ASSERT_TRUE(temp.run_inside([this] { load_custom_stage_file(CUSTOM_STAGE_FILE_NAME, stage); }));
    EXPECT_TRUE(stage.present);
    EXPECT_STREQ("Here", stage.name);
    // With a custom stage present the catalogue reports 26 stages, and the custom stage's name is
    // at kCustomStageIndex.
    EXPECT_EQ(26, catalogue_stage_count(stage));
    EXPECT_STREQ("Here", catalogue_stage_name(stage, kCustomStageIndex));
}

} // namespace
