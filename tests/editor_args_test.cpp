// Tests of the map editor's command line: what each argument list asks for and what is printed.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "editor_args.h"

namespace {

// The program name goes in front as argv[0], so each case lists only the arguments; args is a
// copy, so the table is left untouched.
EditorCommand parse(std::vector<const char*> args, std::string* complaint) {
    args.insert(args.begin(), "Brelion-CustomMaps");
    return parse_editor_args(static_cast<int>(args.size()), args.data(), complaint);
}

// Each row gives an argument list, the command it yields, the exit status (2 for bad arguments,
// else 0) and the complaint written.
TEST(EditorCommandLine, EachArgumentListAsksForOneThing) {
    const struct {
        std::vector<const char*> args;
        EditorCommand command;
        int status;
        const char* complaint; // "" when there is none
    } cases[] = {
        {{}, EDITOR_RUN, 0, ""},
        {{"--help"}, EDITOR_HELP, 0, ""},
        {{"-h"}, EDITOR_HELP, 0, ""},
        {{"--version"}, EDITOR_VERSION, 0, ""},
        {{"--help", "--bogus"}, EDITOR_HELP, 0, ""},   // the first that decides wins
        {{"--version", "--help"}, EDITOR_VERSION, 0, ""},
        {{"--bogus", "--help"}, EDITOR_BAD_ARGS, 2, "unknown switch \"--bogus\""},
        {{"--Help"}, EDITOR_BAD_ARGS, 2, "unknown switch \"--Help\""},
        {{"--help=1"}, EDITOR_BAD_ARGS, 2, "unknown switch \"--help=1\""},
        {{"-"}, EDITOR_BAD_ARGS, 2, "unknown switch \"-\""},
        {{"--test"}, EDITOR_BAD_ARGS, 2, "unknown switch \"--test\""}, // the game's, not the editor's
        {{"map.txt"}, EDITOR_BAD_ARGS, 2, "unexpected argument \"map.txt\""},
        {{""}, EDITOR_BAD_ARGS, 2, "unexpected argument \"\""},
    };
    for (const auto& c : cases) {
        // The trace names the failing case by its first argument.
        std::string label = c.args.empty() ? std::string("(none)") : std::string(c.args[0]);
        SCOPED_TRACE(label);
        std::string complaint;
        EditorCommand got = parse(c.args, &complaint);
        EXPECT_EQ(got, c.command);
        EXPECT_EQ(editor_args_exit_status(got), c.status);
        EXPECT_EQ(complaint, c.complaint);
    }
    // No place for the complaint, and a missing argument string, are taken too.
    EXPECT_EQ(parse({"--bogus"}, nullptr), EDITOR_BAD_ARGS);
    // argc counts the null entry as the one argument.
    const char* with_null[] = {"Brelion-CustomMaps", nullptr};
    EXPECT_EQ(parse_editor_args(2, with_null, nullptr), EDITOR_BAD_ARGS);
}

TEST(EditorCommandLine, UsageHasOneLinePerSwitchAndVersionIsTheProjects) {
    std::string usage = editor_usage();
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(usage.back(), '\n');
    std::vector<std::string> lines;
    std::istringstream in(usage);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Each name must stand as a whitespace-separated word exactly once in the whole usage text;
    // "-h," with its comma is how the short switch stands as a word there.
    for (const char* name : {"--help", "-h,", "--version"}) {
        int found = 0;
        for (const std::string& line : lines) {
            std::istringstream words(line);
            for (std::string word; words >> word;) found += word == name;
        }
        EXPECT_EQ(found, 1) << name;
    }

    std::string version = editor_version_text();
    const std::string prefix = "Brelion-CustomMaps ";
    // The version line is the program name, a space and a number that starts with a digit, holds a
    // dot and ends in a line end; at least two characters keep the first digit apart from the
    // newline.
    ASSERT_EQ(version.compare(0, prefix.size(), prefix), 0) << version;
    std::string number = version.substr(prefix.size());
    ASSERT_GE(number.size(), 2u);
    EXPECT_EQ(number.back(), '\n');
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(number[0]))) << version;
    EXPECT_NE(number.find('.'), std::string::npos) << version;
}

} // namespace
