// save_data.cpp - the save file's reader and writer.
#include "save_data.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#ifndef S_ISREG
#define S_ISREG(m) (((m) & _S_IFMT) == _S_IFREG)
#endif
#else
#include <unistd.h>
#endif

#include "text_file.h"

namespace {

// What atoi reads from the start of the text, but a number too large for an int
// saturates instead of being undefined.
int read_int(const std::string& text)
{
    errno = 0;
    // strtol stops at the first non-digit and gives 0 for text that starts with none: "12abc"
    // reads 12, "abc" reads 0. On overflow it returns LONG_MAX or LONG_MIN, which the checks below
    // narrow to the int range.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

void apply_line(SaveData& data, const char* line)
{
    // Blank lines and lines starting with '#', such as the header, set nothing.
    if (line[0] == '\0' || line[0] == '#')
        return;
    const char* eq = std::strchr(line, '=');
    if (!eq)
        return;
    // The split is at the first '=', so a value may hold further '=' signs. Both sides are
    // trimmed, and lines with an empty side are dropped.
    std::string key = trim(std::string(line, eq - line));
    std::string value = trim(std::string(eq + 1));
    if (key.empty() || value.empty())
        return;

    // Every value is read as a number, even one that is not. Key bindings instead get the raw
    // value text.
    int n = read_int(value);
    // Exact keys are tried first, then the "score." prefix, and everything else goes to the key
    // bindings. A key given twice keeps the value of its later line.
    if (key == "version")
        data.version = n;
    else if (key == "user_color")
        data.user_color = n;
    else if (key == "user_difficulty")
        data.user_difficulty = n;
    else if (key == "user_sound")
        data.user_sound = n != 0;
    else if (key == "user_volume")
        data.user_volume = n;
    else if (key == "user_stage")
        data.user_stage = n;
    else if (key == "fullscreen")
        data.fullscreen = n != 0;
    else if (key.compare(0, std::strlen(SAVE_SCORE_PREFIX), SAVE_SCORE_PREFIX) == 0)
        data.scores[key.substr(std::strlen(SAVE_SCORE_PREFIX))] = n;
    else
        data.keys.read_setting(key, value);
}

} // namespace

std::string trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    // A text of nothing but blanks comes back empty.
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string save_key_for_stage_name(const char* name)
{
    std::string key;
    if (!name)
        return key;
    for (const char* p = name; *p; p++) {
        // The cast to unsigned char keeps std::tolower defined for bytes above 127.
        unsigned char c = (unsigned char)*p;
        key += c == ' ' ? '_' : (char)std::tolower(c);
    }
    return key;
}

std::string save_key_for_custom_stage(const char* name)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string key = SAVE_CUSTOM_KEY_PREFIX;
    for (const char* p = name ? name : ""; *p; p++) {
        unsigned char c = (unsigned char)*p;
        // A space (0x20) becomes "%20". '=' is escaped so a key never splits its save line, and
        // '%' so decoding has only one reading. A null name gives the bare prefix.
        if (c <= ' ' || c >= 0x7f || c == '%' || c == '=') {
            key += '%';
            key += HEX[c >> 4];
            key += HEX[c & 15];
        } else {
            key += (char)c;
        }
    }
    return key;
}

bool custom_stage_name_from_key(const std::string& key, std::string* name)
{
    const size_t start = std::strlen(SAVE_CUSTOM_KEY_PREFIX);
    if (!name || key.compare(0, start, SAVE_CUSTOM_KEY_PREFIX) != 0)
        return false;
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (size_t i = start; i < key.size(); i++) {
        if (key[i] != '%') {
            out += key[i];
            continue;
        }
        // Both digits must exist and be hex: "%2" at the end of the key, or "%G1", fails the whole
        // key.
        const int high = i + 2 < key.size() ? hex(key[i + 1]) : -1;
        const int low = high >= 0 ? hex(key[i + 2]) : -1;
        // a name ends at its first zero byte, so no name is written with one
        if (low < 0 || (high == 0 && low == 0))
            return false;
        out += (char)(high * 16 + low);
        // This skips the two digits just decoded.
        i += 2;
    }
    *name = out;
    return true;
}

SaveData load_save_data_file(const char* path)
{
    SaveData data;
    std::string text;
    // A missing, unreadable or oversized file gives the defaults untouched.
    if (!read_text_file(path, SAVE_FILE_MAX_BYTES, &text))
        return data;
    char line[SAVE_LINE_BUFFER];
    size_t pos = 0;
    // A line longer than the buffer arrives in pieces, and each piece is applied as a line of its
    // own.
    while (next_line_piece(text, &pos, line, sizeof line))
        apply_line(data, line);

    // a hand-edited binding that clashes or names no key goes back to its default
    data.keys.settle();
    // The limits are applied after every line is read, so a hand-edited out-of-range value is
    // clamped: a volume of 150 reads as 100, and a stage of 0 reads as 1.
    if (data.user_stage <= 0)
        data.user_stage = 1;
    if (data.user_volume < 0)
        data.user_volume = 0;
    if (data.user_volume > 100)
        data.user_volume = 100;
    return data;
}

SaveData load_save_data()
{
    return load_save_data_file(SAVE_FILE_NAME);
}

std::string format_save_data(const SaveData& data)
{
    std::string out;
    char line[64];
    out += SAVE_FILE_HEADER;
    out += '\n';
    const struct {
        const char* key;
        int value;
    } settings[] = {
        {"version", data.version},
        {"user_color", data.user_color},
        {"user_difficulty", data.user_difficulty},
        {"user_sound", data.user_sound ? 1 : 0},
        {"user_volume", data.user_volume},
        {"user_stage", data.user_stage},
        {"fullscreen", data.fullscreen ? 1 : 0},
    };
    for (const auto& s : settings) {
        std::snprintf(line, sizeof line, "%s=%d\n", s.key, s.value);
        out += line;
    }
    // Each score key is appended directly, not through the 64-byte buffer, so a long stage key is
    // never cut. Only the "=value" part goes through snprintf.
    for (const auto& score : data.scores) {
        std::snprintf(line, sizeof line, "=%d\n", score.second);
        out += SAVE_SCORE_PREFIX;
        out += score.first;
        out += line;
    }
    out += data.keys.save_lines();
    return out;
}

bool write_save_data_file(const SaveData& data, const char* path, int* error)
{
    return write_file_atomically(path, format_save_data(data), error);
}

int check_save_file(const char* path)
{
    // A null path counts as absent.
    if (!path)
        return SAVE_FILE_ABSENT;
    struct stat st;
    if (stat(path, &st) != 0)
        // a folder we may not look into hides a file as well as it guards it
        return errno == ENOENT || errno == ENOTDIR ? SAVE_FILE_ABSENT : SAVE_FILE_UNREADABLE;
    // too big to be read as a save, but perhaps a save with something stuck to it: kept
    if (S_ISREG(st.st_mode) && (unsigned long long)st.st_size > SAVE_FILE_MAX_BYTES)
        return SAVE_FILE_UNREADABLE;
#if defined(_WIN32)
    // Modes 4 and 2 ask _access about reading and writing.
    if (_access(path, 4) != 0)
        return SAVE_FILE_UNREADABLE;
    return _access(path, 2) == 0 ? SAVE_FILE_USABLE : SAVE_FILE_READ_ONLY;
#else
    if (access(path, R_OK) != 0)
        return SAVE_FILE_UNREADABLE;
    return access(path, W_OK) == 0 ? SAVE_FILE_USABLE : SAVE_FILE_READ_ONLY;
#endif
}

SaveData save_file::load_at_start(int* state)
{
    int found = check_save_file(SAVE_FILE_NAME);
    if (state)
        *state = found;
    // A file the game cannot read or may not write is kept for the whole run; only an absent or
    // usable file is ever rewritten.
    keep = found == SAVE_FILE_UNREADABLE || found == SAVE_FILE_READ_ONLY;
    // An unreadable file is not opened and gives the defaults. A read-only one is still loaded.
    return found == SAVE_FILE_UNREADABLE ? SaveData() : load_save_data();
}

bool save_file::write(const SaveData& data, int* error) const
{
    // The error is cleared first, so a kept file reports 0 rather than a stale value.
    if (error)
        *error = 0;
    // kept as found: the player heard why at start-up, and nothing failed
    if (keep)
        return false;
    return write_save_data_file(data, SAVE_FILE_NAME, error);
}
