// A save that fails is told to the player once, on screen, with the system's reason;
// the old file stays as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "brelion.h"
#include "gfx_gl_fixture.h"
#include "persist_temp_dir.h"
#include "save_data.h"
#include "text_file.h"

namespace {

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SaveFailure, WriterGivesTheSystemsReason)
{
    persist_temp_dir temp;
    ASSERT_FALSE(temp.path.empty());
    const std::string path = temp.file("brelion_save.txt");
    int error = -1;
    ASSERT_TRUE(write_file_atomically(path.c_str(), "old\n", &error));
    EXPECT_EQ(error, 0);

    with_file_size_limit(2, [&] { EXPECT_FALSE(write_file_atomically(path.c_str(), "longer text\n", &error)); });
    EXPECT_EQ(error, EFBIG) << std::strerror(error);
    EXPECT_EQ(read_all(path), "old\n");

    EXPECT_FALSE(write_file_atomically((temp.path + "/missing/x.txt").c_str(), "x", &error));
    EXPECT_EQ(error, ENOENT);

    // a folder closed to the user: root ignores modes, so the check runs as an ordinary user
    ASSERT_EQ(0, chmod(temp.path.c_str(), 0555));
    const std::string fresh = temp.file("fresh.txt");
    EXPECT_EQ(EACCES, run_as_ordinary_user([&] {
                  int e = 0;
                  return write_file_atomically(fresh.c_str(), "x", &e) ? 0 : e;
              }));
    ASSERT_EQ(0, chmod(temp.path.c_str(), 0755));
}

TEST(SaveFailure, GameTellsOnceUntilASaveWorksAgain)
{
    persist_temp_dir temp;
    ASSERT_FALSE(temp.path.empty());
    temp.run_inside([&] {
        brelion game(0, 0, 1, false, 100, false, false);
        game.save_progress();
        EXPECT_EQ(game.save_notice_ms, 0) << "a save that works says nothing";
        const std::string saved = read_all(SAVE_FILE_NAME);

        game.user_color = 2;
        with_file_size_limit(10, [&] { game.save_progress(); });
        EXPECT_EQ(std::string(game.save_notice), std::string("PROGRESS NOT SAVED: ") + std::strerror(EFBIG));
        EXPECT_EQ(game.save_notice_ms, SAVE_NOTICE_MS);
        EXPECT_EQ(read_all(SAVE_FILE_NAME), saved) << "the old file stays";

        // the notice runs down with the ticks, and the same failure again is not told again
        for (int t = 0; t < 1000 && game.save_notice_ms > 0; t++) game.main_loop();
        EXPECT_LE(game.save_notice_ms, 0);
        with_file_size_limit(10, [&] { game.save_progress(); });
        EXPECT_LE(game.save_notice_ms, 0);

        // once a save works, the next failure is news again
        game.save_progress();
        EXPECT_NE(read_all(SAVE_FILE_NAME), saved);
        with_file_size_limit(10, [&] { game.save_progress(); });
        EXPECT_EQ(game.save_notice_ms, SAVE_NOTICE_MS);
    });
}

using save_notice_gl = gl_test;

TEST_F(save_notice_gl, NoticeIsDrawnOverTheScreen)
{
    brelion game(0, 0, 1, false, 100, false, false);
    game.actual_stage = STAGE_MENU;
    game.status = STATUS_MENU;
    game.tell_save_problem("PROGRESS NOT SAVED: NO SPACE LEFT ON DEVICE");
    clear();
    game.print();
    const rgba red = {255, 90, 90, 255};
    EXPECT_GT(count_color(0, 0, 480, 12, red, 20), 100) << "no red notice along the bottom edge";
    game.save_notice_ms = 0;
    clear();
    game.print();
    EXPECT_EQ(count_color(0, 0, 480, 12, red, 20), 0);
}

} // namespace
