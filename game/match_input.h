// match_input.h - one tick's input of a split-screen match: every slot's turns and the slots put out.
#pragma once

#include <cstdint>

#include "net_packet.h"

// What a match runs each tick on, whether its players share one machine or sit at several:
// a match on one machine fills a set from its own turns every tick; online, the host fills
// it from every machine's turns and sends it to all.
struct match_input {
    uint8_t out_mask = 0;                   // slots whose machine left: out at this tick
    uint8_t turns[net_packet::SLOTS] = {};  // each slot's turns of the tick, packed (pack_turns)
};

// Turns pressed and not yet in a set, per slot, in the order pressed.
class turn_queue {
public:
    static constexpr int PER_SLOT = 16;

    // False, and the turn dropped, for a slot outside 0..3 or a slot with PER_SLOT waiting.
    bool push(int slot, int dir);
    // Moves the first MAX_TURNS_PER_TICK turns of each slot into the set; the rest wait for
    // the next one. Two quick turns in one tick both count; a burst of them spreads out.
    void fill(match_input& set);
    void clear();
    int waiting(int slot) const;
    // The slot's i-th waiting turn (0 the oldest); -1 when there is none.
    int turn_at(int slot, int i) const;

private:
    int turns_[net_packet::SLOTS][PER_SLOT] = {};
    int count_[net_packet::SLOTS] = {};
};
