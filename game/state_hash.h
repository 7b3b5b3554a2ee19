// state_hash.h - the checksums of what decides a round or a match, compared between machines
// and against replays: FNV-1a, one 32-bit word at a time.
#pragma once

#include <cstdint>

constexpr uint32_t STATE_HASH_START = 2166136261u;

inline void hash_word(uint32_t& h, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        h ^= (v >> (8 * i)) & 0xFF;
        h *= 16777619u;
    }
}
