// game_random.h - a seeded random sequence, owned by whatever draws from it: the game and each match.
#pragma once

#include <cstdint>

// The additive feedback sequence of the C library's rand() on glibc: seeded
// alike, it gives the very numbers rand() gives, so a game seeded with n plays
// as the game did when everything drew from rand() after srand(n).
class game_random {
public:
    static constexpr int MAX = 2147483647; // the largest number next() gives, RAND_MAX on glibc
    static constexpr int DEGREE_WORDS = 31; // words of state

    explicit game_random(unsigned seed = 1) { this->seed(seed); }

    // Starts the sequence again from a seed; 0 starts it as 1 does.
    void seed(unsigned seed);
    // The next number of the sequence, 0..MAX.
    int next();

    // Where the sequence stands, as words a replay can keep: the state, then the front.
    static constexpr int SNAPSHOT_WORDS = DEGREE_WORDS + 1;
    void snapshot(uint32_t out[SNAPSHOT_WORDS]) const;
    // Back to a snapshot; false, and the sequence as it was, for words no snapshot holds.
    bool restore(const uint32_t in[SNAPSHOT_WORDS]);

private:
    static constexpr int DEGREE = DEGREE_WORDS;
    static constexpr int SEPARATION = 3; // how far the front word runs ahead of the rear one
    int32_t state[DEGREE] = {};
    int front = SEPARATION;
    int rear = 0;
};

// The seed of one more sequence made from an owner's seed: far from it and from the others.
inline unsigned stream_seed(unsigned seed, unsigned stream) { return seed ^ (0x9E3779B9u * stream); }
