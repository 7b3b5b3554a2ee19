// split_screen_match.h - the split-screen match: one light-cycle per joined slot, last one racing wins.
#pragma once

#include <SDL.h>

#include <cstdint>

class brelion;
class player;
class plane;

namespace split_screen_match {

// start_match's map argument: a random map, or the last map with the same players.
constexpr int MAP_RANDOM = -1;
constexpr int MAP_RETRY = -2;

// Every match begins with a count of 3, 2, 1 over this many of its ticks, in which nothing
// moves and no turn is taken: counted in ticks, so every machine of an online match
// counts alike. The count runs at one pace whatever the difficulty.
constexpr int COUNT_TICKS = 36;
constexpr float COUNT_TICK_MS = 75.0f;

// Builds the field of the chosen map (-1 random, 0..24 catalogue, 25 custom
// stage, -2 the last map and players again) and puts a light-cycle on it for
// every joined slot.
void start_match(brelion* game, int map);
// One game tick: a tick of the count, or every racing light-cycle moves; crashes and
// the end of the match.
void tick(brelion* game);
// Ticks of the count still to run; 0 once the light-cycles race.
int count_ticks_left();
// Milliseconds between the match's ticks now: the count's pace, then the difficulty's.
float tick_ms(int difficulty);

// One viewport per light-cycle with its label, and the dividers.
void print_match(brelion* game);
// The winner or draw caption over the finished match, and below it what the keys do:
// `keys`, or racing again and the menu when null.
void print_match_over(brelion* game, const char* keys = nullptr);
// The key line of the result screen of a match on this machine alone.
constexpr const char* RESULT_KEYS = "ENTER RACE AGAIN   ESC MENU";

// Each keyboard seat steers its own light-cycle with its own keys; the arrow
// seat as the only keyboard seat steers with every old steering key.
void handle_key_down(brelion* game, SDL_Keycode key);
void handle_controller_button_down(brelion* game, const SDL_ControllerButtonEvent& event);

// 1 once the slot's light-cycle crashed, else 0; -1 outside 0..3 or without a light-cycle.
int colision_for_slot(int slot);
// Winning slot of the finished match, -1 for a draw or while none is decided.
int winner_slot();
// The slot's light-cycle, null outside 0..3 or for an empty slot.
player* player_at_slot(int slot);

// The slot a key or a controller button steers and its turn (TURN_LEFT or
// TURN_RIGHT); -1 when it steers no slot of this machine.
int steering_for_key(SDL_Keycode key, int& turn);
int steering_for_button(const SDL_ControllerButtonEvent& event, int& turn);
// Whether the slot's light-cycle is still racing (the count included).
bool racing(int slot);
// Whether a turn of the slot would be taken now: it races and the count is over.
bool steerable(int slot);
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
uint32_t state_checksum(const brelion* game);

// Deletes the match's light-cycles; for the end of the program.
void shutdown();

// Viewport rectangles (x, y, width, height, y from the bottom) of the first k
// listed slots in a window of w x h pixels: whole, halves or quarters.
void viewport_layout(int k, int w, int h, int rects[4][4]);
// Start cell (u, v) on a face of `size` cells for a slot: about a quarter of
// the face in from each side, different for each slot.
void start_cell(int size, int slot, int& u, int& v);

} // namespace split_screen_match
