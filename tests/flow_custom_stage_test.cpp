// flow_custom_stage_test.cpp - the player's own stage in a running game: its records, a map saved while the game runs, and its preview in the browser.
#include "flow_test_support.h"
#include "gfx_gl_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "camera.h"
#include "custom_stage.h"
#include "game_data.h"
#include "miniature.h"
#include "save_data.h"
#include "shell_modes.h"

// AddGlobalTestEnvironment hands the new flow_scratch_dir to gtest, which owns it and runs its
// SetUp once before the first test of the program; the pointer itself is never read again, hence
// maybe_unused.
[[maybe_unused]] static ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new flow_scratch_dir);

namespace {

// The temporary stream truncates the file, writes in binary so each "\n" lands unchanged, and is
// closed at the end of the statement, so the next read sees the whole text.
void write_file(const char* path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// For cubes = 3 the text holds the header line, "name=..." and then cube=0,0,0, cube=2,0,0 and
// cube=4,0,0, one cube per even x step along the x axis.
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

    // Deleting the earlier game first lets a test call start once per case without leaking; the
    // map file is read before the game exists and then handed to follow_custom_stage, in the order
    // the shell uses.
    void start() {
        delete game;
        load_custom_stage_file(CUSTOM_STAGE_FILE_NAME, &source);
        game = new brelion(0, 0, 1, true, 100, false, false);
        game->follow_custom_stage(source);
    }
    // Resetting g_custom_stage keeps one test's stage out of the next game built from it;
    // std::remove on a file that is not there only returns an error.
    void TearDown() override {
        delete game;
        g_custom_stage = custom_stage_slot{};
        std::remove(CUSTOM_STAGE_FILE_NAME);
        std::remove(SAVE_FILE_NAME);
    }
    // Null whenever the game holds no custom stage, which the tests below check after the map file
    // goes away.
    miniature* custom() const { return game->miniatures[kCustomStageIndex]; }
    // Going to the menu and back into the browser is what makes the game read map.txt again in
    // these tests.
    void open_browser() {
        game->execute_action(ACTION_QUIT_TO_MENU);
        game->execute_action(ACTION_BROWSER);
    }
};

} // namespace

// Save keys percent-encode the name after "custom:" (a space as %20, "=" as %3D); older saves used
// "score." plus the name with spaces as underscores, which is still read but only when no custom
// line exists, and never for another stage's key such as the first stage's "cube" or twin2.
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
        // The first stage's record from the save, or kNoBestScore without a "cube" line; a custom
        // stage named "Cube" must neither take it nor change it.
        const int cube_record = stored.scores.count("cube") ? stored.scores.at("cube") : kNoBestScore;
        EXPECT_EQ(game->miniatures[0]->best_score, cube_record);

        // After the save, 26 entries means the 25 catalogue stages plus the custom one under its
        // encoded key, so an older plain-name line read at start is not written back.
        custom()->best_score = 300;
        game->save_progress();
        const SaveData saved = load_save_data();
        EXPECT_EQ(saved.scores.size(), 26u) << "one line a stage; the older line is gone";
        EXPECT_EQ(saved.scores.at(save_key_for_custom_stage(c.name)), 300);
        EXPECT_EQ(saved.scores.at("cube"), cube_record);
    }
}

TEST_F(custom_stage_game, the_browser_shows_the_map_as_saved_last) {
    // No map.txt exists yet, so only the 25 catalogue stages are counted.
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
    // Unchanged text yields false and the same miniature pointer, so the record and object
    // survive.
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
        // Each case first puts a one-cube map back so the stage exists (26) before it is taken
        // away.
        write_file(CUSTOM_STAGE_FILE_NAME, map_named("back", 1));
        open_browser();
        ASSERT_EQ(game->stage_count(), 26);
        std::remove(CUSTOM_STAGE_FILE_NAME);
        c.put();
        open_browser();
        EXPECT_EQ(game->stage_count(), 25);
        EXPECT_EQ(custom(), nullptr);
        EXPECT_EQ(game->interface->stage_total, 25);
        // Runs frames with the custom stage gone while the browser is open.
        for (int t = 0; t < 20; ++t) game->main_loop();
    }
    // The FIFO case leaves a named pipe at the path; it is removed here as well as in TearDown.
    std::remove(CUSTOM_STAGE_FILE_NAME);
}

// While the custom stage is in play, refresh_custom_stage keeps the map it started with, and a
// retry replays those 2 cubes; only leaving to the browser takes in the map saved meanwhile.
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

// The map is written after start, so the name "duel" can only come from the key path into
// STATUS_SPLIT_MAP reading the file.
TEST_F(custom_stage_game, the_split_screen_map_list_reads_the_map_too) {
    start();
    write_file(CUSTOM_STAGE_FILE_NAME, map_named("duel", 2));
    shell_modes modes;
    game->status = STATUS_SPLIT_JOIN;
    handle_key_down(game, modes, SDLK_RETURN);
    handle_key_down(game, modes, SDLK_w);
    handle_key_down(game, modes, SDLK_s);
    ASSERT_EQ(game->status, STATUS_SPLIT_MAP);
    EXPECT_STREQ(split_screen_menu::map_name(kCustomStageIndex), "duel");
    ASSERT_NE(custom(), nullptr);
}

// ---------------------------------------------------------------------------
// The preview

namespace {

// Cubes are coordinate triples copied into g_custom_stage by put_custom_stage.
struct custom_shape {
    const char* what;
    std::vector<std::vector<int>> cubes;
};

// Twenty cubes over the whole room the editor gives, two layers apart.
std::vector<std::vector<int>> spread_wide() {
    // Two y layers, five x values from -12 to 12 in steps of 6 and two z values: 2 × 5 × 2 = 20
    // cubes.
    std::vector<std::vector<int>> out;
    for (int y : {-12, 12})
        for (int x = -12; x <= 12; x += 6)
            for (int z : {-12, 12}) out.push_back({x, y, z});
    return out;
}

// Cubes stacked on y from -12 in steps of 2; column(13) ends at y = 2 × 12 - 12 = 12.
std::vector<std::vector<int>> column(int n) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < n; ++i) out.push_back({0, 2 * i - 12, 0});
    return out;
}

const custom_shape SHAPES[] = {
    {"one cube", {{0, 0, 0}}},
    {"one cube far off", {{12, -12, 12}}},
    {"two cubes side by side", {{0, 0, 0}, {0, 0, 2}}},
    {"twenty spread wide", spread_wide()},
    {"a column of thirteen", column(13)},
};
// Written by hand: a preview of two specks, but the camera comes and goes as for any other.
const custom_shape FAR_APART = {"two corners of the reader's room", {{-1000, -1000, -1000}, {1000, 1000, 1000}}};

// Sets the global slot directly as if a map had been read, so each game built afterwards starts
// with this shape named "mine".
void put_custom_stage(const custom_shape& shape) {
    g_custom_stage = custom_stage_slot{};
    g_custom_stage.present = true;
    std::snprintf(g_custom_stage.name, sizeof g_custom_stage.name, "mine");
    for (const auto& c : shape.cubes) {
        int* slot = g_custom_stage.cubes[g_custom_stage.count++];
        slot[0] = c[0];
        slot[1] = c[1];
        slot[2] = c[2];
    }
}

// Exact float comparison: the camera counts as still only when a tick changes neither eye nor
// target at all.
bool same_view(const camera* a, const float eye[3], const float target[3]) {
    for (int k = 0; k < 3; ++k)
        if (a->eye[k] != eye[k] || a->target[k] != target[k]) return false;
    return true;
}

// Browser ticks from a step off `from` until the camera stands still; -1 when it never does.
int glide_ticks(brelion& g, int from, game_action action) {
    // The 3000 ticks before the action let the camera settle on the starting stage; the returned
    // count includes the first tick that moves nothing, so a glide moving on ticks 1 to 79 returns
    // 80.
    g.map_cursor = from;
    for (int t = 0; t < 3000; ++t) g.main_loop();
    g.execute_action(action);
    for (int t = 1; t < 3000; ++t) {
        float eye[3], target[3];
        for (int k = 0; k < 3; ++k) {
            eye[k] = g.scene_camera->eye[k];
            target[k] = g.scene_camera->target[k];
        }
        g.main_loop();
        if (same_view(g.scene_camera, eye, target)) return t;
    }
    return -1;
}

} // namespace

// The custom stage sits after the highest stage reached: from stage 0 both next and previous land
// on it with only the first stage open, and after stage 24 once all are open; each glide must take
// about as long as one between catalogue neighbours.
TEST(custom_preview, the_glide_to_it_and_away_takes_a_step_between_neighbours) {
    std::vector<custom_shape> shapes(std::begin(SHAPES), std::end(SHAPES));
    shapes.push_back(FAR_APART);
    for (const custom_shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        put_custom_stage(shape);
        brelion g(0, 0, 1, true, 100, false, false);
        g.execute_action(ACTION_BROWSER);
        const int neighbours = glide_ticks(g, 1, ACTION_BROWSER_NEXT);
        EXPECT_GT(neighbours, 60);
        // with only the first stage reached the custom stage is its neighbour either way
        EXPECT_NEAR(glide_ticks(g, 0, ACTION_BROWSER_NEXT), neighbours, 10);
        EXPECT_EQ(g.map_cursor, kCustomStageIndex);
        EXPECT_NEAR(glide_ticks(g, kCustomStageIndex, ACTION_BROWSER_NEXT), neighbours, 10);
        EXPECT_NEAR(glide_ticks(g, 0, ACTION_BROWSER_PREV), neighbours, 10);
        // with every stage open it follows the last one
        g.all_stages_unlocked = true;
        EXPECT_NEAR(glide_ticks(g, 24, ACTION_BROWSER_NEXT), neighbours, 10);
        EXPECT_NEAR(glide_ticks(g, kCustomStageIndex, ACTION_BROWSER_NEXT), neighbours, 10);
        // and the catalogue's own glides are as they were, the end of a row still the long way round
        EXPECT_EQ(glide_ticks(g, 1, ACTION_BROWSER_NEXT), neighbours);
        EXPECT_GT(glide_ticks(g, 4, ACTION_BROWSER_NEXT), 300);
    }
    g_custom_stage = custom_stage_slot{};
}

// The browser's captions end at the record line; its key hints start at y 45.
constexpr float PREVIEW_TOP = BROWSER_RECORD_Y - FONT_SIZE * 1.4f;
constexpr float PREVIEW_BOTTOM = 45.0f;

class custom_preview_gl : public gl_test {};

// Stepping back from stage 0 reaches the custom stage; 400 on_miniature_change calls let the
// camera settle before the miniature is drawn every 10 degrees.
TEST_F(custom_preview_gl, stays_between_the_captions_and_the_key_hints_as_it_turns) {
    std::vector<unsigned char> pixels((size_t)GFX_WINDOW_W * GFX_WINDOW_H * 4);
    for (const custom_shape& shape : SHAPES) {
        SCOPED_TRACE(shape.what);
        put_custom_stage(shape);
        brelion g(0, 0, 1, true, 100, false, false);
        g.execute_action(ACTION_BROWSER);
        g.execute_action(ACTION_BROWSER_PREV);
        ASSERT_EQ(g.map_cursor, kCustomStageIndex);
        for (int t = 0; t < 400; ++t) g.on_miniature_change();
        miniature* m = g.miniatures[kCustomStageIndex];
        for (int angle = 0; angle < 360; angle += 10) {
            clear();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            g.scene_camera->locate();
            m->angle = angle;
            m->print();
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, GFX_WINDOW_W, GFX_WINDOW_H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            float low = 1e9f, high = -1e9f;
            for (int row = 0; row < GFX_WINDOW_H; ++row)
                for (int col = 0; col < GFX_WINDOW_W; ++col) {
                    const unsigned char* p = &pixels[((size_t)row * GFX_WINDOW_W + col) * 4];
                    if (!lit({p[0], p[1], p[2], p[3]})) continue;
                    // glReadPixels fills rows from the bottom of the window, so y grows upward on
                    // a 272-unit scale, the same one the key hints' 45 uses.
                    const float y = (row + 0.5f) * 272.0f / GFX_WINDOW_H;
                    if (y < low) low = y;
                    if (y > high) high = y;
                }
            // Fails only when no pixel was lit, since low starts at 1e9 and high at -1e9.
            ASSERT_LE(low, high) << "nothing drawn at " << angle;
            EXPECT_GT(low, PREVIEW_BOTTOM) << angle;
            EXPECT_LT(high, PREVIEW_TOP) << angle;
        }
    }
    // Clears the slot so later tests build games without this custom stage.
    g_custom_stage = custom_stage_slot{};
}
