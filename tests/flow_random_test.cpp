// flow_random_test.cpp - the seeded sequence against the C library's rand().
#include "game_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Seeded alike, the sequence is the C library's: the numbers the game drew from rand() before.
TEST(game_random, gives_the_c_librarys_numbers_for_the_same_seed) {
    const unsigned seeds[] = {0u, 1u, 2u, 42u, 4242u, 20261213u, 0x7fffffffu, 0x80000000u, 0xffffffffu};
    for (unsigned seed : seeds) {
        game_random r(seed);
        std::srand(seed);
        int differ = -1;
        for (int i = 0; i < 10000 && differ < 0; ++i)
            if (r.next() != std::rand()) differ = i;
        EXPECT_EQ(differ, -1) << "seed " << seed << ": the first number that differs";
    }
    static_assert(game_random::MAX == RAND_MAX, "next() spans what rand() spans");
}

TEST(game_random, seeding_again_starts_the_sequence_again_and_zero_is_one) {
    game_random r(7);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(r.next());
    r.seed(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(r.next(), first[i]) << i;
    game_random zero(0), one(1), unseeded;
    for (int i = 0; i < 50; ++i) {
        const int z = zero.next();
        EXPECT_EQ(z, one.next()) << i;
        EXPECT_EQ(z, unseeded.next()) << i;
    }
}

} // namespace
