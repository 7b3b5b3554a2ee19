// match_input.cpp - the turns waiting for a tick's set.
#include "match_input.h"

using net_packet::MAX_TURNS_PER_TICK;
using net_packet::SLOTS;

bool turn_queue::push(int slot, int dir) {
    if (slot < 0 || slot >= SLOTS || count_[slot] >= PER_SLOT) return false;
    turns_[slot][count_[slot]++] = dir;
    return true;
}

void turn_queue::fill(match_input& set) {
    for (int i = 0; i < SLOTS; ++i) {
        // Takes at most MAX_TURNS_PER_TICK turns per slot; a slot with none waiting packs zero
        // turns, so every slot's byte in the set is written.
        int n = count_[i] < MAX_TURNS_PER_TICK ? count_[i] : MAX_TURNS_PER_TICK;
        set.turns[i] = net_packet::pack_turns(turns_[i], n);
        // Leftover turns slide to the front in press order, so index 0 stays the oldest for
        // turn_at and the next fill.
        for (int k = n; k < count_[i]; ++k) turns_[i][k - n] = turns_[i][k];
        count_[i] -= n;
    }
}

void turn_queue::clear() {
    for (int& c : count_) c = 0;
}

int turn_queue::waiting(int slot) const { return slot >= 0 && slot < SLOTS ? count_[slot] : 0; }

int turn_queue::turn_at(int slot, int i) const {
    return slot >= 0 && slot < SLOTS && i >= 0 && i < count_[slot] ? turns_[slot][i] : -1;
}
