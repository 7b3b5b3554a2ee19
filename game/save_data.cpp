// save_data.cpp - reading and safely rewriting the save file.
#include "save_data.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// What atoi reads from the start of the text, but a number too large for an int
// saturates instead of being undefined.
int read_int(const std::string& text)
{
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

void apply_line(SaveData& data, const char* line)
{
    if (line[0] == '\0' || line[0] == '#')
        return;
    const char* eq = std::strchr(line, '=');
    if (!eq)
        return;
    std::string key = trim(std::string(line, eq - line));
    std::string value = trim(std::string(eq + 1));
    if (key.empty() || value.empty())
        return;

    int n = read_int(value);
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
}

bool flush_to_disk(FILE* f)
{
    if (std::fflush(f) != 0)
        return false;
#if defined(_WIN32)
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

bool replace_file(const std::string& from, const char* to)
{
#if defined(_WIN32)
    return MoveFileExA(from.c_str(), to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to) == 0;
#endif
}

} // namespace

std::string trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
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
        unsigned char c = (unsigned char)*p;
        key += c == ' ' ? '_' : (char)std::tolower(c);
    }
    return key;
}

SaveData load_save_data_file(const char* path)
{
    SaveData data;
    if (!path)
        return data;
    FILE* f = std::fopen(path, "r");
    if (!f)
        return data;
    char line[SAVE_LINE_BUFFER];
    while (std::fgets(line, sizeof line, f))
        apply_line(data, line);
    std::fclose(f);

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
    for (const auto& score : data.scores) {
        std::snprintf(line, sizeof line, "=%d\n", score.second);
        out += SAVE_SCORE_PREFIX;
        out += score.first;
        out += line;
    }
    return out;
}

bool write_save_data_file(const SaveData& data, const char* path)
{
    if (!path || !*path)
        return false;
    // The temporary file sits in the same directory so the rename never crosses file systems.
    std::string temp = std::string(path) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    std::string text = format_save_data(data);
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = ok && flush_to_disk(f);
    ok = (std::fclose(f) == 0) && ok;
    ok = ok && replace_file(temp, path);
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

bool write_save_data(const SaveData& data)
{
    return write_save_data_file(data, SAVE_FILE_NAME);
}
