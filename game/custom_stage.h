// custom_stage.h - reads the custom stage file "map.txt" into the catalogue's custom stage slot.
#pragma once

constexpr const char* CUSTOM_STAGE_FILE_NAME = "map.txt";
// Line reads take at most this many bytes including the terminator; longer lines come in pieces.
constexpr int CUSTOM_STAGE_LINE_BUFFER = 128;
// Twenty cube lines and a name take a few hundred bytes; a file beyond this is not a stage.
constexpr unsigned int CUSTOM_STAGE_FILE_MAX_BYTES = 1 << 20;
// Name given to a custom stage whose file names none.
constexpr const char* CUSTOM_STAGE_DEFAULT_NAME = "custom";

// Fills g_custom_stage from CUSTOM_STAGE_FILE_NAME in the working directory. Without the
// file, or without a usable cube line in it, the slot stays empty (not present).
void load_custom_stage();
// Same, from the file at path. Returns whether a custom stage is now present.
bool load_custom_stage_file(const char* path);

// The one reader of the file's lines, shared with the map editor.
// Removes blanks, tabs and line ends from the end of text (null is ignored).
void strip_line_end(char* text);
// Reads "x,y,z" the way the format "%d,%d,%d" does: blanks before each number, an optional
// sign, digits; text after the third number is ignored. False when a number is missing or
// does not fit an int (where the format itself would be undefined).
bool parse_cube_line(const char* text, int cube[3]);
