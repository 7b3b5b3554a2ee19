// editor_args.cpp - what the map editor's arguments ask for, decided before any window exists.
#include "editor_args.h"

#include <cstring>

#ifndef BRELION_VERSION
#error "BRELION_VERSION comes from the build, the project's version"
#endif

namespace {

struct Switch {
    const char* short_name; // nullptr when there is none
    const char* long_name;
    EditorCommand command;
    const char* help;
};

// Every switch the editor knows; the help text is made from this table.
const Switch SWITCHES[] = {
    {"-h", "--help", EDITOR_HELP, "show these switches and exit"},       // the usual ask
    {nullptr, "--version", EDITOR_VERSION, "show the version and exit"}, // for bug reports
};

} // namespace

EditorCommand parse_editor_args(int argc, const char* const* argv, std::string* complaint) {
    for (int k = 1; k < argc; k++) {
        const char* arg = argv[k] ? argv[k] : "";
        for (const Switch& s : SWITCHES) {
            if ((s.short_name && std::strcmp(arg, s.short_name) == 0) || std::strcmp(arg, s.long_name) == 0) {
                return s.command;
            }
        }
        if (complaint) {
            // The editor opens no file named on its command line: a word there is a mistake too,
            // rather than a map the user would wrongly think was opened.
            *complaint = arg[0] == '-' ? std::string("unknown switch \"") + arg + "\""
                                       : std::string("unexpected argument \"") + arg + "\"";
        }
        return EDITOR_BAD_ARGS;
    }
    return EDITOR_RUN;
}

std::string editor_usage() {
    std::string text = "Usage: Brelion-CustomMaps [switch]\n"
                       "Edits the custom stage, map.txt beside this program; without a switch it opens its window.\n";
    for (const Switch& s : SWITCHES) {
        std::string names = s.short_name ? std::string(s.short_name) + ", " + s.long_name
                                         : std::string("    ") + s.long_name;
        names.resize(16, ' ');
        text += "  " + names + s.help + "\n";
    }
    return text;
}

std::string editor_version_text() {
    return std::string("Brelion-CustomMaps ") + BRELION_VERSION + "\n";
}

int editor_args_exit_status(EditorCommand command) {
    switch (command) {
    case EDITOR_RUN:
    case EDITOR_HELP:
    case EDITOR_VERSION:
        return 0;
    case EDITOR_BAD_ARGS:
        return 2;
    case EDITOR_COMMAND_COUNT:
        break;
    }
    return 2;
}
