// The game's command line: which switches start what, and which lines are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

// Builds an argv the way a C runtime would: the words in order, then a trailing null that argc
// does not count. The first word stands in the program-name slot, so it is skipped whatever it
// says, as the "--test" row below shows.
command_line parse(const std::vector<const char*>& args)
{
    std::vector<char*> argv;
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    return parse_command_line((int)args.size(), argv.data());
}

// Makes a failure label from the arguments, each followed by a space, e.g. {"brelion", "--test"}
// gives "brelion --test ".
std::string joined(const std::vector<const char*>& args)
{
    std::string line;
    for (const char* a : args)
        line += std::string(a) + " ";
    return line;
}

// Each row gives the argument words and the expected command, self-check flag and network role;
// the order of switches does not matter, and a later help switch outranks version.
TEST(CommandLine, ChoosesWhatToDo)
{
    struct {
        std::vector<const char*> args;
        int command;
        bool self_check;
        int role;
    } cases[] = {
        {{"brelion"}, COMMAND_PLAY, false, net_session::ROLE_NONE},
        {{"brelion", "--test"}, COMMAND_PLAY, true, net_session::ROLE_NONE},
        {{"--test"}, COMMAND_PLAY, false, net_session::ROLE_NONE},  // the program name is not an argument
        {{"brelion", "--host", "--test"}, COMMAND_PLAY, true, net_session::ROLE_HOST},
        {{"brelion", "--test", "--join", "127.0.0.1:4000"}, COMMAND_PLAY, true, net_session::ROLE_CLIENT},
        {{"brelion", "--join", "--test"}, COMMAND_PLAY, true, net_session::ROLE_CLIENT},
        {{"brelion", "--help"}, COMMAND_HELP, false, net_session::ROLE_NONE},
        {{"brelion", "-h"}, COMMAND_HELP, false, net_session::ROLE_NONE},
        {{"brelion", "--test", "--help"}, COMMAND_HELP, true, net_session::ROLE_NONE},
        {{"brelion", "--version"}, COMMAND_VERSION, false, net_session::ROLE_NONE},
        {{"brelion", "--version", "--help"}, COMMAND_HELP, false, net_session::ROLE_NONE},
        // anything not understood refuses the whole line, help or not
        {{"brelion", "--TEST"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "--test=1"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", " --test"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "-test"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "--fullscreen"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "--help", "--bogus"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "stray"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "--test", "x"}, COMMAND_REFUSED, true, net_session::ROLE_NONE},
        {{"brelion", "--host", "12x"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "--host", "--join"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "--server", "--host"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "--server", "0"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
        {{"brelion", "--server", "65536"}, COMMAND_REFUSED, false, net_session::ROLE_NONE},
    };
    // Rows run through the same parser one after another, so a row that depends on an earlier
    // row's result would show up here.
    for (const auto& c : cases) {
        const command_line got = parse(c.args);
        EXPECT_EQ(got.command, c.command) << joined(c.args);
        // For a refused line only the command and a non-empty error text are checked. Its
        // self-check and role columns are not compared, so the true flag in the "--test x" row has
        // no effect.
        if (c.command == COMMAND_REFUSED) {
            EXPECT_NE(got.error[0], '\0') << joined(c.args);
            continue;
        }
        EXPECT_EQ(got.self_check, c.self_check) << joined(c.args);
        EXPECT_EQ(got.online.role, c.role) << joined(c.args);
    }
}

// A server is a host that serves: the same port rules, and nothing else to ask for.
TEST(CommandLine, ServerTakesAnOptionalPort)
{
    // Without a port the server keeps port 0, while "4000" is stored as given; the same port after
    // --host leaves serve false, so only --server sets it.
    const command_line plain = parse({"brelion", "--server"});
    EXPECT_EQ(plain.command, COMMAND_PLAY);
    EXPECT_TRUE(plain.online.serve);
    EXPECT_EQ(plain.online.role, net_session::ROLE_HOST);
    EXPECT_EQ(plain.online.port, 0);
    const command_line ported = parse({"brelion", "--server", "4000"});
    EXPECT_TRUE(ported.online.serve);
    EXPECT_EQ(ported.online.port, 4000);
    EXPECT_FALSE(parse({"brelion", "--host", "4000"}).online.serve);
}

TEST(CommandLine, RefusalNamesTheArgument)
{
    // The error is a character array, so STREQ compares its text rather than its address.
    EXPECT_STREQ(parse({"brelion", "--bogus"}).error, "unknown switch: --bogus");
    EXPECT_STREQ(parse({"brelion", "stray"}).error, "unexpected argument: stray");
}

TEST(CommandLine, UsageHasALineForEverySwitch)
{
    // The buffer starts zeroed and the stream is given one byte less than its size, so the last
    // byte stays zero and the text remains a terminated C string however much usage prints.
    char text[2048] = {};
    std::FILE* f = fmemopen(text, sizeof text - 1, "w");
    ASSERT_NE(f, nullptr);
    print_usage(f);
    // Closing the memory stream flushes the printed text into the buffer before it is searched.
    std::fclose(f);
    // Each switch must begin a line indented by two spaces, so a switch that appears only inside
    // another switch's description does not count.
    for (const char* sw : {"--host", "--join", "--server", "--test", "--help", "--version"})
        EXPECT_NE(std::string(text).find("\n  " + std::string(sw)), std::string::npos) << sw;
}

} // namespace
