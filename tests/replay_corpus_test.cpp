// The corpus of recorded games in tests/replays: every file shown again headless must reach its
// recorded end, and the scripted games behind them must still record the very same files (the
// input path and the recorder unchanged, not only the rules).
#include <gtest/gtest.h>

#include "input_workdir.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "replay.h"
#include "replay_corpus.h"
#include "text_file.h"

namespace {

namespace fs = std::filesystem;

const std::string CORPUS = std::string(BRELION_SOURCE_DIR) + "/" + replay_corpus::FOLDER;
const char* const RERECORD = "; when the rules changed on purpose, run record_replays, review the diff and commit it";

std::vector<std::string> corpus_files() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(CORPUS, ec))
        if (e.is_regular_file() && e.path().extension() == ".txt") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(replay_corpus, every_recorded_game_reaches_its_recorded_end) {
    const std::vector<std::string> names = corpus_files();
    // an empty or missing folder would pass everything below
    ASSERT_FALSE(names.empty()) << "no replays in " << CORPUS;
    for (const std::string& name : names) {
        replay::record r;
        std::string why;
        if (!replay::load((CORPUS + "/" + name).c_str(), r, &why)) {
            ADD_FAILURE() << name << ": " << why << RERECORD;
            continue;
        }
        std::string verdict;
        bool on_result = false;
        EXPECT_TRUE(replay_corpus::shows_alike(r, &verdict, &on_result))
            << name << " (" << replay_corpus::describe(r, on_result) << "): " << verdict << RERECORD;
    }
}

TEST(replay_corpus, the_scripted_games_record_the_same_files) {
    const std::vector<std::string> names = corpus_files();
    for (const replay_corpus::scripted_game& g : replay_corpus::games()) {
        SCOPED_TRACE(g.file);
        EXPECT_TRUE(std::find(names.begin(), names.end(), g.file) != names.end()) << g.file << " is missing" << RERECORD;
        replay::record r;
        std::string why;
        ASSERT_TRUE(g.play("recorded", r, &why)) << g.file << " (" << g.what << "): " << why;
        std::string kept;
        if (!read_text_file((CORPUS + "/" + g.file).c_str(), replay::MAX_FILE_BYTES, &kept)) continue;
        EXPECT_EQ(replay::to_text(r), kept) << g.file << " (" << g.what << ") records otherwise now" << RERECORD;
    }
}

} // namespace
