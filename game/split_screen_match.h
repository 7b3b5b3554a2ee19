// split_screen_match.h - the split-screen match: one light-cycle per joined slot, last one racing wins.
#pragma once

#include <cstdint>

#include "computer_player.h"
#include "game_command.h"
#include "game_random.h"
#include "match_input.h"
#include "replay.h"
#include "split_screen_menu.h"

class brelion;
class key_bindings;
class player;
class plane;
class terrain;

namespace split_screen_match {

using split_screen_menu::SLOT_COUNT;

// start_match's map argument: a random map, or the last map with the same players.
constexpr int MAP_RANDOM = -1;
constexpr int MAP_RETRY = -2;

// Every match begins with a count of 3, 2, 1 over this many of its ticks, in which nothing
// moves and no turn is taken: counted in ticks, so every machine of an online match
// counts alike. The count runs at one pace whatever the difficulty.
constexpr int COUNT_TICKS = 36;
constexpr float COUNT_TICK_MS = 75.0f;

// The key line of the result screen of a match on this machine alone.
constexpr const char* RESULT_KEYS = "ENTER RACE AGAIN   ESC MENU";

// Viewport rectangles (x, y, width, height, y from the bottom) of the first k
// listed slots in a window of w x h pixels: whole, halves or quarters.
void viewport_layout(int k, int w, int h, int rects[4][4]);
// Start cell (u, v) on a face of `size` cells for a slot: about a quarter of
// the face in from each side, different for each slot.
void start_cell(int size, int slot, int& u, int& v);

// One match and the next on the same players: it owns its light-cycles, which race on the
// game's field, and its own random sequence. Owned by the shell beside the game.
class match {
public:
    // The random map of a match started with MAP_RANDOM; the shell seeds it.
    game_random random;

    match() = default;
    ~match();
    match(const match&) = delete;
    match& operator=(const match&) = delete;

    // Builds the field of the chosen map (-1 random, 0..24 catalogue, 25 custom stage,
    // -2 the last map and players again) and puts a light-cycle on it for every slot
    // `sources` holds (the join screen's; not read for MAP_RETRY). The computer players draw
    // their random choices from a sequence seeded by `computer_seed`; without one, a match with
    // computer players takes a seed from `random`.
    void start_match(brelion* game, const int sources[SLOT_COUNT], int map);
    void start_match(brelion* game, const int sources[SLOT_COUNT], int map, unsigned computer_seed);
    // One game tick of a match on this machine alone: the turns pressed since the last tick
    // go into the tick's set, and the set runs.
    void tick(brelion* game);
    // One tick on a set, a local one or the online host's: the slots put out go, every turn
    // is made, then a tick of the count, or every racing light-cycle moves; crashes and the
    // end of the match.
    void run(brelion* game, const match_input& set);
    // What the light-cycles wait on by the clock (an explosion's end), by the ms of a game tick.
    void advance(int elapsed_ms);
    // The light-cycles' part of the frame's animate step.
    void animate();
    // Ticks of the count still to run; 0 once the light-cycles race.
    int count_ticks_left() const { return count_left_; }
    // Milliseconds between the match's ticks now: the count's pace, then the difficulty's.
    float tick_ms(int difficulty) const;

    // One viewport per light-cycle with its label, and the dividers.
    void print_match(const brelion& game) const;
    // The winner or draw caption over the finished match, and below it what the keys do:
    // `keys`, or racing again and the menu when null.
    void print_match_over(const char* keys = nullptr) const;

    // A command of the race or its result. Each keyboard seat steers its own light-cycle with
    // its own keys (the arrow seat as the only keyboard seat with every old steering key),
    // each controller its slot's; a turn waits in the queue for the next tick's set.
    void apply(brelion* game, const game_command& command);
    // Back to the main menu from the match or its result; nothing on any other screen.
    void leave_to_menu(brelion* game);

    // 1 once the slot's light-cycle crashed, else 0; -1 outside 0..3 or without a light-cycle.
    int colision_for_slot(int slot) const;
    // Winning slot of the finished match, -1 for a draw or while none is decided.
    int winner_slot() const { return winner_slot_; }
    // The slot's light-cycle, null outside 0..3 or for an empty slot.
    player* player_at_slot(int slot) const;

    // The slot a key (by the bindings) or a controller's command steers and its turn
    // (TURN_LEFT or TURN_RIGHT); -1 when it steers no slot of this machine.
    int steering_for(const game_command& command, const key_bindings& keys, int& turn) const;
    // Turns pressed on this machine and waiting for the next tick.
    const turn_queue& waiting_turns() const { return turns_; }
    // Whether a computer player drives the slot's light-cycle.
    bool computer_at(int slot) const;
    // Whether the slot's light-cycle is still racing (the count included).
    bool racing(int slot) const;
    // Whether a turn of the slot would be taken now: it races and the count is over.
    bool steerable(int slot) const;
    // One turn of a steerable slot's light-cycle; nothing for any other slot.
    void turn(int slot, int direction);
    // Puts a racing slot out as if it had crashed (its machine left the game).
    void put_out(brelion* game, int slot);
    // Ends the match now, or overrules a finished one, with the given winner (-1 a draw);
    // nothing outside the match and its result screen.
    void end_match(brelion* game, int winner);
    // A checksum of what decides the rest of the match: the count, every light-cycle's cell,
    // heading, face and whether it races, the crash flags, and every trail cell of the field.
    // Nothing that drawing changes (animations, the explosion's end) goes in.
    uint32_t state_checksum(const brelion& game) const;

    // This match as a replay: how it started and every set it ran, ended by its tick count,
    // checksum and winner as they stand now.
    replay::record recording(const brelion& game) const;
    // Ticks run since the match started, its count included.
    uint32_t ticks_run() const { return ticks_run_; }
    // Counts the matches started; a recorder tells one from the next by it.
    unsigned serial() const { return serial_; }

    // Deletes the light-cycles (they borrow the game's field).
    void clear();

private:
    player* players_[SLOT_COUNT] = {};
    int colision_[SLOT_COUNT] = {};
    int input_source_[SLOT_COUNT] = {split_screen_menu::SOURCE_EMPTY, split_screen_menu::SOURCE_EMPTY,
                                     split_screen_menu::SOURCE_EMPTY, split_screen_menu::SOURCE_EMPTY};
    int last_map_idx_ = -1;
    int winner_slot_ = -1;
    int count_left_ = 0; // ticks of the count before the light-cycles move
    turn_queue turns_;   // a match on this machine alone: turns for the next tick's set
    // The computer players: one mind per slot they hold, the field as they read it, and the
    // sequence their choices come from, seeded alike on every machine of an online match.
    computer_player::brain* brains_[SLOT_COUNT] = {};
    computer_player::field_map field_map_;
    game_random computer_random_;
    replay::record recording_;  // the start and the sets so far; the end is added by recording()
    uint32_t ticks_run_ = 0;
    unsigned serial_ = 0;

    bool racing_slot(int slot) const;
    bool steerable_slot(int slot) const;
    bool viewed_here(int slot) const;
    void spawn(terrain* field, int slot);
    void crash(brelion* game, int slot);
    void steer_computers(brelion* game);
    void return_to_menu(brelion* game);
    int slot_of(int source) const;
    int keyboard_steering(const key_bindings& keys, int key, int& turn) const;
    void draw_viewport(const brelion& game, int slot, const int rect[4]) const;
    void draw_overlay(int w, int h, int k, const int listed[SLOT_COUNT], const int rects[4][4]) const;
    void draw_counts(int w, int h, int k, const int rects[4][4]) const;
};

} // namespace split_screen_match
