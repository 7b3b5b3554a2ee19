// flow_custom_stage_test.cpp - the player's own stage in a running game: its records.
#include "flow_test_support.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "custom_stage.h"
#include "game_data.h"
#include "miniature.h"
#include "save_data.h"

[[maybe_unused]] static ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new flow_scratch_dir);

namespace {

void write_file(const char* path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string map_named(const std::string& name, int cubes) {
    std::string text = "# Brelion custom stage\nname=" + name + "\n";
    for (int i = 0; i < cubes; ++i) text += "cube=" + std::to_string(2 * i) + ",0,0\n";
    return text;
}

// A game started the way the shell starts it: map.txt read first.
class custom_stage_game : public ::testing::Test {
protected:
    brelion* game = nullptr;

    void start() {
        delete game;
        load_custom_stage();
        game = new brelion(0, 0, 1, true, 100, false, false);
    }
    void TearDown() override {
        delete game;
        g_custom_stage = custom_stage_slot{};
        std::remove(CUSTOM_STAGE_FILE_NAME);
        std::remove(SAVE_FILE_NAME);
    }
    miniature* custom() const { return game->miniatures[kCustomStageIndex]; }
};

} // namespace

TEST_F(custom_stage_game, records_follow_the_name_and_leave_the_catalogue_alone) {
    const struct {
        const char* what;
        const char* name;
        const char* save;  // score lines of the save file found at start
        int record;        // the custom stage's record read from it
    } cases[] = {
        {"named like the first stage", "Cube", "score.cube=500\n", kNoBestScore},
        {"its own line", "Cube", "score.cube=500\nscore.custom:Cube=90\n", 90},
        {"an older save's line under the plain name", "my stage", "score.cube=500\nscore.my_stage=77\n", 77},
        {"its own line first", "my stage", "score.my_stage=77\nscore.custom:my%20stage=90\n", 90},
        {"a line written by hand", "my stage", "score.custom:my stage=66\n", 66},
        {"a name holding =", "a=b", "score.custom:a%3Db=12\n", 12},
        {"an older save's line of a name holding =", "a=b", "score.a=b=5\n", kNoBestScore},
        {"another custom stage's lines", "twin", "score.custom:twin2=5\nscore.twin2=6\n", kNoBestScore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(CUSTOM_STAGE_FILE_NAME, map_named(c.name, 2));
        write_file(SAVE_FILE_NAME, std::string("version=1\n") + c.save);
        start();
        const SaveData stored = load_save_data();
        game->apply_save_data(stored);
        ASSERT_NE(custom(), nullptr);
        EXPECT_EQ(custom()->best_score, c.record);
        const int cube_record = stored.scores.count("cube") ? stored.scores.at("cube") : kNoBestScore;
        EXPECT_EQ(game->miniatures[0]->best_score, cube_record);

        custom()->best_score = 300;
        game->save_progress();
        const SaveData saved = load_save_data();
        EXPECT_EQ(saved.scores.size(), 26u) << "one line a stage; the older line is gone";
        EXPECT_EQ(saved.scores.at(save_key_for_custom_stage(c.name)), 300);
        EXPECT_EQ(saved.scores.at("cube"), cube_record);
    }
}
