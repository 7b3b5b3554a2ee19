// flow_custom_stage_test.cpp - the player's own stage in a running game: its records and a map saved while the game runs.
#include "flow_test_support.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "custom_stage.h"
#include "game_data.h"
#include "miniature.h"
#include "save_data.h"
#include "split_screen_menu.h"

[[maybe_unused]] static ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new flow_scratch_dir);

namespace {

void write_file(const char* path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string map_named(const std::string& name, int cubes) {
    std::string text = "# Brelion custom stage\nname=" + name + "\n";
    for (int i = 0; i < cubes; ++i) text += "cube=" + std::to_string(2 * i) + ",0,0\n";
    return text;
}

// A game started the way the shell starts it: map.txt read first, then followed.
class custom_stage_game : public ::testing::Test {
protected:
    custom_stage_source source;
    brelion* game = nullptr;

    void start() {
        delete game;
        load_custom_stage_file(CUSTOM_STAGE_FILE_NAME, &source);
        game = new brelion(0, 0, 1, true, 100, false, false);
        game->follow_custom_stage(source);
    }
    void TearDown() override {
        delete game;
        g_custom_stage = custom_stage_slot{};
        std::remove(CUSTOM_STAGE_FILE_NAME);
        std::remove(SAVE_FILE_NAME);
    }
    miniature* custom() const { return game->miniatures[kCustomStageIndex]; }
    void open_browser() {
        game->execute_action(ACTION_QUIT_TO_MENU);
        game->execute_action(ACTION_BROWSER);
    }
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

TEST_F(custom_stage_game, the_browser_shows_the_map_as_saved_last) {
    start();
    ASSERT_EQ(game->stage_count(), 25);

    write_file(CUSTOM_STAGE_FILE_NAME, map_named("arena", 2));
    open_browser();
    ASSERT_EQ(game->stage_count(), 26);
    ASSERT_NE(custom(), nullptr);
    EXPECT_STREQ(custom()->name, "arena");
    EXPECT_EQ(custom()->cube_count, 2);
    EXPECT_EQ(custom()->best_score, kNoBestScore);
    EXPECT_EQ(game->interface->stage_total, 26);
    custom()->best_score = 900;

    // saved again under the same name: the new shape keeps the record
    write_file(CUSTOM_STAGE_FILE_NAME, map_named("arena", 3));
    open_browser();
    EXPECT_EQ(custom()->cube_count, 3);
    EXPECT_EQ(custom()->best_score, 900);

    // the same text again rebuilds nothing
    const miniature* before = custom();
    write_file(CUSTOM_STAGE_FILE_NAME, map_named("arena", 3));
    EXPECT_FALSE(game->refresh_custom_stage());
    EXPECT_EQ(custom(), before);

    // renamed: another stage, without a record; the save keeps only the new name
    write_file(CUSTOM_STAGE_FILE_NAME, map_named("arenb", 3));
    open_browser();
    EXPECT_STREQ(custom()->name, "arenb");
    EXPECT_EQ(custom()->best_score, kNoBestScore);
    game->save_progress();
    SaveData saved = load_save_data();
    EXPECT_EQ(saved.scores.count("custom:arena"), 0u);
    EXPECT_EQ(saved.scores.count("custom:arenb"), 1u);

    // without a cube, gone, or not a file: no custom stage, as at start-up
    const struct {
        const char* what;
        void (*put)();
    } gone[] = {
        {"no cube line", [] { write_file(CUSTOM_STAGE_FILE_NAME, "name=empty\n"); }},
        {"removed", [] { std::remove(CUSTOM_STAGE_FILE_NAME); }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo(CUSTOM_STAGE_FILE_NAME, 0600), 0); }},
    };
    for (const auto& c : gone) {
        SCOPED_TRACE(c.what);
        write_file(CUSTOM_STAGE_FILE_NAME, map_named("back", 1));
        open_browser();
        ASSERT_EQ(game->stage_count(), 26);
        std::remove(CUSTOM_STAGE_FILE_NAME);
        c.put();
        open_browser();
        EXPECT_EQ(game->stage_count(), 25);
        EXPECT_EQ(custom(), nullptr);
        EXPECT_EQ(game->interface->stage_total, 25);
        for (int t = 0; t < 20; ++t) game->main_loop();
    }
    std::remove(CUSTOM_STAGE_FILE_NAME);
}

TEST_F(custom_stage_game, a_stage_in_play_keeps_its_map_until_left) {
    write_file(CUSTOM_STAGE_FILE_NAME, map_named("first", 2));
    start();
    game->all_stages_unlocked = true;
    game->execute_action(ACTION_BROWSER);
    game->map_cursor = kCustomStageIndex;
    game->execute_action(ACTION_BROWSER_PLAY);
    ASSERT_EQ(game->actual_stage, STAGE_CUSTOM);

    write_file(CUSTOM_STAGE_FILE_NAME, map_named("second", 4));
    EXPECT_FALSE(game->refresh_custom_stage());
    EXPECT_STREQ(custom()->name, "first");
    game->execute_action(ACTION_RETRY);
    EXPECT_EQ(custom()->cube_count, 2);

    open_browser();
    EXPECT_STREQ(custom()->name, "second");
    EXPECT_EQ(custom()->cube_count, 4);
}

TEST_F(custom_stage_game, the_split_screen_map_list_reads_the_map_too) {
    start();
    write_file(CUSTOM_STAGE_FILE_NAME, map_named("duel", 2));
    split_screen_menu::reset(game);
    game->status = STATUS_SPLIT_JOIN;
    split_screen_menu::handle_key_down(game, SDLK_RETURN);
    split_screen_menu::handle_key_down(game, SDLK_w);
    split_screen_menu::handle_key_down(game, SDLK_s);
    ASSERT_EQ(game->status, STATUS_SPLIT_MAP);
    EXPECT_STREQ(split_screen_menu::map_name(kCustomStageIndex), "duel");
    ASSERT_NE(custom(), nullptr);
    split_screen_menu::reset(game);
}
