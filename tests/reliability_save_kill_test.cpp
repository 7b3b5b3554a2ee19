// The game and the editor killed with SIGKILL at random moments while they save over and over:
// the file left behind always parses and is one whole file, the old one or a new one; and a
// temporary file a killed save left behind never leaks into the next save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "brelion.h"
#include "editor.h"
#include "save_data.h"

namespace {

const char* const MAP_FILE = "map.txt";

std::string read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The game as started from the save file, changing its options for ever; every change saves.
// It writes a byte to `ready` once it is up, so the kill lands among the saves, not before.
[[noreturn]] void toggle_options_for_ever(int ready) {
    SaveData save = load_save_data();
    brelion game(save.user_color, save.user_difficulty, save.user_stage, save.user_sound, save.user_volume,
                 save.fullscreen);
    game.apply_save_data(save);
    if (write(ready, "r", 1) != 1) _exit(1);
    const game_action actions[] = {ACTION_TOGGLE_SOUND, ACTION_CYCLE_COLOR, ACTION_TOGGLE_DIFFICULTY, ACTION_VOLUME_DOWN};
    for (unsigned n = 0;; ++n) game.execute_action(actions[n % 4]);
}

// Two stages of different length, so that a file holding parts of both shows.
MapEditor small_map() {
    MapEditor m;
    m.name = "Old";
    m.toggle_cube(0, 0, 0);
    return m;
}

MapEditor big_map() {
    MapEditor m;
    m.name = "Twenty cubes in a row";
    for (int k = 0; k < kMaxCubes; ++k) m.toggle_cube(-12 + 2 * (k % 13), 2 * (k / 13), 0);
    return m;
}

// The editor pressing Save for ever, its map switching between the two stages.
[[noreturn]] void save_map_for_ever(int ready) {
    const MapEditor maps[2] = {big_map(), small_map()};
    if (write(ready, "r", 1) != 1) _exit(1);
    for (unsigned n = 0;; ++n) maps[n % 2].save(MAP_FILE);
}

// What a save makes of a map in a folder that holds nothing else.
std::string clean_save(const MapEditor& m) {
    std::filesystem::create_directory("clean");
    std::string path = std::string("clean/") + MAP_FILE;
    std::string text = m.save(path) ? read_all(path.c_str()) : "";
    std::error_code ignored;
    std::filesystem::remove_all("clean", ignored);
    return text;
}

// Each case in a scratch folder of its own, which is the working directory meanwhile.
class save_kill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(cwd), 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Starts `saver` in a child, kills it at a random moment among its saves and reaps it.
    static ::testing::AssertionResult kill_while_saving(void (*saver)(int ready)) {
        int ready[2];
        if (pipe(ready) != 0) return ::testing::AssertionFailure() << "no pipe";
        pid_t child = fork();
        if (child < 0) return ::testing::AssertionFailure() << "no fork";
        if (child == 0) saver(ready[1]);
        char byte = 0;
        bool started = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        close(ready[1]);
        if (started) usleep(rand() % 20000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!started) return ::testing::AssertionFailure() << "the saver did not start";
        if (!WIFSIGNALED(status)) return ::testing::AssertionFailure() << "the saver stopped on its own";
        return ::testing::AssertionSuccess();
    }

    static constexpr int ROUNDS = 60;
    static constexpr unsigned SEED = 2026;
    char cwd[4096];
    char dir[32] = "/tmp/brelion-save-kill-XXXXXX";
};

TEST_F(save_kill, a_killed_game_leaves_the_old_save_file_or_a_whole_new_one) {
    {
        SaveData first;
        first.scores["cube"] = 1234;
        brelion game(0, 0, 1, true, 100, false);
        game.apply_save_data(first);
        game.save_progress();
    }

    srand(SEED);
    int changed = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        std::string before = read_all(SAVE_FILE_NAME);
        ASSERT_TRUE(kill_while_saving(toggle_options_for_ever)) << "round " << round;

        std::string after = read_all(SAVE_FILE_NAME);
        SaveData read = load_save_data();
        // A whole file is exactly what the writer makes of what it holds: header, seven settings
        // and one line per stage, the record kept.
        EXPECT_EQ(after, format_save_data(read)) << "seed " << SEED << ", round " << round << ": a torn save file";
        EXPECT_EQ(read.scores.size(), (size_t)CATALOGUE_STAGES) << "seed " << SEED << ", round " << round;
        EXPECT_EQ(read.scores["cube"], 1234) << "seed " << SEED << ", round " << round << ": the record was lost";
        if (after != before) ++changed;
        if (HasFailure()) break;
    }
    EXPECT_GT(changed, 0) << "the game never saved before it was killed";
}

TEST_F(save_kill, a_killed_editor_leaves_the_old_map_or_a_whole_new_one) {
    const std::string small = clean_save(small_map());
    const std::string big = clean_save(big_map());
    ASSERT_NE(small, "");
    ASSERT_NE(big, "");
    write_all(MAP_FILE, small);

    srand(SEED);
    int changed = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        std::string before = read_all(MAP_FILE);
        ASSERT_TRUE(kill_while_saving(save_map_for_ever)) << "round " << round;

        std::string after = read_all(MAP_FILE);
        EXPECT_TRUE(after == small || after == big) << "seed " << SEED << ", round " << round << ": a torn map.txt:\n"
                                                    << after;
        MapEditor read;
        EXPECT_TRUE(read.load(MAP_FILE)) << "seed " << SEED << ", round " << round << ": map.txt does not load";
        if (after != before) ++changed;
        if (HasFailure()) break;
    }
    EXPECT_GT(changed, 0) << "the editor never saved before it was killed";
}

// "" when a file holds what it should, else the start of what it holds.
std::string unlike(const std::string& got, const std::string& want) {
    if (got == want) return "";
    return std::to_string(got.size()) + " bytes instead of " + std::to_string(want.size()) + ", beginning:\n" +
           got.substr(0, 120);
}

// A killed save may leave its temporary file; the next save must write its own content whole,
// neither after nor over what the old one holds. The leftover is longer than either new file.
TEST_F(save_kill, a_leftover_temporary_file_never_reaches_the_next_save) {
    std::string stale = "name=Stale\ncube=8,8,8\n";
    while (stale.size() < 4000) stale += "score.stale=1\n";

    write_all(std::string(MAP_FILE) + ".tmp", stale);
    const MapEditor map = small_map();
    const std::string want_map = clean_save(map);
    ASSERT_NE(want_map, "");
    ASSERT_TRUE(map.save(MAP_FILE));
    EXPECT_EQ(unlike(read_all(MAP_FILE), want_map), "") << "the editor's map.txt";

    write_all(std::string(SAVE_FILE_NAME) + ".tmp", stale);
    SaveData save;
    save.user_volume = 40;
    save.scores["cube"] = 99;
    ASSERT_TRUE(write_save_data(save));
    EXPECT_EQ(unlike(read_all(SAVE_FILE_NAME), format_save_data(save)), "") << "the game's save file";
}

} // namespace
