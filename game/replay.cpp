// replay.cpp - the replay file's writer, its checked reader and the folder of recorded replays.
#include "replay.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "command_line.h"
#include "game_codes.h"
#include "game_data.h"
#include "net_packet.h"
#include "text_file.h"

namespace replay {

namespace {

// Indexed by kind: to_text writes these words and from_text matches them back.
const char* const KIND_NAMES[KIND_COUNT] = {"round", "match", "online"};

// Coordinates of a custom stage's cubes stay on the lattice the editor builds on.
constexpr int MAX_CUBE_COORD = 1000;
// A tap or click lies on the 480 x 272 screen; anything far beyond is no command we took.
constexpr float MAX_POINT = 100000.0f;
// Range of a command's arg in read_command, from -1000 to 1000.
constexpr int MAX_ROW_ARG = 1000;

void add_line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 512-byte buffer, so a longer line is cut by vsnprintf, then adds the newline; the
// format attribute lets the compiler check the arguments.
void add_line(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
    out += '\n';
}

// A name as the file keeps it: printable ASCII only, at most MAX_NAME bytes.
std::string clean_name(const std::string& name) {
    // Each byte outside 32..126 becomes '?', and copying stops at MAX_NAME, so a 40-byte name
    // keeps its first 31; the reader then accepts it.
    std::string out;
    for (char c : name) {
        if (out.size() >= (size_t)MAX_NAME) break;
        out += (c >= 32 && c < 127) ? c : '?';
    }
    return out;
}

// Accepts the empty source, net_packet's range and computer sources, and also -13 through -10.
bool valid_source(int s) {
    return s == net_packet::SOURCE_EMPTY || (s >= net_packet::SOURCE_MIN && s <= net_packet::SOURCE_MAX) ||
           net_packet::is_computer_source(s) || (s <= -10 && s >= -13);
}

// The text of one line split at blanks; the reader's view of a line.
struct line_reader {
    std::vector<std::string> words;
    std::string rest; // the text after the first word, for a name

    // Splits at single spaces only, so runs of blanks give no empty words; rest is set once, after
    // the first word. "name My Stage" gives words {name, My, Stage} and rest "My Stage".
    explicit line_reader(const std::string& line) {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ') ++i;
            size_t j = i;
            while (j < line.size() && line[j] != ' ') ++j;
            if (j > i) words.push_back(line.substr(i, j - i));
            if (words.size() == 1 && rest.empty() && j < line.size()) rest = line.substr(j + 1);
            i = j;
        }
    }
    // True only for an exact word count with the given first word, so extra or missing fields
    // fail.
    bool is(const char* word, size_t count) const { return words.size() == count && words[0] == word; }
};

// A whole word as a decimal integer in [lo, hi]; nothing else passes.
bool integer(const std::string& w, long long lo, long long hi, long long& out) {
    // Allows digits and one leading minus sign followed by at least one more character; errno
    // catches values too large for long long, and the range check does the rest.
    if (w.empty() || w.size() > 20) return false;
    // strtoll alone would also take blanks of any kind and a plus sign before the digits
    for (size_t i = 0; i < w.size(); ++i)
        if (!((w[i] >= '0' && w[i] <= '9') || (i == 0 && w[i] == '-' && w.size() > 1))) return false;
    const char* s = w.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (errno != 0 || end != s + w.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The cast keeps the value, since every int caller passes bounds that lie inside int.
bool integer(const std::string& w, long long lo, long long hi, int& out) {
    long long v = 0;
    if (!integer(w, lo, hi, v)) return false;
    out = (int)v;
    return true;
}

bool word32(const std::string& w, uint32_t& out) {
    long long v = 0;
    if (!integer(w, 0, UINT32_MAX, v)) return false;
    out = (uint32_t)v;
    return true;
}

// Exactly eight lowercase hex digits, as the writer's %08x gives; "0000001f" reads as 31, and
// uppercase or shorter words fail.
bool hex32(const std::string& w, uint32_t& out) {
    if (w.size() != 8) return false;
    uint32_t v = 0;
    for (char c : w) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        v = v * 16 + (uint32_t)d;
    }
    out = v;
    return true;
}

// A decimal number as the writer writes one (%.9g of at most MAX_POINT: digits, a point, a minus
// sign, an exponent below one); strtof alone would also take blanks, a plus sign, hexadecimal and
// the names of infinity.
bool real(const std::string& w, float& out) {
    // The character filter still lets through odd shapes like "1-2"; strtof must consume the whole
    // word, and the value must be finite and within MAX_POINT.
    if (w.empty() || w.size() > 32) return false;
    for (char c : w)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e')) return false;
    const char* s = w.c_str();
    char* end = nullptr;
    const float v = std::strtof(s, &end);
    if (end != s + w.size() || !std::isfinite(v) || std::fabs(v) > MAX_POINT) return false;
    out = v;
    return true;
}

// Always returns false so a caller can write return fail(...); a line of 0 leaves the line number
// out of the message.
bool fail(std::string* why, const char* text, int line) {
    if (why) {
        char buf[128];
        if (line > 0) std::snprintf(buf, sizeof buf, "%s (LINE %d)", text, line);
        else std::snprintf(buf, sizeof buf, "%s", text);
        *why = buf;
    }
    return false;
}

bool read_command(const line_reader& l, uint32_t ticks_so_far, command_entry& e) {
    // Ten words: "c", the tick, then the nine fields in to_text's order. A tick may equal the
    // previous one, so several commands can share a tick, but it may never go back.
    if (!l.is("c", 10)) return false;
    int kind = 0, device = 0, primary = 0;
    if (!word32(l.words[1], e.tick) || e.tick < ticks_so_far || e.tick > MAX_TICKS) return false;
    if (!integer(l.words[2], 0, CMD_COUNT - 1, kind) || !integer(l.words[3], 0, DEVICE_COUNT - 1, device)) return false;
    if (!integer(l.words[4], -MAX_ROW_ARG, MAX_ROW_ARG, e.command.arg)) return false;
    if (!integer(l.words[5], INT_MIN, INT_MAX, e.command.key)) return false;
    if (!integer(l.words[6], -1, 3, e.command.pad) || !integer(l.words[7], 0, 1, primary)) return false;
    if (!real(l.words[8], e.command.x) || !real(l.words[9], e.command.y)) return false;
    e.command.kind = (command_kind)kind;
    e.command.device = (input_device)device;
    e.command.primary = primary != 0;
    return true;
}

bool read_set(const line_reader& l, uint32_t ticks_so_far, set_entry& e) {
    // Seven words: "s", the tick, the slot mask and one packed turn byte per slot. Each byte must
    // also unpack to turns that net_packet accepts.
    if (!l.is("s", 7)) return false;
    int mask = 0;
    if (!word32(l.words[1], e.tick) || e.tick < ticks_so_far || e.tick > MAX_TICKS) return false;
    if (!integer(l.words[2], 0, (1 << net_packet::SLOTS) - 1, mask)) return false;
    e.set.out_mask = (uint8_t)mask;
    for (int i = 0; i < net_packet::SLOTS; ++i) {
        int packed = 0;
        int dirs[net_packet::MAX_TURNS_PER_TICK];
        if (!integer(l.words[3 + i], 0, 255, packed) || net_packet::unpack_turns((uint8_t)packed, dirs) < 0) return false;
        e.set.turns[i] = (uint8_t)packed;
    }
    return true;
}

} // namespace

std::string to_text(const record& r) {
    std::string out;
    // The lines follow the exact order from_text reads: header, game, kind, that kind's start
    // lines, an optional name, cubes, input, end.
    add_line(out, "%s %d", MAGIC, FORMAT_VERSION);
    add_line(out, "game %s", clean_name(r.game_version).c_str());
    // A kind outside the table is written as "round".
    add_line(out, "kind %s", KIND_NAMES[r.kind >= 0 && r.kind < KIND_COUNT ? r.kind : 0]);
    if (r.kind == KIND_ROUND) {
        add_line(out, "stage %d", r.stage);
        add_line(out, "difficulty %d", r.difficulty);
        // Built as a std::string, so the random line's length is not bound by add_line's buffer.
        std::string words = "random";
        for (uint32_t w : r.random) words += " " + std::to_string(w);
        out += words + "\n";
        add_line(out, "start %d %d", r.fly_in ? 1 : 0, r.tutorial ? 1 : 0);
    } else {
        add_line(out, "slots %d %d %d %d", r.sources[0], r.sources[1], r.sources[2], r.sources[3]);
        add_line(out, "map %d", r.map);
        add_line(out, "seed %" PRIu32, r.seed);
    }
    if (!r.stage_name.empty()) add_line(out, "name %s", clean_name(r.stage_name).c_str());
    for (const std::array<int, 3>& c : r.cubes) add_line(out, "cube %d %d %d", c[0], c[1], c[2]);
    for (const command_entry& e : r.commands) {
        const game_command& c = e.command;
        // %.9g keeps enough digits for each float to read back as the same value.
        add_line(out, "c %" PRIu32 " %d %d %d %d %d %d %.9g %.9g", e.tick, (int)c.kind, (int)c.device, c.arg, c.key, c.pad,
                 c.primary ? 1 : 0, (double)c.x, (double)c.y);
    }
    for (const set_entry& e : r.sets)
        add_line(out, "s %" PRIu32 " %d %d %d %d %d", e.tick, e.set.out_mask, e.set.turns[0], e.set.turns[1], e.set.turns[2],
                 e.set.turns[3]);
    add_line(out, "end %" PRIu32 " %08" PRIx32 " %d", r.ticks, r.checksum, r.result);
    return out;
}

bool from_text(const std::string& text, record& out, std::string* why) {
    // Parses into a local record and moves it into out only at a good end, so out is untouched by
    // any failure.
    record r;
    if (text.size() > MAX_FILE_BYTES) return fail(why, "NOT A REPLAY: TOO LARGE", 0);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // Every line, the last included, must end in '\n'; text cut mid-line is refused with the
        // number of the unfinished line.
        if (end == std::string::npos) return fail(why, "NOT A REPLAY: CUT SHORT", (int)lines.size() + 1);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
        if (lines.size() > MAX_ENTRIES + 64) return fail(why, "NOT A REPLAY: TOO LONG", 0);
    }
    size_t n = 0;
    // Past the last line next yields a reader with no words, so the fixed header checks fail
    // instead of indexing past lines; after each call n is the 1-based number of the line just
    // read.
    auto next = [&]() -> line_reader { return line_reader(n < lines.size() ? lines[n++] : std::string()); };
    const int first = 1;

    line_reader head = next();
    int version = 0;
    if (head.words.size() != 2 || head.words[0] != MAGIC) return fail(why, "NOT A REPLAY", first);
    if (!integer(head.words[1], 0, INT_MAX, version) || version != FORMAT_VERSION)
        return fail(why, "REPLAY OF ANOTHER FORMAT", first);
    line_reader game = next();
    if (game.words.size() < 2 || game.words[0] != "game") return fail(why, "NOT A REPLAY", (int)n);
    r.game_version = game.rest;
    if (r.game_version != BRELION_VERSION) return fail(why, "REPLAY OF ANOTHER GAME VERSION", (int)n);
    line_reader kind = next();
    r.kind = -1;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (kind.is("kind", 2) && kind.words[1] == KIND_NAMES[k]) r.kind = k;
    if (r.kind < 0) return fail(why, "NOT A REPLAY: UNKNOWN KIND", (int)n);

    if (r.kind == KIND_ROUND) {
        line_reader stage = next(), difficulty = next(), random = next(), start = next();
        // Four lines were read at once, so n - 3 points back at the stage line. Stages 1 through
        // STAGE_CUSTOM pass, and beyond that only STAGE_TRAINING exactly.
        if (!stage.is("stage", 2) || !integer(stage.words[1], 1, STAGE_TRAINING, r.stage) ||
            !(r.stage <= STAGE_CUSTOM || r.stage == STAGE_TRAINING))
            return fail(why, "NOT A REPLAY: BAD STAGE", (int)n - 3);
        int d = 0;
        if (!difficulty.is("difficulty", 2) || !integer(difficulty.words[1], 0, 1, d))
            return fail(why, "NOT A REPLAY: BAD DIFFICULTY", (int)n - 2);
        r.difficulty = d;
        if (!random.is("random", 1 + game_random::SNAPSHOT_WORDS)) return fail(why, "NOT A REPLAY: BAD RANDOM", (int)n - 1);
        for (int i = 0; i < game_random::SNAPSHOT_WORDS; ++i)
            if (!word32(random.words[1 + i], r.random[i])) return fail(why, "NOT A REPLAY: BAD RANDOM", (int)n - 1);
        game_random check;
        // The words must also form a snapshot game_random will restore, not just eight numbers in
        // range.
        if (!check.restore(r.random)) return fail(why, "NOT A REPLAY: BAD RANDOM", (int)n - 1);
        int fly = 0, tut = 0;
        if (!start.is("start", 3) || !integer(start.words[1], 0, 1, fly) || !integer(start.words[2], 0, 1, tut))
            return fail(why, "NOT A REPLAY: BAD START", (int)n);
        r.fly_in = fly != 0;
        r.tutorial = tut != 0;
    } else {
        line_reader slots = next(), map = next(), seed = next();
        if (!slots.is("slots", 5)) return fail(why, "NOT A REPLAY: BAD SLOTS", (int)n - 2);
        for (int i = 0; i < 4; ++i)
            if (!integer(slots.words[1 + i], -13, 3, r.sources[i]) || !valid_source(r.sources[i]))
                return fail(why, "NOT A REPLAY: BAD SLOTS", (int)n - 2);
        if (!map.is("map", 2) || !integer(map.words[1], 0, kCustomStageIndex, r.map))
            return fail(why, "NOT A REPLAY: BAD MAP", (int)n - 1);
        if (!seed.is("seed", 2) || !word32(seed.words[1], r.seed)) return fail(why, "NOT A REPLAY: BAD SEED", (int)n);
    }
    // the custom stage travels with the replay
    if (n < lines.size() && line_reader(lines[n]).words.size() >= 1 && line_reader(lines[n]).words[0] == "name") {
        line_reader name = next();
        if (name.rest.empty() || name.rest.size() > (size_t)MAX_NAME) return fail(why, "NOT A REPLAY: BAD NAME", (int)n);
        for (char c : name.rest)
            if (c < 32 || c >= 127) return fail(why, "NOT A REPLAY: BAD NAME", (int)n);
        r.stage_name = name.rest;
    }
    // Cube lines must be consecutive, and one more than kMaxStageCubes fails.
    while (n < lines.size() && line_reader(lines[n]).words.size() >= 1 && line_reader(lines[n]).words[0] == "cube") {
        line_reader cube = next();
        std::array<int, 3> c{};
        if (!cube.is("cube", 4) || (int)r.cubes.size() >= kMaxStageCubes) return fail(why, "NOT A REPLAY: BAD CUBE", (int)n);
        for (int i = 0; i < 3; ++i)
            if (!integer(cube.words[1 + i], -MAX_CUBE_COORD, MAX_CUBE_COORD, c[i]))
                return fail(why, "NOT A REPLAY: BAD CUBE", (int)n);
        r.cubes.push_back(c);
    }
    const bool custom = r.kind == KIND_ROUND ? r.stage == STAGE_CUSTOM : r.map == kCustomStageIndex;
    // Fails both ways: a custom stage without cubes, and cubes given for a built-in stage.
    if (custom != !r.cubes.empty()) return fail(why, "NOT A REPLAY: THE CUSTOM STAGE IS MISSING", (int)n);

    uint32_t last_tick = 0;
    while (n < lines.size()) {
        line_reader l = next();
        if (l.words.empty()) return fail(why, "NOT A REPLAY: EMPTY LINE", (int)n);
        if (l.words[0] == "end") {
            // The end's tick count may not be below the last input's tick; the result lies in
            // -1..100.
            if (!l.is("end", 4) || !word32(l.words[1], r.ticks) || r.ticks > MAX_TICKS || r.ticks < last_tick ||
                !hex32(l.words[2], r.checksum) || !integer(l.words[3], -1, 100, r.result))
                return fail(why, "NOT A REPLAY: BAD END", (int)n);
            // The end must be the file's last line.
            if (n != lines.size()) return fail(why, "NOT A REPLAY: TEXT AFTER THE END", (int)n + 1);
            out = std::move(r);
            return true;
        }
        if (r.commands.size() + r.sets.size() >= MAX_ENTRIES) return fail(why, "NOT A REPLAY: TOO LONG", (int)n);
        // A round holds only command lines and a match only set lines; a line of the other sort
        // fails its reader.
        if (r.kind == KIND_ROUND) {
            command_entry e;
            if (!read_command(l, last_tick, e)) return fail(why, "NOT A REPLAY: BAD COMMAND", (int)n);
            last_tick = e.tick;
            r.commands.push_back(e);
        } else {
            set_entry e;
            // Set ticks strictly rise: a second set on the same tick is refused. The first set may
            // be at tick 0.
            if (!read_set(l, last_tick, e) || (!r.sets.empty() && e.tick == last_tick))
                return fail(why, "NOT A REPLAY: BAD TICK SET", (int)n);
            last_tick = e.tick;
            r.sets.push_back(e);
        }
    }
    // The lines ran out before an end line.
    return fail(why, "NOT A REPLAY: NO END", (int)n);
}

bool load(const char* path, record& out, std::string* why) {
    std::string text;
    // A null path or a file over MAX_FILE_BYTES fails before any parsing.
    if (!path || !read_text_file(path, MAX_FILE_BYTES, &text)) return fail(why, "NO REPLAY FILE TO READ", 0);
    return from_text(text, out, why);
}

bool recorded_name(const std::string& name) {
    // "replay-YYYYMMDD-HHMMSS-NNN.txt"
    static const char PATTERN[] = "replay-dddddddd-dddddd-ddd.txt";
    if (name.size() != sizeof PATTERN - 1) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (PATTERN[i] == 'd' ? (name[i] < '0' || name[i] > '9') : name[i] != PATTERN[i]) return false;
    }
    return true;
}

std::string save(const record& r, const char* folder) {
    if (!folder) return "";
    // An existing folder is fine, but stat must then show a directory; a plain file of that name
    // makes save fail.
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) return "";
    struct stat st;
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    std::vector<std::string> recorded;
    if (DIR* dir = opendir(folder)) {
        while (dirent* e = readdir(dir))
            if (recorded_name(e->d_name)) recorded.push_back(e->d_name);
        closedir(dir);
    }
    // Digit fields have a fixed width, so sorting the names also sorts them oldest first.
    std::sort(recorded.begin(), recorded.end());

    // the new name sorts after every recorded one, so the oldest are always the first names:
    // the time, and a counter for replays of one second (or of a clock set back)
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string prefix = std::string("replay-") + stamp;
    int counter = 0;
    if (!recorded.empty()) {
        const std::string& newest = recorded.back();
        const std::string newest_prefix = newest.substr(0, prefix.size());
        // When the newest name's time is this second or later (a clock set back), its time is
        // reused with the next counter: a newest ending in -004.txt gives -005. The atoi skips the
        // '-' after the time.
        if (newest_prefix >= prefix) {
            prefix = newest_prefix;
            counter = std::atoi(newest.c_str() + prefix.size() + 1) + 1;
        }
    }
    // A thousandth file in one second would break the three-digit width, so none is written.
    if (counter > 999) return "";
    char name[64];
    std::snprintf(name, sizeof name, "%s-%03d.txt", prefix.c_str(), counter);
    const std::string path = std::string(folder) + "/" + name;
    if (!write_file_atomically(path.c_str(), to_text(r))) return "";
    recorded.push_back(name);
    // Removes from the oldest end until KEEP names remain; with 32, the first two go. Only names
    // recorded_name accepts are listed, and a failed remove is ignored.
    for (size_t i = 0; i + KEEP < recorded.size(); ++i) {
        const std::string old = std::string(folder) + "/" + recorded[i];
        std::remove(old.c_str());
    }
    return path;
}

} // namespace replay
