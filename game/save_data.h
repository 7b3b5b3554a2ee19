// save_data.h - the player's settings and per-stage best scores, kept in a hand-editable text file;
// also the one way both programs replace a file of theirs.
#pragma once

#include <map>
#include <string>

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

// Start-up's read of SAVE_FILE_NAME; *state (when not null) tells what check_save_file found.
// A file the game cannot read, or may not write, is the player's to keep: it stays as it is for
// the whole run (write_save_data leaves it alone). A read-only one is still read; an unreadable
// one gives the defaults.
SaveData load_save_data_at_start(int* state);

// Rewrites SAVE_FILE_NAME (nothing when start-up decided to keep it) with write_file_atomically.
// Returns false when nothing was replaced; *error (when not null) is then the system's reason,
// or 0 when start-up kept the file on purpose.
bool write_save_data(const SaveData& data, int* error = nullptr);
bool write_save_data_file(const SaveData& data, const char* path, int* error = nullptr);

// Replaces the file at path with text in one step, for both programs' files: the text goes to a
// new file of a unique name beside it, reaches the disk, and is renamed over the old file, so
// readers and a crash find the old content or the new, whole. Another process saving at the same
// time, or anything left at a temporary name, is never written through. A rewritten file keeps
// its permission bits; a new one gets the usual ones under the umask. A file that exists but may
// not be written (read-only) is never replaced. Returns false, with the old file as it was and
// no temporary file left, when anything fails; *error (when not null) is then the errno of the
// step that failed (ENOSPC for a full disk, EACCES for a folder that may not be written), else 0.
bool write_file_atomically(const char* path, const std::string& text, int* error = nullptr);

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

// The one way every file the game and the editor read is opened. Fills *text with the whole
// content of the regular file at path, when it holds at most max_bytes, and returns true.
// Anything else in its place - a FIFO, a device, a directory, a file too large to be ours,
// one that cannot be read - would block, never end or waste the start-up, so it is treated as
// missing, with one line on stderr naming it. A missing file is silent.
bool read_text_file(const char* path, size_t max_bytes, std::string* text);
// The opening half of read_text_file, for readers that take a descriptor: the open file
// descriptor of the regular file at path when it holds at most max_bytes, else -1 after
// the same one line on stderr (none for a missing file). The caller closes it.
int open_small_regular_file(const char* path, size_t max_bytes);
// The next piece of text from *pos, as fgets with a buffer of size bytes would read it from
// the file: up to and including the next line end, at most size - 1 bytes. False at the end.
bool next_line_piece(const std::string& text, size_t* pos, char* buffer, size_t size);
