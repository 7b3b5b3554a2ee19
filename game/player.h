// player.h - the light-cycle a person steers: trail laying, crashes, animations and turn guides.
#pragma once
#include "piece.h"
#include "ship.h"

// play_mode value in which trails are permanent and crashes count.
constexpr int PLAY_MODE_COMBAT = 1;

// Crash codes returned by move: the state of the taken cell the ship stood on.
constexpr int CRASH_NONE = 0;
constexpr int CRASH_PLAYER_TRAIL = PIECE_STATE_PLAYER;
constexpr int CRASH_ENEMY_TRAIL = PIECE_STATE_ENEMY;

// Player colours by color_index; any index other than 0 and 1 takes the last row.
constexpr int PLAYER_COLOR_COUNT = 3;
constexpr int PLAYER_COLORS[PLAYER_COLOR_COUNT][4] = {
    {60, 200, 255, 200},  // 0 "CYAN"
    {255, 100, 200, 200}, // 1 "MAGENTA"
    {50, 255, 180, 200},  // 2 "GREEN"
};

class player : public ship {
public:
    int start_x, start_y, start_z;  // start cell
    int start_orientation;          // orientation of the start face
    int start_heading;              // heading at the start
    int start_face;                 // index of the start face
    int color_index;                // colour choice, see PLAYER_COLORS

    player();

    void change_color(int index);
    int restart();
    int move(plane** faces, int play_mode);
    // Draws the ship cube and the appear or explosion shell; changes nothing.
    void print(int, bool) const;
    void print_guides(int orientation, int axis) const;
};
