// The game killed with SIGKILL at random moments while it toggles options, each toggle saving:
// the save file left behind always parses and is one whole file, the old one or a new one.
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
#include "save_data.h"

namespace {

std::string read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game as started from the save file, changing its options for ever; every change saves.
// It writes a byte to `ready` once it is up, so the kill lands among the saves, not before.
[[noreturn]] void toggle_options_for_ever(int ready) {
    SaveData save = load_save_data();
    brelion game(save.user_color, save.user_difficulty, save.user_stage, save.user_sound, save.user_volume,
                 save.fullscreen);
    game.apply_save_data(save);
    if (write(ready, "r", 1) != 1) _exit(1);
    const int actions[] = {ACTION_TOGGLE_SOUND, ACTION_CYCLE_COLOR, ACTION_TOGGLE_DIFFICULTY, ACTION_VOLUME_DOWN};
    for (unsigned n = 0;; ++n) game.execute_action(actions[n % 4]);
}

TEST(save_kill, a_killed_save_leaves_the_old_file_or_a_whole_new_one) {
    char dir[] = "/tmp/brelion-save-kill-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    {
        SaveData first;
        first.scores["cube"] = 1234;
        brelion game(0, 0, 1, true, 100, false);
        game.apply_save_data(first);
        game.save_progress();
    }

    unsigned seed = 2026;
    srand(seed);
    const int rounds = 60;
    int changed = 0;
    for (int round = 0; round < rounds; ++round) {
        std::string before = read_all(SAVE_FILE_NAME);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) toggle_options_for_ever(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the game did not start";
        close(ready[0]);
        close(ready[1]);
        usleep(rand() % 20000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game stopped on its own";

        std::string after = read_all(SAVE_FILE_NAME);
        SaveData read = load_save_data();
        // A whole file is exactly what the writer makes of what it holds: header, seven settings
        // and one line per stage, the record kept.
        EXPECT_EQ(after, format_save_data(read)) << "seed " << seed << ", round " << round << ": a torn save file";
        EXPECT_EQ(read.scores.size(), (size_t)CATALOGUE_STAGES) << "seed " << seed << ", round " << round;
        EXPECT_EQ(read.scores["cube"], 1234) << "seed " << seed << ", round " << round << ": the record was lost";
        if (after != before) ++changed;
        if (HasFailure()) break;
    }
    EXPECT_GT(changed, 0) << "the game never saved before it was killed";
    ASSERT_EQ(chdir(cwd), 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

} // namespace
