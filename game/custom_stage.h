// custom_stage.h - reads the custom stage file "map.txt" into the catalogue's custom stage slot.
#pragma once

constexpr const char* CUSTOM_STAGE_FILE_NAME = "map.txt";
// Line reads take at most this many bytes including the terminator; longer lines come in pieces.
constexpr int CUSTOM_STAGE_LINE_BUFFER = 128;
// Name given to a custom stage whose file names none.
constexpr const char* CUSTOM_STAGE_DEFAULT_NAME = "custom";

// Fills g_custom_stage from CUSTOM_STAGE_FILE_NAME in the working directory. Without the
// file, or without a usable cube line in it, the slot stays empty (not present).
void load_custom_stage();
// Same, from the file at path. Returns whether a custom stage is now present.
bool load_custom_stage_file(const char* path);
