// game_data.cpp - the catalogue tables themselves.
#include "game_data.h"

// Each row is one cube's x, y, z on the step-2 lattice. LEVEL_TABLE keeps only a pointer to these
// rows, so its cube_count is the only bound on reading them and must equal the array's first
// dimension. Every table here matches, and the largest holds 12 cubes, under kMaxStageCubes.
const int CUBE_MINI_DATA[1][3] = {{0, 0, 0}};
const int RECTANGLE_MINI_DATA[2][3] = {{0, 0, 0}, {0, 0, 2}};
const int ELLE_MINI_DATA[3][3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 2}};
const int TE_MINI_DATA[4][3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 2}, {0, 0, 4}};
const int DOUBLECUBE_MINI_DATA[2][3] = {{0, 0, 0}, {0, 2, 2}};
const int ESE_MINI_DATA[4][3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 2}, {0, 2, 4}};
const int V_MINI_DATA[3][3] = {{0, 0, 0}, {0, -2, 2}, {0, 0, 4}};
const int CRAZY_CROSS_MINI_DATA[4][3] = {{0, 0, 0}, {0, 0, 4}, {2, 0, 2}, {-2, 0, 2}};
const int DEATH_STAIRS_MINI_DATA[3][3] = {{0, 0, 0}, {0, 2, 2}, {2, 4, 2}};
const int CROSS_MINI_DATA[5][3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 2}, {0, 0, 4}, {0, -2, 2}};
// The rows are in face-numbering order, not sorted: here the first cube is at x 2, not at the
// origin. Reordering the rows renumbers the stage's faces.
const int ESE_CURVE_MINI_DATA[5][3] = {{2, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 2, 2}, {-2, 2, 2}};
const int TRIPOD_MINI_DATA[4][3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 2}, {-2, 0, 2}};
const int KEOPS_MINI_DATA[9][3] = {{2, 0, 0}, {-2, 0, 0}, {2, 0, 2}, {-2, 0, 2}, {2, 0, 4},
                                   {-2, 0, 4}, {2, 2, 4}, {-2, 2, 4}, {0, 4, 4}};
const int STAR_MINI_DATA[7][3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 2}, {0, 0, 4},
                                  {0, -2, 2}, {2, 0, 2}, {-2, 0, 2}};
const int CORNER_MINI_DATA[8][3] = {{0, 0, 0}, {0, 0, 2}, {-2, 2, 0}, {-2, 2, 2},
                                    {0, 4, 2}, {0, 2, 4}, {2, 2, 4}, {2, 4, 2}};
const int MAGNET_MINI_DATA[7][3] = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {2, 0, 4},
                                    {2, 2, 4}, {2, 4, 2}, {2, 4, 0}};
const int DONUT_MINI_DATA[8][3] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 4}, {2, 2, 4},
                                   {2, 0, 0}, {4, 2, 0}, {4, 2, 2}, {4, 2, 4}};
const int CURVE_MINI_DATA[7][3] = {{0, 0, 0}, {-2, 0, 2}, {-4, 2, 2}, {-4, 4, 4},
                                   {-2, 4, 6}, {0, 4, 6}, {2, 4, 4}};
const int CASTLE_MINI_DATA[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {-2, 0, 0},
                                    {-2, 2, 0}, {0, 0, 2}, {0, 0, 4}, {0, 2, 4}};
// The rows run from the far corner down to the origin, which comes last; as with every table, this
// order is the face numbering.
const int PIRAMID_MINI_DATA[8][3] = {{4, 4, 4}, {4, 2, 2}, {2, 2, 4}, {4, 0, 0},
                                     {0, 0, 4}, {2, 0, 0}, {0, 0, 2}, {0, 0, 0}};
const int KNOT_MINI_DATA[5][3] = {{0, 0, 0}, {2, 2, 2}, {2, 0, 2}, {0, -2, 2}, {0, 2, 4}};
const int BLENDER_MINI_DATA[8][3] = {{0, 4, 0}, {0, 4, 4}, {2, 4, 0}, {2, 4, 2},
                                     {2, 2, 2}, {2, 2, 4}, {-2, 2, 4}, {-2, 0, 2}};
const int SHOES_MINI_DATA[9][3] = {{0, 0, 0}, {0, 4, 0}, {2, 4, 0}, {-2, 4, 0}, {2, 4, 2},
                                   {2, 2, 2}, {-2, 2, 2}, {-2, 0, 2}, {-2, 0, 4}};
const int DEATH_STAR_MINI_DATA[12][3] = {{0, 0, 0}, {0, 0, 4}, {2, 0, 2}, {-2, 0, 2},
                                         {2, 2, 0}, {-2, 2, 0}, {2, 2, 4}, {-2, 2, 4},
                                         {0, 4, 0}, {0, 4, 4}, {2, 4, 2}, {-2, 4, 2}};
// Coordinates here reach -2 on every axis, including z, and the origin is the last row.
const int HELIX_MINI_DATA[11][3] = {{-2, -2, 0}, {0, 2, 2}, {0, -2, -2}, {2, 2, 0},
                                    {2, -2, 0}, {2, 0, 2}, {-2, 0, -2}, {-2, -2, -2},
                                    {2, -2, -2}, {2, 2, -2}, {0, 0, 0}};

// Sized by kCatalogueStages, so an extra row fails to compile, while a missing row would be
// zero-filled with a null name and no cubes. Each name is also the score key, so renaming a row
// changes which scores it reads and writes.
const stage_entry LEVEL_TABLE[kCatalogueStages] = {
    {"cube", 1, CUBE_MINI_DATA},                      // stage 1
    {"tomb", 2, RECTANGLE_MINI_DATA},                 // stage 2
    {"stairs", 3, ELLE_MINI_DATA},                    // stage 3
    {"tetris", 4, TE_MINI_DATA},                      // stage 4
    {"double", 2, DOUBLECUBE_MINI_DATA},              // stage 5
    {"snake", 4, ESE_MINI_DATA},                      // stage 6
    {"v", 3, V_MINI_DATA},                            // stage 7
    {"crazy cross", 4, CRAZY_CROSS_MINI_DATA},        // stage 8
    {"death stairs", 3, DEATH_STAIRS_MINI_DATA},      // stage 9
    {"cross", 5, CROSS_MINI_DATA},                    // stage 10
    {"angry snake", 5, ESE_CURVE_MINI_DATA},          // stage 11
    {"tripod", 4, TRIPOD_MINI_DATA},                  // stage 12
    {"keops", 9, KEOPS_MINI_DATA},                    // stage 13
    {"star", 7, STAR_MINI_DATA},                      // stage 14
    {"corner", 8, CORNER_MINI_DATA},                  // stage 15
    {"magnet", 7, MAGNET_MINI_DATA},                  // stage 16
    {"donut", 8, DONUT_MINI_DATA},                    // stage 17
    {"curve", 7, CURVE_MINI_DATA},                    // stage 18
    {"castle", 8, CASTLE_MINI_DATA},                  // stage 19
    {"piramid", 8, PIRAMID_MINI_DATA},                // stage 20
    {"knot", 5, KNOT_MINI_DATA},                      // stage 21
    {"blender", 8, BLENDER_MINI_DATA},                // stage 22
    {"shoes", 9, SHOES_MINI_DATA},                    // stage 23
    {"death star", 12, DEATH_STAR_MINI_DATA},         // stage 24
    {"helix", 11, HELIX_MINI_DATA},                   // stage 25
};

// A column of three cubes stacked along y: four sides per cube plus the two ends.
const int MENU_DATA[MENU_FACE_COUNT][7] = {
    {0, 0, 20, 3, 19, 1, 1},     // face 0: middle cube +z
    {0, 0, 20, 2, -19, 2, -1},   // face 1: bottom end -y
    {0, 0, 20, 1, 19, 3, 1},     // face 2: middle cube +x
    {0, 0, 20, 3, 0, 4, -1},     // face 3: middle cube -z
    {0, 0, 20, 2, 38, 5, 1},     // face 4: top end +y
    {0, 0, 20, 1, 0, 6, -1},     // face 5: middle cube -x
    {0, 19, 20, 3, 19, 1, 1},    // face 6: top cube +z
    {19, 0, 20, 1, 19, 3, 1},    // face 7: top cube +x
    {0, 19, 20, 3, 0, 4, -1},    // face 8: top cube -z
    {19, 0, 20, 1, 0, 6, -1},    // face 9: top cube -x
    {0, -19, 20, 3, 19, 1, 1},   // face 10: bottom cube +z
    {-19, 0, 20, 1, 19, 3, 1},   // face 11: bottom cube +x
    {0, -19, 20, 3, 0, 4, -1},   // face 12: bottom cube -z
    {-19, 0, 20, 1, 0, 6, -1},   // face 13: bottom cube -x
};

// Gives 25 without a custom stage and 26 with one.
int catalogue_stage_count(const custom_stage_slot& custom)
{
    return kCatalogueStages + (custom.present ? 1 : 0);
}

// kCustomStageIndex equals kCatalogueStages, so index 25 always fails the first test and reaches
// the custom check. For example, 0 gives "cube", 24 gives "helix", and 25 gives the custom stage's
// name or "GRID".
const char* catalogue_stage_name(const custom_stage_slot& custom, int index)
{
    if (index >= 0 && index < kCatalogueStages)
        return LEVEL_TABLE[index].name;
    if (index == kCustomStageIndex)
        return custom.present ? custom.name : ABSENT_CUSTOM_STAGE_NAME;
    // Any index below 0 or above 25, such as -1 or 26, gives an empty string rather than a null
    // pointer.
    return "";
}
