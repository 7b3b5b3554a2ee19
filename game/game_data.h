// game_data.h - the stage catalogue, the menu field and the custom stage slot.
#pragma once

// Cubes a stage may hold: what a miniature keeps and what the custom stage slot has room for.
constexpr int kMaxStageCubes = 20;

// Largest cube coordinate (either sign) a custom stage may use. The custom stage
// reader skips cube lines beyond it. Inside this range every cell position of a
// field (about 10 times the coordinate) is far below 2^24, so it is exact in a
// float and no face arithmetic comes near the limits of an int.
constexpr int kMaxCubeCoord = 1000;

constexpr int kCatalogueStages = 25;  // fixed entries of LEVEL_TABLE
constexpr int kCustomStageIndex = 25; // catalogue index of the custom stage when present

// One catalogue row: the name shown in the browser and used as the score key,
// and the stage's cubes (x, y, z on a lattice of step 2), in face-numbering order.
struct stage_entry {
    const char* name;
    int cube_count;
    const int (*cubes)[3];
};

extern const int CUBE_MINI_DATA[1][3];
extern const int RECTANGLE_MINI_DATA[2][3];
extern const int ELLE_MINI_DATA[3][3];
extern const int TE_MINI_DATA[4][3];
extern const int DOUBLECUBE_MINI_DATA[2][3];
extern const int ESE_MINI_DATA[4][3];
extern const int V_MINI_DATA[3][3];
extern const int CRAZY_CROSS_MINI_DATA[4][3];
extern const int DEATH_STAIRS_MINI_DATA[3][3];
extern const int CROSS_MINI_DATA[5][3];
extern const int ESE_CURVE_MINI_DATA[5][3];
extern const int TRIPOD_MINI_DATA[4][3];
extern const int KEOPS_MINI_DATA[9][3];
extern const int STAR_MINI_DATA[7][3];
extern const int CORNER_MINI_DATA[8][3];
extern const int MAGNET_MINI_DATA[7][3];
extern const int DONUT_MINI_DATA[8][3];
extern const int CURVE_MINI_DATA[7][3];
extern const int CASTLE_MINI_DATA[8][3];
extern const int PIRAMID_MINI_DATA[8][3];
extern const int KNOT_MINI_DATA[5][3];
extern const int BLENDER_MINI_DATA[8][3];
extern const int SHOES_MINI_DATA[9][3];
extern const int DEATH_STAR_MINI_DATA[12][3];
extern const int HELIX_MINI_DATA[11][3];

// The single-player stages; index i is stage number i + 1.
extern const stage_entry LEVEL_TABLE[kCatalogueStages];

// The menu field is given as ready faces: origin_u, origin_v, size, axis,
// level, orientation, normal_sign per row.
constexpr int MENU_FACE_COUNT = 14;
extern const int MENU_DATA[MENU_FACE_COUNT][7];

// The custom stage read from map.txt: the game object holds the one it plays, filled by
// the custom stage reader at start-up and again when the file changes.
struct custom_stage_slot {
    bool present;                    // at least one cube was read
    char name[32];                   // zero-terminated, at most 31 characters
    int count;                       // cubes held, 0..kMaxStageCubes
    int cubes[kMaxStageCubes][3];    // same lattice as the catalogue
};
// Name shown when the custom stage entry is absent.
constexpr const char* ABSENT_CUSTOM_STAGE_NAME = "GRID";

// Stages the game counts: the catalogue, plus the custom stage when present.
int catalogue_stage_count(const custom_stage_slot& custom);
// Name of catalogue entry `index` (0-based); entry 25 is the custom stage's name
// or "GRID" without one; anything outside the catalogue gives "".
const char* catalogue_stage_name(const custom_stage_slot& custom, int index);
