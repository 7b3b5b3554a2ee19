// custom_stage.cpp - the game's reader of the custom stage file.
#include "custom_stage.h"

#include "game_data.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void clear_slot()
{
    g_custom_stage = custom_stage_slot{};
}

void strip_line_end(char* text)
{
    size_t n = std::strlen(text);
    while (n > 0 && std::strchr(" \t\r\n", text[n - 1]))
        text[--n] = '\0';
}

// One "%d" conversion: leading white space, optional sign, decimal digits.
bool read_number(const char*& p, long& out)
{
    char* end = nullptr;
    out = std::strtol(p, &end, 10);
    if (end == p)
        return false;
    p = end;
    return true;
}

// "x,y,z" as the format "%d,%d,%d" reads it; text after the third number is ignored.
// Numbers are range-checked here because the field multiplies them into cell positions.
bool read_cube(const char* p, int cube[3])
{
    for (int axis = 0; axis < 3; axis++) {
        if (axis > 0) {
            if (*p != ',')
                return false;
            p++;
        }
        long v = 0;
        if (!read_number(p, v) || v < -kMaxCubeCoord || v > kMaxCubeCoord)
            return false;
        cube[axis] = (int)v;
    }
    return true;
}

bool starts_with(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

void load_custom_stage()
{
    load_custom_stage_file(CUSTOM_STAGE_FILE_NAME);
}

bool load_custom_stage_file(const char* path)
{
    clear_slot();
    if (!path)
        return false;
    FILE* f = std::fopen(path, "r");
    if (!f)
        return false;

    const size_t name_max = sizeof g_custom_stage.name - 1;
    char line[CUSTOM_STAGE_LINE_BUFFER];
    while (std::fgets(line, sizeof line, f)) {
        strip_line_end(line);
        if (line[0] == '\0' || line[0] == '#')
            continue;
        if (starts_with(line, "name=")) {
            std::strncpy(g_custom_stage.name, line + 5, name_max);
            g_custom_stage.name[name_max] = '\0';
        } else if (starts_with(line, "cube=") && g_custom_stage.count < kMaxStageCubes) {
            int cube[3];
            if (read_cube(line + 5, cube)) {
                int* slot = g_custom_stage.cubes[g_custom_stage.count++];
                slot[0] = cube[0];
                slot[1] = cube[1];
                slot[2] = cube[2];
            }
        }
    }
    std::fclose(f);

    if (g_custom_stage.count == 0) {
        clear_slot();
        return false;
    }
    if (g_custom_stage.name[0] == '\0') {
        std::strncpy(g_custom_stage.name, CUSTOM_STAGE_DEFAULT_NAME, name_max);
        g_custom_stage.name[name_max] = '\0';
    }
    g_custom_stage.present = true;
    return true;
}
