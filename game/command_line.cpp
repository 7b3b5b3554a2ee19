// command_line.cpp - the game's switches.
#include "command_line.h"

#include <cstring>

namespace {

bool is(const char* arg, const char* name) { return std::strcmp(arg, name) == 0; }

} // namespace

command_line parse_command_line(int argc, char** argv)
{
    command_line out;
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg)
            continue;
        if (is(arg, "--test")) {
            out.self_check = true;
        } else if (is(arg, "--help") || is(arg, "-h")) {
            help = true;
        } else if (is(arg, "--version")) {
            version = true;
        } else if (is(arg, "--host") || is(arg, "--join")) {
            // their value is optional: the next argument belongs to them unless it is a switch
            if (i + 1 < argc && argv[i + 1] && std::strncmp(argv[i + 1], "--", 2) != 0)
                ++i;
        } else {
            out.command = COMMAND_REFUSED;
            std::snprintf(out.error, sizeof out.error, "%s: %s",
                          arg[0] == '-' ? "unknown switch" : "unexpected argument", arg);
            return out;
        }
    }
    if (!net_match::parse_args(argc, argv, out.online, out.error, sizeof out.error)) {
        out.command = COMMAND_REFUSED;
        return out;
    }
    if (help)
        out.command = COMMAND_HELP;
    else if (version)
        out.command = COMMAND_VERSION;
    return out;
}

void print_usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: brelion [--host [PORT] | --join [ADDRESS][:PORT]] [--test]\n"
                 "  --host [PORT]            host an online match (UDP port, default %d)\n"
                 "  --join [ADDRESS][:PORT]  join an online match; without an address, find one on the LAN\n"
                 "  --test                   run the self-check and exit: 0 when it passed, 1 when not\n"
                 "  --help                   print this help and exit\n"
                 "  --version                print the version and exit\n",
                 net_packet::DEFAULT_PORT);
}
