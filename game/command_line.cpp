// command_line.cpp - the game's switches.
#include "command_line.h"

#include <cstdlib>
#include <cstring>

namespace {

// Exact and case-sensitive, so "--Help" is refused as an unknown switch.
bool is(const char* arg, const char* name) { return std::strcmp(arg, name) == 0; }

} // namespace

// This loop checks every argument and skips the values of --replay, --host and --join.
// parse_online_args then reads argv again for the online values. The first refusal returns at
// once, so error holds one reason.
command_line parse_command_line(int argc, char** argv)
{
    command_line out;
    // These are only noted here, so a refusal later on the line still wins over --help and
    // --version.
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
        } else if (is(arg, "--replay")) {
            const char* file = i + 1 < argc ? argv[i + 1] : nullptr;
            // A missing or empty value, one starting with "--", or one too long to fit with its
            // terminator in replay refuses the line. For example, "--replay --test" is refused
            // rather than showing a file named "--test".
            if (!file || !*file || std::strncmp(file, "--", 2) == 0 || std::strlen(file) >= sizeof out.replay) {
                out.command = COMMAND_REFUSED;
                std::snprintf(out.error, sizeof out.error, "--replay needs the file to show");
                return out;
            }
            std::snprintf(out.replay, sizeof out.replay, "%s", file);
            // Consumes the file name so the loop does not read it as an argument.
            ++i;
        } else if (is(arg, "--host") || is(arg, "--join")) {
            // their value is optional: the next argument belongs to them unless it is a switch
            if (i + 1 < argc && argv[i + 1] && std::strncmp(argv[i + 1], "--", 2) != 0)
                ++i;
        } else {
            // For example, "foo" gives "unexpected argument: foo" and "-x" gives "unknown switch:
            // -x".
            out.command = COMMAND_REFUSED;
            std::snprintf(out.error, sizeof out.error, "%s: %s",
                          arg[0] == '-' ? "unknown switch" : "unexpected argument", arg);
            return out;
        }
    }
    // The loop above accepts --host and --join any number of times; this call refuses them
    // together or repeated, and refuses bad ports, writing its own reason into error.
    if (!parse_online_args(argc, argv, out.online, out.error, sizeof out.error)) {
        out.command = COMMAND_REFUSED;
        return out;
    }
    if (out.replay[0] && (out.self_check || out.online.role != net_session::ROLE_NONE)) {
        out.command = COMMAND_REFUSED;
        std::snprintf(out.error, sizeof out.error, "--replay shows a replay alone, without --test, --host or --join");
        return out;
    }
    // Of the two, --help wins when both are given.
    if (help)
        out.command = COMMAND_HELP;
    else if (version)
        out.command = COMMAND_VERSION;
    return out;
}

void print_usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: brelion [--host [PORT] | --join [ADDRESS][:PORT] | --replay FILE] [--test]\n"
                 "  --host [PORT]            host an online match (UDP port, default %d)\n"
                 "  --join [ADDRESS][:PORT]  join an online match; without an address, find one on the LAN\n"
                 "  --replay FILE            show a recorded round or match (the replays folder keeps the last 30)\n"
                 "  --test                   run the self-check and exit: 0 when it passed, 1 when not\n"
                 "  --help                   print this help and exit\n"
                 "  --version                print the version and exit\n",
                 net_packet::DEFAULT_PORT);
}

bool parse_online_args(int argc, char** argv, online_request& out, char* error, int error_size)
{
    // Cleared first. On a failure, out keeps whatever earlier arguments had already set.
    out = online_request();
    auto fail = [&](const char* what, const char* arg) {
        // With a null error or no room, the failure is reported only by the false result.
        if (error && error_size > 0) std::snprintf(error, error_size, "%s%s", what, arg ? arg : "");
        return false;
    };
    auto parse_port = [](const char* text, int& port) {
        if (!text || !*text) return false;
        char* end = nullptr;
        long v = std::strtol(text, &end, 10);
        // The whole text must be digits within 1..65535, so "0", "70000" and "80x" all fail. Port
        // 0, meaning the default, cannot be asked for explicitly.
        if (*end != '\0' || v < 1 || v > 65535) return false;
        port = (int)v;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        bool is_host = std::strcmp(argv[i], "--host") == 0;
        bool is_join = std::strcmp(argv[i], "--join") == 0;
        if (!is_host && !is_join) continue;
        // A second --host or --join, even a repeat of the same switch, fails.
        if (out.role != net_session::ROLE_NONE) return fail("--host and --join cannot be given together", nullptr);
        out.role = is_host ? net_session::ROLE_HOST : net_session::ROLE_CLIENT;
        const char* next = i + 1 < argc && argv[i + 1] && std::strncmp(argv[i + 1], "--", 2) != 0 ? argv[i + 1] : nullptr;
        if (!next) continue;
        ++i;
        if (is_host) {
            if (!parse_port(next, out.port)) return fail("bad port for --host: ", next);
            continue;
        }
        // The last colon splits the value. "host:7000" gives address "host" and port 7000. ":7000"
        // leaves the address empty, for a LAN search. "a:b:7000" keeps "a:b" as the address.
        const char* colon = std::strrchr(next, ':');
        size_t host_len = colon ? (size_t)(colon - next) : std::strlen(next);
        // The 128-byte address holds at most 127 characters plus the terminator.
        if (host_len >= sizeof out.address) return fail("address too long for --join: ", next);
        if (colon && !parse_port(colon + 1, out.port)) return fail("bad port for --join: ", next);
        std::memcpy(out.address, next, host_len);
        out.address[host_len] = '\0';
    }
    return true;
}
