// save_data.h - the player's settings and per-stage best scores, kept in a hand-editable text file.
#pragma once

#include <map>
#include <string>

#include "key_bindings.h"

// The file lives in the working directory; the game reads it once and rewrites it whole.
constexpr const char* SAVE_FILE_NAME = "brelion_save.txt";
constexpr const char* SAVE_FILE_HEADER = "# Brelion save data -- plain text, safe to hand-edit";
// Line reads take at most this many bytes including the terminator; longer lines come in pieces.
constexpr int SAVE_LINE_BUFFER = 256;
constexpr const char* SAVE_SCORE_PREFIX = "score.";
// A save file larger than this is not one the game wrote, and is not read.
constexpr size_t SAVE_FILE_MAX_BYTES = 1 << 20;

class SaveData {
public:
    int version = 1;          // always written as 1; read and not used
    int user_color = 0;       // player colour index
    int user_difficulty = 0;  // 0 easy, 1 hard
    bool user_sound = true;   // sound switched on
    int user_volume = 100;    // 0..100
    int user_stage = 1;       // highest stage reached, at least 1
    bool fullscreen = false;  // desktop fullscreen window
    std::map<std::string, int> scores; // stage key -> best score, listed in byte order of the keys
    key_bindings keys;        // the players' keys, written after the scores as "key.seat1.left=LEFT" ...
};

// Reads SAVE_FILE_NAME; a missing file gives the defaults.
SaveData load_save_data();
// Reads the save file at path; a missing or unreadable file gives the defaults.
SaveData load_save_data_file(const char* path);

// What start-up finds at the save file's place.
constexpr int SAVE_FILE_ABSENT = 0;     // the first save creates it
constexpr int SAVE_FILE_USABLE = 1;     // read, and rewritten by every save
constexpr int SAVE_FILE_UNREADABLE = 2; // there, but the game may not read it
constexpr int SAVE_FILE_READ_ONLY = 3;  // readable, but the player's to change, not the game's
int check_save_file(const char* path);

// The run's save file, SAVE_FILE_NAME. A file the game cannot read, or may not write, is the
// player's to keep: start-up finds that out, and the file stays as it is for the whole run.
class save_file {
public:
    // Start-up's read; *state (when not null) tells what check_save_file found. A read-only
    // file is still read; an unreadable one gives the defaults.
    SaveData load_at_start(int* state);
    // Rewrites the file with write_file_atomically, or nothing when start-up kept it. Returns
    // false when nothing was replaced; *error (when not null) is then the system's reason, or
    // 0 when the file is kept on purpose.
    bool write(const SaveData& data, int* error = nullptr) const;
    bool kept() const { return keep; }

private:
    bool keep = false;
};

bool write_save_data_file(const SaveData& data, const char* path, int* error = nullptr);

// The whole file content, line by line, exactly as written.
std::string format_save_data(const SaveData& data);

// The stage name with spaces turned into "_" and every other byte lowered: "death star" -> "death_star".
// The catalogue's stages are kept under these keys.
std::string save_key_for_stage_name(const char* name);

// The custom stage's records stand apart from the catalogue's: "custom:" and the name, whose
// "%", "=", blanks, control bytes and bytes beyond ASCII are written as "%" and two upper-case
// hex digits, so any name comes back whole and no name can take a catalogue stage's key:
// "My Stage" -> "custom:My%20Stage".
constexpr const char* SAVE_CUSTOM_KEY_PREFIX = "custom:";
std::string save_key_for_custom_stage(const char* name);
// The name a custom stage key stands for. False when the key is not a custom stage's or a "%"
// is not followed by two hex digits (of either case) that make a byte other than 0.
bool custom_stage_name_from_key(const std::string& key, std::string* name);

// Removes spaces, tabs, carriage returns and line feeds from both ends.
std::string trim(const std::string& text);
