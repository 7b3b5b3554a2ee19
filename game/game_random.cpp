// game_random.cpp - the seeded sequence: a linear congruential start, then additive feedback.
#include "game_random.h"

void game_random::seed(unsigned seed) {
    // the first word is the seed as a signed 32-bit number, as the C library takes it
    int32_t word = static_cast<int32_t>(seed == 0 ? 1u : seed);
    state[0] = word;
    for (int i = 1; i < DEGREE; ++i) {
        // 16807 * word mod (2^31 - 1) without overflow (Schrage's method)
        const long hi = word / 127773;
        const long lo = word % 127773;
        word = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        state[i] = word;
    }
    front = SEPARATION;
    rear = 0;
    // the first numbers still show the seed's pattern: they are thrown away
    for (int i = 0; i < 10 * DEGREE; ++i) next();
}

int game_random::next() {
    const uint32_t sum = static_cast<uint32_t>(state[front]) + static_cast<uint32_t>(state[rear]);
    state[front] = static_cast<int32_t>(sum);
    front = front + 1 == DEGREE ? 0 : front + 1;
    rear = rear + 1 == DEGREE ? 0 : rear + 1;
    // the lowest bit is the least random one
    return static_cast<int>(sum >> 1);
}

void game_random::snapshot(uint32_t out[SNAPSHOT_WORDS]) const {
    for (int i = 0; i < DEGREE; ++i) out[i] = static_cast<uint32_t>(state[i]);
    out[DEGREE] = static_cast<uint32_t>(front);
}

bool game_random::restore(const uint32_t in[SNAPSHOT_WORDS]) {
    // the rear word always trails the front one by the separation
    if (in[DEGREE] >= static_cast<uint32_t>(DEGREE)) return false;
    for (int i = 0; i < DEGREE; ++i) state[i] = static_cast<int32_t>(in[i]);
    front = static_cast<int>(in[DEGREE]);
    rear = (front + DEGREE - SEPARATION) % DEGREE;
    return true;
}
