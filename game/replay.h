// replay.h - a recorded round or match as a small text file: what it started from, each tick's
// input, and how it ended; one checked reader and one writer, and the folder that keeps the last ones.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game_command.h"
#include "game_random.h"
#include "match_input.h"

namespace replay {

// Raised whenever the file's layout or meaning changes; a file of another version is refused.
constexpr int FORMAT_VERSION = 1;
constexpr const char* MAGIC = "brelion-replay";
// The folder beside the save file, and how many recorded files it keeps.
constexpr const char* FOLDER = "replays";
constexpr int KEEP = 30;
// No replay the game writes comes near these; anything beyond is no replay of ours.
constexpr size_t MAX_FILE_BYTES = 8u << 20;
constexpr uint32_t MAX_TICKS = 2000000;    // over a day at the fastest pace
constexpr size_t MAX_ENTRIES = 400000;     // command or set lines
constexpr int MAX_NAME = 31;

enum kind : int {
    KIND_ROUND = 0,  // a single-player round, the tutorial's or the training arena's
    KIND_MATCH = 1,  // a split-screen match on one machine
    KIND_ONLINE = 2, // an online match, as one of its machines ran it
    KIND_COUNT = 3
};

// A command given before the tick of that number ran (0: before the first).
struct command_entry {
    uint32_t tick = 0;
    game_command command;
};

// The set a match ran at the tick of that number; ticks with an empty set are not kept.
struct set_entry {
    uint32_t tick = 0;
    match_input set;
};

struct record {
    int kind = KIND_ROUND;
    std::string game_version;        // the version that recorded it; another one is refused
    // Rounds: the stage (1..26 or the training field's code), its name, the custom stage's
    // cubes, where the game's random sequence stood as it loaded, how it began.
    int stage = 1;
    std::string stage_name;
    std::vector<std::array<int, 3>> cubes;
    int difficulty = 0;
    uint32_t random[game_random::SNAPSHOT_WORDS] = {};
    bool fly_in = true;
    bool tutorial = false;           // the round is the tutorial's
    // Matches: the slots' sources, the map, the computer players' seed.
    int sources[4] = {-2, -2, -2, -2};
    int map = 0;
    uint32_t seed = 0;
    // The input, in the order given.
    std::vector<command_entry> commands;
    std::vector<set_entry> sets;
    // The end: ticks run, the state's checksum after the last, and the result (a round's
    // result code, a match's winning slot or -1).
    uint32_t ticks = 0;
    uint32_t checksum = 0;
    int result = 0;
};

// The file's text.
std::string to_text(const record& r);
// Reads a replay's text; false, with why (one line for the player), for anything that is not a
// replay this version of the game wrote: another format or game version, a line out of order
// or out of range, a missing part. Never reads past the text.
bool from_text(const std::string& text, record& out, std::string* why);
// Reads the file at path with the game's checked file reader.
bool load(const char* path, record& out, std::string* why);

// Writes a new replay into `folder` (made when missing) under a name of its own, atomically,
// and removes the oldest recorded files beyond KEEP; a file renamed by the player is never
// removed. Returns the new file's path, or "" when it could not be written.
std::string save(const record& r, const char* folder = FOLDER);
// Whether a file name is one save gives (and so may be removed once older than KEEP others).
bool recorded_name(const std::string& name);

} // namespace replay
