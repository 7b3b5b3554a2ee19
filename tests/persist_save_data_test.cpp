// Save file: reading hand-edited files, the exact written format, stage keys and safe replacement.
#include "game_data.h"
#include "persist_temp_dir.h"
#include "save_data.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class SaveFileTest : public ::testing::Test {
protected:
    persist_temp_dir temp;
    std::string dir = temp.path;
    std::string path = temp.file(SAVE_FILE_NAME);

    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    void write_text(const std::string& file, const std::string& text)
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    std::string read_text(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    SaveData load(const std::string& text)
    {
        write_text(path, text);
        return load_save_data_file(path.c_str());
    }
    // Everything in the folder, sorted: a save leaves nothing beside its file.
    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

void expect_same(const SaveData& want, const SaveData& got, const std::string& label)
{
    SCOPED_TRACE(label);
    EXPECT_EQ(want.version, got.version);
    EXPECT_EQ(want.user_color, got.user_color);
    EXPECT_EQ(want.user_difficulty, got.user_difficulty);
    EXPECT_EQ(want.user_sound, got.user_sound);
    EXPECT_EQ(want.user_volume, got.user_volume);
    EXPECT_EQ(want.user_stage, got.user_stage);
    EXPECT_EQ(want.fullscreen, got.fullscreen);
    EXPECT_EQ(want.scores, got.scores);
    EXPECT_EQ(want.keys.save_lines(), got.keys.save_lines());
}

TEST_F(SaveFileTest, ReadsHandEditedLines)
{
    struct reading_case {
        const char* text;
        void (*expect)(SaveData&); // turns the defaults into the expected record
    };
    const reading_case cases[] = {
        {"user_volume = 250  \n", [](SaveData& d) { d.user_volume = 100; }},
        {"user_volume=-7\n", [](SaveData& d) { d.user_volume = 0; }},
        {"user_sound=yes\n", [](SaveData& d) { d.user_sound = false; }},
        {"user_sound=0\nuser_sound=2\nfullscreen=1\n", [](SaveData& d) { d.fullscreen = true; }},
        {"USER_COLOR=2\nUser_stage=9\n", [](SaveData&) {}},
        {"score.cube=5\nscore.cube=7\n", [](SaveData& d) { d.scores["cube"] = 7; }},
        {"score.=4\nscore.Death_Star=12\n", [](SaveData& d) { d.scores[""] = 4; d.scores["Death_Star"] = 12; }},
        {"user_stage=0\n", [](SaveData&) {}},
        {"user_stage=-4\nuser_color=2\nuser_difficulty=1\n",
         [](SaveData& d) { d.user_color = 2; d.user_difficulty = 1; }},
        // A comment only when "#" comes first; leading blanks make an unknown key.
        {"#user_color=2\n  #user_difficulty=1\n", [](SaveData&) {}},
        {"user_color\nuser_color=\n=3\n\n", [](SaveData&) {}},
        {"user_color=\t12abc\r\nversion=x\r\n", [](SaveData& d) { d.user_color = 12; d.version = 0; }},
        {"user_color=99999999999999\nuser_difficulty=-99999999999999\n",
         [](SaveData& d) { d.user_color = 2147483647; d.user_difficulty = -2147483647 - 1; }},
        {"score.v=1=2\n", [](SaveData& d) { d.scores["v"] = 1; }},
    };
    for (const reading_case& c : cases) {
        SaveData want;
        c.expect(want);
        expect_same(want, load(c.text), c.text);
    }
}

TEST_F(SaveFileTest, MissingFileGivesDefaults)
{
    expect_same(SaveData(), load_save_data_file((dir + "/nothing.txt").c_str()), "missing");
    EXPECT_EQ(1, load_save_data_file(nullptr).user_stage);
}

TEST_F(SaveFileTest, LongLineIsReadInPieces)
{
    // 300 characters: the first 255 form one piece, the other 45 (with the line end) another.
    std::string first = "user_color=7";
    first.resize(SAVE_LINE_BUFFER - 1, ' ');
    std::string second = "user_volume=42";
    second.resize(45, ' ');
    ASSERT_EQ(300u, (first + second).size());
    SaveData got = load(first + second + "\n");
    EXPECT_EQ(7, got.user_color);
    EXPECT_EQ(42, got.user_volume);
}

TEST_F(SaveFileTest, WritesTheCatalogueFileInKeyOrder)
{
    SaveData data;
    data.user_color = 2;
    data.user_difficulty = 1;
    data.user_sound = false;
    data.user_volume = 70;
    data.user_stage = 12;
    data.fullscreen = true;
    for (int i = 0; i < kCatalogueStages; i++)
        data.scores[save_key_for_stage_name(LEVEL_TABLE[i].name)] = 1000 + i;

    std::string want =
        "# Brelion save data -- plain text, safe to hand-edit\n"
        "version=1\nuser_color=2\nuser_difficulty=1\nuser_sound=0\nuser_volume=70\nuser_stage=12\nfullscreen=1\n";
    const char* order[] = {"angry_snake", "blender", "castle", "corner", "crazy_cross", "cross", "cube",
                           "curve", "death_stairs", "death_star", "donut", "double", "helix", "keops",
                           "knot", "magnet", "piramid", "shoes", "snake", "stairs", "star", "tetris",
                           "tomb", "tripod", "v"};
    for (const char* key : order)
        want += std::string("score.") + key + "=" + std::to_string(data.scores[key]) + "\n";
    // then every binding in a fixed order, a changed one among them
    ASSERT_EQ(BIND_DONE, data.keys.bind(BIND_SEAT3_JOIN, SDLK_RSHIFT));
    want += "key.seat1.left=LEFT\nkey.seat1.right=RIGHT\nkey.seat1.join=ENTER\n"
            "key.seat2.left=A\nkey.seat2.right=D\nkey.seat2.join=W\n"
            "key.seat3.left=J\nkey.seat3.right=L\nkey.seat3.join=RIGHT SHIFT\n"
            "key.seat4.left=KEYPAD 4\nkey.seat4.right=KEYPAD 6\nkey.seat4.join=KEYPAD 8\n"
            "key.solo.left=A\nkey.solo.right=D\nkey.solo.view=V\n";
    ASSERT_TRUE(write_save_data_file(data, path.c_str()));
    std::string got = read_text(path);
    EXPECT_EQ(want, got);
    EXPECT_EQ(48, std::count(got.begin(), got.end(), '\n'));
    EXPECT_EQ(std::vector<std::string>{SAVE_FILE_NAME}, entries()) << "temporary file left behind";

    expect_same(data, load_save_data_file(path.c_str()), "read back");
}

// A file from before the keys could be chosen: everything reads as before, the keys are the
// defaults, and the next save writes the same lines with the bindings after them.
TEST_F(SaveFileTest, FileWithoutKeyLinesReadsAsBefore)
{
    const std::string old_file = "# Brelion save data -- plain text, safe to hand-edit\n"
                                 "version=1\nuser_color=1\nuser_difficulty=1\nuser_sound=1\nuser_volume=60\n"
                                 "user_stage=7\nfullscreen=0\nscore.cube=420\nscore.v=111111\n";
    SaveData got = load(old_file);
    EXPECT_TRUE(got.keys == key_bindings());
    EXPECT_EQ(1, got.user_color);
    EXPECT_EQ(7, got.user_stage);
    EXPECT_EQ(420, got.scores["cube"]);
    EXPECT_EQ(old_file + key_bindings().save_lines(), format_save_data(got));
}

// Hand-edited key lines: names in any case and with blanks are read; a name that is no key, a
// key the screens keep, or a key two live bindings would share puts the binding back to its
// default, and the file never leaves two bindings read side by side on one key.
TEST_F(SaveFileTest, HandEditedKeyLinesFallBackToTheDefaults)
{
    struct key_case {
        const char* text;
        std::vector<std::pair<int, int>> want; // bindings that differ from the defaults
    };
    const key_case cases[] = {
        {"key.seat2.left=K\n", {{BIND_SEAT2_LEFT, SDLK_k}}},
        {"key.seat2.left =  keypad 0 \r\nkey.solo.view=right shift\n",
         {{BIND_SEAT2_LEFT, SDLK_KP_0}, {BIND_SOLO_VIEW, SDLK_RSHIFT}}},
        {"key.seat2.left=K\nkey.seat2.left=M\n", {{BIND_SEAT2_LEFT, SDLK_m}}},  // the later line wins
        {"key.seat2.left=NOSUCHKEY\n", {}},
        {"key.seat2.left=\x01\xff garbage\n", {}},
        {"key.seat2.left=KK\nkey.seat1.join=A B\n", {}},
        {"key.seat9.left=K\nkey.seat1=K\nkey.=K\nKEY.SEAT2.LEFT=K\n", {}},   // no such binding
        {"key.seat2.left=ESC\nkey.seat3.join=S\nkey.solo.left=W\nkey.solo.right=1\n", {}}, // kept by the screens
        {"key.seat2.join=ENTER\nkey.seat3.left=LEFT\n", {}},  // the first seat's defaults are its own
        // the default J of seat 3 stays, the stranger goes back
        {"key.seat2.left=J\n", {}},
        // two changed bindings on one key: the later goes back, the earlier keeps it
        {"key.seat2.left=K\nkey.seat4.join=K\n", {{BIND_SEAT2_LEFT, SDLK_k}}},
        // A moves from seat 2 to seat 3 once seat 2 has another key; while seat 2 keeps its
        // default A, seat 3 goes back to J, also when seat 2's line is bad
        {"key.seat3.left=A\nkey.seat2.left=K\n", {{BIND_SEAT2_LEFT, SDLK_k}, {BIND_SEAT3_LEFT, SDLK_a}}},
        {"key.seat3.left=A\nkey.seat2.left=NOSUCHKEY\n", {}},
        // swapped on purpose, both away from their defaults: nothing clashes
        {"key.seat2.left=D\nkey.seat2.right=A\n", {{BIND_SEAT2_LEFT, SDLK_d}, {BIND_SEAT2_RIGHT, SDLK_a}}},
        {"key.solo.view=D\n", {}},  // the one player's right key already
        // the one player's keys may be another seat's, but not the first seat's turns
        {"key.solo.left=J\nkey.solo.right=L\n", {{BIND_SOLO_LEFT, SDLK_j}, {BIND_SOLO_RIGHT, SDLK_l}}},
        {"key.seat1.left=K\nkey.solo.right=K\n", {{BIND_SEAT1_LEFT, SDLK_k}}},
    };
    for (const key_case& c : cases) {
        int want[BIND_COUNT];
        for (int id = 0; id < BIND_COUNT; ++id) want[id] = key_bindings::default_key(id);
        for (const auto& b : c.want) want[b.first] = b.second;
        SaveData got = load(c.text);
        for (int id = 0; id < BIND_COUNT; ++id)
            EXPECT_EQ(key_name(got.keys.key(id)), std::string(key_name(want[id]))) << c.text << binding_label(id);
        EXPECT_TRUE(got.keys.valid()) << c.text;
        EXPECT_EQ(1, got.user_stage) << c.text; // the other settings are untouched
    }
}

TEST_F(SaveFileTest, BooleansAreWrittenAsZeroOrOne)
{
    SaveData data = load("user_sound=2\nfullscreen=-3\n");
    ASSERT_TRUE(write_save_data_file(data, path.c_str()));
    std::string text = read_text(path);
    EXPECT_NE(std::string::npos, text.find("\nuser_sound=1\n"));
    EXPECT_NE(std::string::npos, text.find("\nfullscreen=1\n"));
}

TEST_F(SaveFileTest, FailedWriteKeepsThePreviousSave)
{
    const std::string old_text = "# mine\nuser_color=2\nscore.cube=4321\n";
    SaveData fresh;
    for (int i = 0; i < 200; i++)
        fresh.scores["stage_" + std::to_string(i)] = i;

    // The temporary file cannot be created: the folder is closed to the user.
    write_text(path, old_text);
    ASSERT_EQ(0, chmod(dir.c_str(), 0755));
    ASSERT_EQ(0, chmod(path.c_str(), 0666));
    EXPECT_EQ(0, run_as_ordinary_user([&] { return write_save_data_file(fresh, path.c_str()) ? 1 : 0; }));
    EXPECT_EQ(old_text, read_text(path));

    // The disk fills up part-way through the new content.
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old_limit));
    rlimit small = old_limit;
    small.rlim_cur = 100;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    bool written = write_save_data_file(fresh, path.c_str());
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(old_text, read_text(path));
    EXPECT_EQ(std::vector<std::string>{SAVE_FILE_NAME}, entries()) << "temporary file left behind";

    // A directory that does not exist: nothing is written, nothing breaks.
    EXPECT_FALSE(write_save_data_file(fresh, (dir + "/missing/brelion_save.txt").c_str()));

    // After the failures a normal save replaces the old file.
    ASSERT_TRUE(write_save_data_file(fresh, path.c_str()));
    expect_same(fresh, load_save_data_file(path.c_str()), "after recovery");
}

TEST_F(SaveFileTest, SaveTheGameMayNotReadOrWriteIsKeptForTheWholeRun)
{
    // Start-up and two later saves, as the user who plays: root could read and write anything.
    const std::string old_text = "# mine\nuser_color=2\nscore.cube=4321\n";
    SaveData fresh;
    fresh.user_volume = 10;
    const struct {
        const char* label;
        int mode;        // -1: no file
        bool users_own;  // else root's when the tests run as root
        int state;
        bool read;       // the game starts with the file's progress
        bool replaced;
        bool oversized = false; // a save with more stuck to it than a save can hold
    } cases[] = {
        {"unreadable, another owner's", 0000, false, SAVE_FILE_UNREADABLE, false, false},
        {"write-only", 0200, true, SAVE_FILE_UNREADABLE, false, false},
        {"read-only", 0444, true, SAVE_FILE_READ_ONLY, true, false},
        {"the user's own", 0644, true, SAVE_FILE_USABLE, true, true},
        {"none yet", -1, true, SAVE_FILE_ABSENT, false, true},
        {"too big to read", 0644, true, SAVE_FILE_UNREADABLE, false, false, true},
    };
    ASSERT_EQ(0, chmod(dir.c_str(), 0777));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove(path.c_str());
        const std::string before = c.oversized ? old_text + std::string(SAVE_FILE_MAX_BYTES, '#') : old_text;
        if (c.mode >= 0) {
            write_text(path, before);
            ASSERT_EQ(0, chmod(path.c_str(), (mode_t)c.mode));
            if (c.users_own && geteuid() == 0) {
                ASSERT_EQ(0, chown(path.c_str(), 65534, 65534));
            }
        }
        int got = run_as_ordinary_user([&] {
            if (chdir(dir.c_str()) != 0)
                return 254;
            int state = -1;
            save_file file;
            SaveData data = file.load_at_start(&state);
            bool wrote = file.write(fresh);
            wrote = file.write(fresh) && wrote;
            return state | (data.user_color == 2 ? 4 : 0) | (wrote ? 8 : 0);
        });
        ASSERT_GE(got, 0) << "the child could not run as an ordinary user";
        ASSERT_NE(254, got);
        EXPECT_EQ(c.state, got & 3);
        EXPECT_EQ(c.read, (got & 4) != 0);
        EXPECT_EQ(c.replaced, (got & 8) != 0);
        chmod(path.c_str(), 0644);
        EXPECT_TRUE((c.replaced ? format_save_data(fresh) : before) == read_text(path));
    }
}

TEST_F(SaveFileTest, DefaultFileNameIsInTheWorkingDirectory)
{
    SaveData data;
    data.user_volume = 30;
    bool ok = false;
    SaveData back;
    ASSERT_TRUE(temp.run_inside([&] {
        ok = save_file().write(data);
        back = load_save_data();
    }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(30, back.user_volume);
    EXPECT_EQ(0, access(path.c_str(), F_OK));
}

// What read_text_file made of one path. The call runs in a child process with an alarm, so
// one that blocks or never ends fails its case instead of hanging the suite.
struct read_outcome {
    bool finished = false; // the child returned on its own
    bool usable = false;
    std::string text;
    std::vector<std::string> warnings; // its lines on stderr
};

read_outcome read_in_child(const persist_temp_dir& temp, const std::string& path, size_t max_bytes,
                           bool as_ordinary_user)
{
    const std::string text_file = temp.file("child_text");
    const std::string warning_file = temp.file("child_stderr");
    std::remove(text_file.c_str());
    std::remove(warning_file.c_str());
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        alarm(10);
        FILE* out = std::fopen(text_file.c_str(), "wb");
        if (!out || !std::freopen(warning_file.c_str(), "w", stderr))
            _exit(3);
        // root reads every file whatever its mode, so the unreadable case drops its rights
        const uid_t nobody = 65534;
        if (as_ordinary_user && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(3);
        std::string text = "left over";
        bool usable = read_text_file(path.c_str(), max_bytes, &text);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        std::fflush(stderr);
        _exit(usable ? 0 : 1);
    }
    read_outcome got;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return got;
    got.finished = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    got.usable = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream text_in(text_file, std::ios::binary);
    std::stringstream text;
    text << text_in.rdbuf();
    got.text = text.str();
    std::ifstream warning_in(warning_file);
    for (std::string line; std::getline(warning_in, line);)
        got.warnings.push_back(line);
    return got;
}

TEST(ReadTextFileTest, TakesOnlySmallRegularFiles)
{
    persist_temp_dir temp;
    ASSERT_FALSE(temp.path.empty());
    // the ordinary user of the unreadable case has to reach the files
    ASSERT_EQ(0, chmod(temp.path.c_str(), 0777));
    const size_t limit = 64;
    // a NUL byte and a carriage return come through untouched
    const char plain_bytes[] = "user_volume=3\r\nname\0x\n";
    const std::string plain(plain_bytes, sizeof plain_bytes - 1);
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(temp.file(name), std::ios::binary) << text;
        return temp.file(name);
    };
    auto fifo = [&](const char* name) {
        mkfifo(temp.file(name).c_str(), 0666);
        return temp.file(name);
    };
    auto link = [&](const char* target, const char* name) {
        symlink(target, temp.file(name).c_str());
        return temp.file(name);
    };
    auto directory = [&](const char* name) {
        mkdir(temp.file(name).c_str(), 0755);
        return temp.file(name);
    };
    auto unreadable = [&](const char* name) {
        std::string path = write(name, "user_volume=3\n");
        chmod(path.c_str(), 0);
        return path;
    };

    const struct {
        const char* label;
        std::string path;
        bool usable;
        std::string text;
        bool warns; // a missing file is the normal case and stays quiet
        bool as_ordinary_user;
    } cases[] = {
        {"missing", temp.file("none.txt"), false, "", false, false},
        {"plain", write("plain.txt", plain), true, plain, false, false},
        {"empty", write("empty.txt", ""), true, "", false, false},
        {"at the limit", write("full.txt", std::string(limit, '#')), true, std::string(limit, '#'), false, false},
        {"one byte over", write("over.txt", std::string(limit + 1, '#')), false, "", true, false},
        {"fifo without a writer", fifo("fifo"), false, "", true, false},
        {"link to /dev/zero", link("/dev/zero", "zero"), false, "", true, false},
        {"/dev/zero", "/dev/zero", false, "", true, false},
        {"directory", directory("dir"), false, "", true, false},
        {"link to a plain file", link("plain.txt", "link"), true, plain, false, false},
        {"unreadable", unreadable("locked.txt"), false, "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        read_outcome got = read_in_child(temp, c.path, limit, c.as_ordinary_user);
        ASSERT_TRUE(got.finished) << "the read did not return";
        EXPECT_EQ(c.usable, got.usable);
        EXPECT_EQ(c.text, got.text);
        if (!c.warns) {
            EXPECT_TRUE(got.warnings.empty()) << got.warnings.front();
        } else {
            // one line, naming the file
            ASSERT_EQ(1u, got.warnings.size());
            EXPECT_NE(std::string::npos, got.warnings[0].find(c.path)) << got.warnings[0];
        }
    }
}

TEST(SaveKeyTest, StageNamesBecomeKeys)
{
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"death star", "death_star"}, {"crazy cross", "crazy_cross"}, {"Cube", "cube"},
        {"My Map 2", "my_map_2"},     {"a=b", "a=b"},                 {"", ""},
        {nullptr, ""},                {"\xC9t\xE9", "\xC9t\xE9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, save_key_for_stage_name(c.name)) << (c.name ? c.name : "(null)");
}

// Every name a map file can give comes back from the save file whole, under a key no
// catalogue stage has.
TEST_F(SaveFileTest, CustomStageKeysComeBackThroughTheFile)
{
    std::string longest_escaped; // the longest name a map file gives, all of it escaped
    for (int i = 0; i < 31; i++)
        longest_escaped += "%3D";
    const struct {
        std::string name;
        std::string key;
    } cases[] = {
        {"Cube", "custom:Cube"},
        {"cube", "custom:cube"},
        {"death star", "custom:death%20star"},
        {"a=b", "custom:a%3Db"},
        {"=", "custom:%3D"},
        {"100%", "custom:100%25"},
        {"%3D", "custom:%253D"},
        {" lead and trail ", "custom:%20lead%20and%20trail%20"},
        {"tab	here", "custom:tab%09here"},
        {"\x01\x1f\x7f", "custom:%01%1F%7F"},
        {"\xC3\xA9t\xC3\xA9", "custom:%C3%A9t%C3%A9"},
        {"#1 custom:x", "custom:#1%20custom:x"},
        {"score.v=1", "custom:score.v%3D1"},
        {std::string(31, '='), "custom:" + longest_escaped},
    };
    SaveData data;
    int record = 1;
    for (const auto& c : cases) {
        const std::string key = save_key_for_custom_stage(c.name.c_str());
        EXPECT_EQ(c.key, key) << c.name;
        std::string back;
        EXPECT_TRUE(custom_stage_name_from_key(key, &back)) << key;
        EXPECT_EQ(c.name, back) << key;
        for (const stage_entry& entry : LEVEL_TABLE)
            EXPECT_NE(save_key_for_stage_name(entry.name), key);
        data.scores[key] = record++;
    }
    ASSERT_TRUE(write_save_data_file(data, path.c_str()));
    expect_same(data, load_save_data_file(path.c_str()), "through the file");
}

TEST(SaveKeyTest, CustomStageKeysThatNameNoStage)
{
    const struct {
        const char* key;
        bool named;
        const char* name;
    } cases[] = {
        {"custom:a%3db", true, "a=b"},       // hand-written hex in lower case
        {"custom:My Stage", true, "My Stage"}, // a blank written as itself
        {"custom:", true, ""},
        {"cube", false, ""},
        {"Custom:x", false, ""},
        {"custom:%", false, ""},
        {"custom:%4", false, ""},
        {"custom:x%G1", false, ""},
        {"custom:%00", false, ""},
    };
    for (const auto& c : cases) {
        std::string name = "unchanged";
        EXPECT_EQ(c.named, custom_stage_name_from_key(c.key, &name)) << c.key;
        EXPECT_EQ(c.named ? c.name : "unchanged", name) << c.key;
    }
}

TEST(TrimTest, RemovesBlanksAtBothEnds)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  a b \t\r\n", "a b"}, {"\t\r\n ", ""}, {"", ""}, {"x", "x"}, {"\nx\n", "x"}, {"\vx", "\vx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, trim(c.in)) << "[" << c.in << "]";
}

} // namespace
