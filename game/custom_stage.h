// custom_stage.h - reads the custom stage file "map.txt" into a custom stage slot.
#pragma once

#include <string>

struct custom_stage_slot;

constexpr const char* CUSTOM_STAGE_FILE_NAME = "map.txt";
// Line reads take at most this many bytes including the terminator; longer lines come in pieces.
constexpr int CUSTOM_STAGE_LINE_BUFFER = 128;
// Twenty cube lines and a name take a few hundred bytes; a file beyond this is not a stage.
constexpr unsigned int CUSTOM_STAGE_FILE_MAX_BYTES = 1 << 20;
// Name given to a custom stage whose file names none.
constexpr const char* CUSTOM_STAGE_DEFAULT_NAME = "custom";

// What stood at the custom stage file's place when the game last read it, so that a later
// look can tell whether the player has saved the stage again since.
struct custom_stage_source {
    std::string path;                // the file followed
    bool found = false;              // something was at path
    long long size = 0;              // bytes
    long long modified_ns = 0;       // last modification, ns since the epoch
    unsigned long long file_id = 0;  // inode: a file saved by renaming a new one over it is another
    bool read = false;               // the file could be read; its text is in text
    std::string text;                // what was read; empty when nothing usable was there
};

// Fills `stage` from the file at path (the game reads CUSTOM_STAGE_FILE_NAME in the
// working directory). Without the file, or without a usable cube line in it, the slot stays
// empty (not present). Returns whether a custom stage is now present. With a source, also
// notes there what was read from where, for reload_custom_stage.
bool load_custom_stage_file(const char* path, custom_stage_slot& stage, custom_stage_source* source = nullptr);
// Reads source->path into `stage` again when its text is no longer what was read last.
// A file that could be read is read again every time (an edit in place may keep size and
// time); anything else only once it is another size, time or file. A file gone or refused
// since gives no custom stage, as it would at start-up. Returns true when `stage` was
// rebuilt; otherwise it is left as it was.
bool reload_custom_stage(custom_stage_source* source, custom_stage_slot& stage);

// The one reader of the file's lines, shared with the map editor.
// Removes blanks, tabs and line ends from the end of text (null is ignored).
void strip_line_end(char* text);
// Reads "x,y,z" the way the format "%d,%d,%d" does: blanks before each number, an optional
// sign, digits; text after the third number is ignored. False when a number is missing or
// does not fit an int (where the format itself would be undefined).
bool parse_cube_line(const char* text, int cube[3]);
