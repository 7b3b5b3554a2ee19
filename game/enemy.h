// enemy.h - the computer-driven light-cycle: look-ahead, steering and its four trail kinds.
#pragma once
#include "ship.h"

// Trail kinds.
constexpr int ENEMY_KIND_PLAIN = 0;      // every cell left becomes trail
constexpr int ENEMY_KIND_PLAIN_ALT = 1;  // the same, another colour
constexpr int ENEMY_KIND_DASHED = 2;     // every other cell, starting with a gap
constexpr int ENEMY_KIND_RANDOM = 3;     // random gaps, never two in a row, new colour per cell

// Answers of plane::available_ways and plane::longest_way, read as turns.
constexpr int WAY_NONE = -1;   // no free side
constexpr int WAY_LEFT = 0;
constexpr int WAY_RIGHT = 1;
constexpr int WAY_EITHER = 2;

class enemy : public ship {
public:
    int start_x, start_y, start_z;  // start cell
    int start_orientation;          // orientation of the start face
    int start_heading;              // heading at the start
    int start_face;                 // index of the start face
    int kind;                       // ENEMY_KIND_* trail pattern
    bool trail_on;                  // the next move lays a trail cell

    enemy();

    int restart();
    void predict(plane** faces);
    // One tick; its random turns, gaps and colours come from `random`, which the owner sets.
    int move(plane** faces, int);
    // Draws the ship cube in its colour and the explosion shell; changes nothing.
    void print(int, bool) const;
};
