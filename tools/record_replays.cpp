// record_replays.cpp - plays the corpus's scripted games again and writes their replays, for when
// the rules changed on purpose: the files it writes are then reviewed (git diff) and committed.
//
//   record_replays [folder]     (default: tests/replays of the source folder it was built from)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "replay_corpus.h"
#include "text_file.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: record_replays [folder]   (default %s)\n", replay_corpus::FOLDER);
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string shown = argc == 2 ? argv[1] : replay_corpus::FOLDER;
    const fs::path folder = argc == 2 ? fs::absolute(shown, ec) : fs::path(BRELION_SOURCE_DIR) / replay_corpus::FOLDER;
    if (ec || (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec))) {
        std::fprintf(stderr, "record_replays: cannot make the folder %s\n", shown.c_str());
        return 1;
    }
    // The games write their saves and the recorder its own copies into the working folder:
    // a scratch one, never the source tree.
    std::string scratch = (fs::temp_directory_path() / "brelion-record-XXXXXX").string();
    if (!mkdtemp(&scratch[0]) || chdir(scratch.c_str()) != 0) {
        std::fprintf(stderr, "record_replays: cannot make a scratch folder\n");
        return 1;
    }
    int written = 0, failed = 0;
    for (const replay_corpus::scripted_game& g : replay_corpus::games()) {
        replay::record r;
        std::string why;
        // what the games print as they go (an online match's end) stays out of the listing
        std::fflush(stdout);
        const int listing = dup(STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        const bool played = g.play(scratch + "/recorded", r, &why);
        std::fflush(stdout);
        if (listing >= 0) dup2(listing, STDOUT_FILENO);
        if (quiet >= 0) close(quiet);
        if (listing >= 0) close(listing);
        if (!played) {
            std::printf("FAILED %s: %s\n", g.file, why.c_str());
            ++failed;
            continue;
        }
        std::string verdict;
        bool on_result = false;
        if (!replay_corpus::shows_alike(r, &verdict, &on_result)) {
            std::printf("FAILED %s: shown again, %s\n", g.file, verdict.c_str());
            ++failed;
            continue;
        }
        const fs::path path = folder / g.file;
        if (!write_file_atomically(path.c_str(), replay::to_text(r))) {
            std::printf("FAILED %s: cannot write %s\n", g.file, path.c_str());
            ++failed;
            continue;
        }
        std::printf("%s/%s: %s\n", shown.c_str(), g.file, replay_corpus::describe(r, on_result).c_str());
        ++written;
    }
    if (chdir(folder.c_str()) == 0) fs::remove_all(scratch, ec);
    std::printf("re-recorded %d replays into %s: review and commit them on purpose\n", written, shown.c_str());
    if (failed) std::printf("%d scripted games FAILED to record\n", failed);
    return failed ? 1 : 0;
}
