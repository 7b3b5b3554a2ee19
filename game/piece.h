// piece.h - one cell of a face: where a light-cycle stands and a trail is laid.
#pragma once

#include "frame_time.h"

class glinterface;
class plane;

// Who laid the trail on a cell (`state`).
constexpr int PIECE_STATE_EMPTY = 0;
constexpr int PIECE_STATE_PLAYER = 1;
constexpr int PIECE_STATE_ENEMY = 2;

// Animation phase of a cell (`phase`).
constexpr int PIECE_PHASE_IDLE = 0;
constexpr int PIECE_PHASE_LAID = 1;
constexpr int PIECE_PHASE_BURSTING = 2;

constexpr int PIECE_NO_OWNER = -2;        // `owner` of a cell nobody laid
constexpr double PIECE_EXPIRY_AGE = 6.0;  // an expiring trail frees itself at the tick after reaching this age

// A lasting trail's burst: the cube fades from this alpha by a step a frame, and plays for as long
// as that takes at 60 frames a second (180, 175, ..., 0: 37 frames).
constexpr int PIECE_BURST_START_ALPHA = 180;
constexpr int PIECE_BURST_ALPHA_STEP = 5;
constexpr int PIECE_BURST_MS = animation_frames_ms(PIECE_BURST_START_ALPHA / PIECE_BURST_ALPHA_STEP + 1);

// Whether a field clock (ms, wrapping at 2^32) has reached the time `when`: a burst's end is
// never more than a few seconds away, so half the range tells ahead from behind.
inline bool clock_reached(unsigned clock_ms, unsigned when) { return clock_ms - when < 0x80000000u; }

class piece {
public:
    int index;              // cell number within its face; -1 until generated
    float x, y, z;          // world position, always whole numbers
    float size;             // half-edge of the cube drawn for the cell
    int color[4];           // red, green, blue, alpha
    glinterface* gl;        // owned
    int state;              // PIECE_STATE_*: who laid the trail
    bool taken;             // a trail is here now: drawn, and stops light-cycles
    bool burst_shown;       // the burst's first picture is on screen; animate's own mark
    int owner;              // id of the ship that laid the trail; PIECE_NO_OWNER for none
    bool expiring;          // the trail frees itself once `age` reaches PIECE_EXPIRY_AGE
    double age;             // ticks the trail has lived; combat trails start at minus their trail index
    float burst_size;       // half-edge of the burst picture; stepped by animate
    float burst_alpha;      // alpha of the burst picture; stepped by animate
    int phase;              // PIECE_PHASE_*
    unsigned burst_end_ms;  // field clock (terrain::clock_ms) at which a lasting trail's burst ends; set as it starts
    plane* face;            // the face whose block holds the cell, told of every trail laid here; null for a loose cell

    piece();
    ~piece();
    piece(const piece&) = delete;
    piece& operator=(const piece&) = delete;

    // A ship lays its trail here; owner, expiring and age are the caller's to set.
    void change_state(const int new_color[4], int new_state);
    // Sets `expiring`; a laid cell that starts to expire wakes its face's ager.
    void set_expiring(bool on);
    // Back to an empty cell; index, position and `expiring` stay.
    void restart();
    // The trail here bursts: it stops blocking at once and nobody owns it; its burst starts afresh
    // and, unless the trail expires, ends when the field clock reaches `ends_ms`.
    void start_burst(unsigned ends_ms);
    // An expiring trail, or a burst in one, that the ager ages each tick.
    bool ages() const { return expiring && (taken || phase == PIECE_PHASE_BURSTING); }
    // A burst in a lasting trail, which ends when the field clock reaches burst_end_ms.
    bool lasting_burst() const { return phase == PIECE_PHASE_BURSTING && !expiring; }
    // The ager's tick of a cell that ages: one older, and free from the tick after it reached
    // PIECE_EXPIRY_AGE. True while it still ages.
    bool age_tick();
    // One frame of the burst's picture; nothing the rules read changes.
    void animate();
    // Draws the cell; changes nothing. The int is unused.
    void print(int axis, bool opaque) const;
};
