// command_line.h - the game's switches: what was asked for, the usage text, --help and --version.
#pragma once

#include <cstdio>

#include "net_packet.h"
#include "net_session.h"

#ifndef BRELION_VERSION
#define BRELION_VERSION "unknown"
#endif

// What a command line asks the game to do.
constexpr int COMMAND_PLAY = 0;     // start the game (self-check or online as below)
constexpr int COMMAND_HELP = 1;     // print the usage to standard output, exit 0
constexpr int COMMAND_VERSION = 2;  // print the version, exit 0
constexpr int COMMAND_REFUSED = 3;  // print the reason and the usage to standard error, exit 2

// Exit status of a command line the game does not understand.
constexpr int USAGE_EXIT_STATUS = 2;

// What --host and --join asked for.
struct online_request {
    int role = net_session::ROLE_NONE;
    int port = 0;            // 0 for the default port
    char address[128] = {};  // empty: find a game on the LAN
};
// Reads --host [PORT] and --join [ADDRESS][:PORT]. False, with a one-line reason in
// error, for a bad port, an address too long, or both switches at once.
bool parse_online_args(int argc, char** argv, online_request& out, char* error, int error_size);

struct command_line {
    int command = COMMAND_PLAY;
    bool self_check = false;       // "--test"
    online_request online;         // --host / --join
    char replay[4096] = {};        // --replay FILE: the replay to show; empty for none
    char error[192] = {};          // the reason of COMMAND_REFUSED
};

// Reads every argument after the program name. Any argument the game does not
// understand, or a bad value of --host or --join, refuses the whole line;
// --help and --version win over everything else that is well-formed.
command_line parse_command_line(int argc, char** argv);

// One line per switch, for --help and after a refusal.
void print_usage(std::FILE* out);
