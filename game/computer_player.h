// computer_player.h - the computer light-cycles of split-screen and online matches: the field as
// they see it and how they steer on it.
#pragma once

#include <cstdint>
#include <vector>

#include "ship.h"

class game_random;
class piece;
class plane;

namespace computer_player {

// How well a computer player drives.
enum level : int {
    LEVEL_EASY = 0, // the campaign's steering: looks one cell ahead, turns to the longer free run
    LEVEL_HARD = 1, // weighs the room behind each turn, hugs the walls when shut in, cuts off the nearest rival
};
constexpr int LEVEL_COUNT = 2;

// Every cell of a match's field once, numbered face * kMaxFaceCells + cell, with the cells one step
// away in each heading its face allows, across the edges as a light-cycle crosses them. Built when
// the match's field is; read by every computer player each tick.
class field_map {
public:
    static constexpr int NONE = -1;

    // The cells of the faces 0..face_count-1 and their neighbours; an empty map for no faces.
    void build(plane** faces, int face_count);
    // Trails grow only under the light-cycles: each tick, before the computer players look, the
    // cells the light-cycles stood on at the last call are read again from the field, and the
    // cells they stand on now are kept for the next.
    void follow_cycles(plane** faces, const ship_pose* cycles, int count);
    // The cell a pose stands on; NONE when it stands on none.
    int cell_of(plane** faces, const ship_pose& pose) const;
    // Whether a cell exists and holds no trail.
    bool open(int cell) const;
    // Open cells reachable from `from` (counted, `from` included) before `budget` are found,
    // never through a cell of `closed`. 0 when `from` itself is not open or is closed.
    int room(int from, const int* closed, int closed_count, int budget);
    // Whether the last room() reached the cell.
    bool reached(int cell) const;
    // Open cells one step away from the cell, any heading.
    int open_neighbours(int cell) const;
    // Steps from the nearest of `from` to every open cell up to `depth` steps away, never through
    // a cell of `closed`: the rivals' reach, which territory() then measures against.
    void spread_rivals(const int* from, int from_count, const int* closed, int closed_count, int depth);
    // Open cells up to `depth` steps from `from` that it reaches in fewer steps than the rivals of
    // the last spread_rivals, counting `lead` steps more for it; 0 when `from` is not open.
    int territory(int from, const int* closed, int closed_count, int depth, int lead);

private:
    std::vector<piece*> cells_; // by cell number; null where a face has no such cell
    std::vector<uint8_t> open_; // by cell number: 1 for a cell there without trail, as last read
    int watched_[4] = {NONE, NONE, NONE, NONE}; // cells under the light-cycles at the last follow_cycles
    std::vector<int> next_;     // four per cell, NONE where no step leads on
    std::vector<uint32_t> seen_;
    std::vector<int> queue_;
    std::vector<int> depth_;        // steps of the search under way, by cell
    std::vector<uint32_t> rival_seen_;
    std::vector<int> rival_depth_;  // steps of the rivals' reach, by cell, where rival_seen_ holds its stamp
    uint32_t stamp_ = 0;
    uint32_t rival_stamp_ = 0;

    void next_stamp();
    int face_count_ = 0;

    bool in_map(int cell) const { return cell >= 0 && cell < (int)cells_.size(); }
};

// What a computer player decides from: the field and its map, its own light-cycle, and the rivals
// still racing.
struct view {
    plane** faces = nullptr;
    int face_count = 0;
    field_map* map = nullptr;
    ship_pose self;
    ship_pose rivals[3];
    int rival_count = 0;
};

// One computer player's mind. Its random choices come from the sequence handed in, which every
// machine of an online match seeds alike, so that all of them steer it alike.
class brain {
public:
    explicit brain(level l) : level_(l) {}
    brain(const brain&) = delete;
    brain& operator=(const brain&) = delete;

    level skill() const { return level_; }
    // TURN_LEFT, TURN_RIGHT, or -1 to keep the heading, for the tick about to run.
    int decide(const view& v, game_random& random);

private:
    level level_;
    ship scout_; // the route finder's stand-in: a copy of the light-cycle looking for the way

    int decide_easy(const view& v, game_random& random) const;
    int decide_hard(const view& v, game_random& random);
    int chase_heading(const view& v, game_random& random);
};

} // namespace computer_player
