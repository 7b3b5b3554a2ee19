// custom_stage.cpp - the game's reader of the custom stage file.
#include "custom_stage.h"

#include "game_data.h"
#include "text_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

bool starts_with(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// One "%d": blanks, an optional sign, digits. Null when there is no number or it overflows an int.
const char* read_int(const char* p, int* out)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return nullptr;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return nullptr;
    *out = static_cast<int>(v);
    return end;
}

// Coordinates are range-checked because the field multiplies them into cell positions.
bool in_safe_range(const int cube[3])
{
    for (int axis = 0; axis < 3; axis++)
        if (cube[axis] < -kMaxCubeCoord || cube[axis] > kMaxCubeCoord)
            return false;
    return true;
}

// The slot's name holds at most 31 characters; longer names are cut.
void set_name(custom_stage_slot& stage, const char* text)
{
    const size_t n = strnlen(text, sizeof stage.name - 1);
    std::memcpy(stage.name, text, n);
    stage.name[n] = '\0';
}

} // namespace

void strip_line_end(char* text)
{
    if (!text)
        return;
    size_t n = std::strlen(text);
    while (n > 0 && std::strchr(" \t\r\n", text[n - 1]))
        text[--n] = '\0';
}

bool parse_cube_line(const char* text, int cube[3])
{
    if (!text || !cube)
        return false;
    const char* p = text;
    int v[3];
    for (int axis = 0; axis < 3; axis++) {
        if (axis > 0) {
            if (*p != ',')
                return false;
            p++;
        }
        p = read_int(p, &v[axis]);
        if (!p)
            return false;
    }
    cube[0] = v[0];
    cube[1] = v[1];
    cube[2] = v[2];
    return true;
}

namespace {

// Notes what stands at source->path now; the text is left as it was.
void look_at_file(custom_stage_source* source)
{
    struct stat st;
    source->found = stat(source->path.c_str(), &st) == 0;
    if (!source->found) {
        source->size = 0;
        source->modified_ns = 0;
        source->file_id = 0;
        return;
    }
    source->size = (long long)st.st_size;
#if defined(_WIN32)
    source->modified_ns = (long long)st.st_mtime * 1000000000LL;
#elif defined(__APPLE__)
    source->modified_ns = (long long)st.st_mtimespec.tv_sec * 1000000000LL + st.st_mtimespec.tv_nsec;
#else
    source->modified_ns = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
#endif
    source->file_id = (unsigned long long)st.st_ino;
}

bool same_look(const custom_stage_source& a, const custom_stage_source& b)
{
    return a.found == b.found && a.size == b.size && a.modified_ns == b.modified_ns && a.file_id == b.file_id;
}

bool read_into_slot(const std::string& text, custom_stage_slot& stage)
{
    stage = custom_stage_slot{};
    char line[CUSTOM_STAGE_LINE_BUFFER];
    size_t pos = 0;
    while (next_line_piece(text, &pos, line, sizeof line)) {
        strip_line_end(line);
        if (line[0] == '\0' || line[0] == '#')
            continue;
        if (starts_with(line, "name=")) {
            set_name(stage, line + 5);
        } else if (starts_with(line, "cube=") && stage.count < kMaxStageCubes) {
            int cube[3];
            if (parse_cube_line(line + 5, cube) && in_safe_range(cube)) {
                int* slot = stage.cubes[stage.count++];
                slot[0] = cube[0];
                slot[1] = cube[1];
                slot[2] = cube[2];
            }
        }
    }

    if (stage.count == 0) {
        stage = custom_stage_slot{};
        return false;
    }
    if (stage.name[0] == '\0') {
        set_name(stage, CUSTOM_STAGE_DEFAULT_NAME);
    }
    stage.present = true;
    return true;
}

} // namespace

bool load_custom_stage_file(const char* path, custom_stage_slot& stage, custom_stage_source* source)
{
    std::string text;
    if (source) {
        source->path = path ? path : "";
        // looked at before the read: a save during the read shows as a change next time
        look_at_file(source);
    }
    const bool read = read_text_file(path, CUSTOM_STAGE_FILE_MAX_BYTES, &text);
    if (source) {
        source->read = read;
        source->text = text;
    }
    return read_into_slot(text, stage);
}

bool reload_custom_stage(custom_stage_source* source, custom_stage_slot& stage)
{
    if (!source || source->path.empty())
        return false;
    custom_stage_source now = *source;
    look_at_file(&now);
    // what could not be read is looked at again only when it changed, and so warned about once
    if (same_look(now, *source) && !source->read)
        return false;
    now.read = read_text_file(now.path.c_str(), CUSTOM_STAGE_FILE_MAX_BYTES, &now.text);
    // touched or saved again with the same text: nothing to rebuild
    const bool changed = now.text != source->text;
    *source = now;
    if (changed)
        read_into_slot(now.text, stage);
    return changed;
}
