// editor_args.h - what the map editor's arguments ask for, decided before any window exists.
#ifndef BRELION_EDITOR_ARGS_H
#define BRELION_EDITOR_ARGS_H

#include <string>

// What a run of the editor does, from its arguments.
enum EditorCommand {
    EDITOR_RUN,        // no arguments: open the window
    EDITOR_HELP,       // print the switches, exit 0
    EDITOR_VERSION,    // print the version, exit 0
    EDITOR_BAD_ARGS,   // print the complaint and the switches on standard error, exit 2
    EDITOR_COMMAND_COUNT
};

// The arguments are taken in order and the first that decides wins, so "--help --x" helps and
// "--x --help" is refused. Anything the editor does not know, a plain word included, is refused;
// *complaint (when given) then says which argument it was.
EditorCommand parse_editor_args(int argc, const char* const* argv, std::string* complaint);

// One line per switch, after a line on how to call the program.
std::string editor_usage();
// "Brelion-CustomMaps <version>" and a line end.
std::string editor_version_text();
// The exit status of a run that stops at its arguments.
int editor_args_exit_status(EditorCommand command);

#endif
