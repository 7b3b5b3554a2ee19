// How both programs replace their files (the save file and map.txt): two saves at once, names
// left or planted where a temporary file could go, and the file's mode across a rewrite.
#include "editor.h"
#include "persist_temp_dir.h"
#include "save_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns the whole file byte for byte; a missing or unreadable file gives an empty string, which
// the tearing test counts separately.
std::string read_text(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Sorting makes the listing comparable with an expected vector regardless of the order the
// directory returns.
std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One program's writer, saving one of two contents; the second is several times longer, so a
// file made of parts of both, or cut short, never equals either.
struct file_writer {
    const char* file_name;
    // which is 0 or 1 and picks one of the two contents described above.
    bool (*save)(const std::string& path, int which);
};

bool save_game(const std::string& path, int which)
{
    SaveData data;
    data.user_color = which;
    // Content 1 holds 200 scores and content 0 holds 3, which gives the large difference in
    // length.
    for (int i = 0; i < (which ? 200 : 3); i++)
        data.scores["stage_" + std::to_string(i)] = 1000 * which + i;
    return write_save_data_file(data, path.c_str());
}

bool save_map(const std::string& path, int which)
{
    MapEditor m;
    m.name = which ? "Second" : "First";
    for (int k = 0; k < (which ? kMaxCubes : 2); k++)
        m.toggle_cube(2 * (k % 13) - 12, 2 * (k / 13), 0);
    return m.save(path);
}

// Both programs' writers go through every test below.
const file_writer WRITERS[] = {{SAVE_FILE_NAME, save_game}, {"map.txt", save_map}};

// What the writer puts in a file of its own.
std::string content_of(const file_writer& w, int which)
{
    // The reference copy is written in a directory of its own, so making it never touches the file
    // under test.
    persist_temp_dir elsewhere;
    std::string path = elsewhere.file(w.file_name);
    // An empty result stands for a failed save; callers assert that it is not empty.
    return w.save(path, which) ? read_text(path) : std::string();
}

TEST(FileWrites, TwoProcessesSavingAtOnceNeverTearTheFile)
{
    using clock = std::chrono::steady_clock;
    for (const file_writer& w : WRITERS) {
        SCOPED_TRACE(w.file_name);
        persist_temp_dir temp;
        ASSERT_FALSE(temp.path.empty());
        const std::string path = temp.file(w.file_name);
        const std::string want[2] = {content_of(w, 0), content_of(w, 1)};
        ASSERT_FALSE(want[0].empty());
        // Saving once first means the reader's early reads find content 0 instead of counting a
        // missing file as torn.
        ASSERT_TRUE(w.save(path, 0));

        // Two windows closed together: each process saves its own content over and over while
        // this one reads the file as any other program would.
        const clock::time_point until = clock::now() + std::chrono::milliseconds(2000);
        pid_t savers[2];
        for (int which = 0; which < 2; which++) {
            // fork returns 0 in the child, which runs the save loop; the parent only records the
            // pid.
            savers[which] = fork();
            ASSERT_GE(savers[which], 0);
            if (savers[which] == 0) {
                int saved = 0, failed = 0;
                while (clock::now() < until)
                    (w.save(path, which) ? saved : failed)++;
                // _exit skips the atexit handlers and stream flushing that the child shares with
                // the parent test process; exit code 0 means at least one save and no failure.
                _exit(saved > 0 && failed == 0 ? 0 : 1);
            }
        }
        int reads = 0, torn = 0, empty = 0;
        while (clock::now() < until) {
            std::string got = read_text(path);
            reads++;
            // Any read matching neither full content counts as torn; empty reads are tallied too,
            // to tell a vanished file from a mixed one.
            if (got != want[0] && got != want[1]) {
                torn++;
                empty += got.empty();
            }
        }
        for (pid_t saver : savers) {
            int status = 0;
            // Reaps each child; a child that failed to fork was already caught by ASSERT_GE.
            ASSERT_EQ(saver, waitpid(saver, &status, 0));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed while the other ran";
        }
        EXPECT_EQ(0, torn) << torn << " of " << reads << " reads found neither content, " << empty << " of them empty";
        // every save took its temporary file away with it
        EXPECT_EQ(std::vector<std::string>{w.file_name}, entries(temp.path));
    }
}

TEST(FileWrites, LeftoverTemporaryNamesAreNeitherFollowedNorInTheWay)
{
    enum { LINK, FILE, FOLDER };
    const char* kinds[] = {"a link to another file", "a file", "a folder"};
    for (const file_writer& w : WRITERS) {
        for (int kind : {LINK, FILE, FOLDER}) {
            SCOPED_TRACE(std::string(w.file_name) + ".tmp is " + kinds[kind]);
            persist_temp_dir temp;
            ASSERT_FALSE(temp.path.empty());
            const std::string path = temp.file(w.file_name);
            const std::string stale = path + ".tmp";
            const std::string victim = temp.file("victim.txt");
            const std::string victim_text = "somebody else's file\n";
            write_text(victim, victim_text);
            // The first save happens before the leftover is planted, so the save under test
            // replaces an existing file.
            ASSERT_TRUE(w.save(path, 0));
            if (kind == LINK)
                ASSERT_EQ(0, symlink(victim.c_str(), stale.c_str()));
            else if (kind == FILE)
                write_text(stale, victim_text);
            else
                ASSERT_EQ(0, mkdir(stale.c_str(), 0755));

            EXPECT_TRUE(w.save(path, 1));
            EXPECT_TRUE(read_text(victim) == victim_text) << "the save wrote through the link";
            struct stat st;
            // lstat, unlike stat, reports a link itself, so a save that left a symlink at the path
            // would fail the S_ISREG check.
            ASSERT_EQ(0, lstat(path.c_str(), &st));
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "the saved file is no longer a plain file";
            EXPECT_TRUE(read_text(path) == content_of(w, 1)) << "the save did not arrive";
            // what was left there is somebody else's too, and stays as it was
            bool left = lstat(stale.c_str(), &st) == 0;
            EXPECT_TRUE(left) << "the leftover is gone";
            if (left) {
                EXPECT_EQ(kind == LINK, S_ISLNK(st.st_mode));
                EXPECT_EQ(kind == FOLDER, S_ISDIR(st.st_mode));
            }
            if (kind == FILE) {
                EXPECT_EQ(victim_text, read_text(stale));
            }
        }
    }
}

TEST(FileWrites, RewriteKeepsTheFileModeAndANewFileFollowsTheUmask)
{
    const struct {
        int mode_before; // -1: no file yet
        mode_t umask_bits;
        mode_t mode_after;
    } cases[] = {
        {0640, 022, 0640},
        {0600, 022, 0600},
        {0666, 022, 0666},
        {0604, 077, 0604},
        {-1, 022, 0644},
        {-1, 027, 0640},
    };
    for (const file_writer& w : WRITERS) {
        for (const auto& c : cases) {
            std::ostringstream label;
            // std::oct stays in effect for the later insertions, so both the mode and the umask
            // print in octal.
            label << w.file_name << std::oct;
            if (c.mode_before < 0)
                label << ", new";
            else
                label << ", mode 0" << c.mode_before;
            label << ", umask 0" << c.umask_bits;
            SCOPED_TRACE(label.str());
            persist_temp_dir temp;
            ASSERT_FALSE(temp.path.empty());
            const std::string path = temp.file(w.file_name);
            if (c.mode_before >= 0) {
                ASSERT_TRUE(w.save(path, 0));
                // The chmod after the first save sets the mode that the second save must keep.
                ASSERT_EQ(0, chmod(path.c_str(), (mode_t)c.mode_before));
            }
            // umask applies to the whole process, so it is restored immediately after the save and
            // before any assertion can end the case early.
            mode_t old_umask = umask(c.umask_bits);
            bool saved = w.save(path, 1);
            umask(old_umask);
            ASSERT_TRUE(saved);
            struct stat st;
            ASSERT_EQ(0, stat(path.c_str(), &st));
            // Masking with 07777 drops the file type bits and keeps the permission, setuid, setgid
            // and sticky bits.
            EXPECT_EQ(c.mode_after, st.st_mode & 07777) << std::oct << "0" << c.mode_after << " wanted, 0"
                                                        << (st.st_mode & 07777) << " found";
        }
    }
}

} // namespace
