// flow_random_test.cpp - the seeded sequence against the C library's rand(), and games that own their draws.
#include "brelion.h"
#include "enemy.h"
#include "game_random.h"
#include "piece.h"
#include "plane.h"
#include "terrain.h"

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

// Where every light-cycle and trail cell of a game's field stands: what its draws decided.
std::vector<int> field_of(const brelion& g) {
    std::vector<int> v;
    for (int i = 0; i <= g.ship_count - 2 && i < MAX_SHIPS; ++i) {
        const enemy* e = g.eletrons[i];
        if (!e) continue;
        v.insert(v.end(), {(int)e->x, (int)e->y, (int)e->z, e->face, e->state, e->kind, e->color[0], e->color[1]});
    }
    for (int f = 0; f < g.stage_terrain->count; ++f)
        for (int k = 0; k < g.stage_terrain->planes[f]->cell_count(); ++k)
            if (const piece* p = g.stage_terrain->planes[f]->pieces[k]) v.push_back(p->taken ? p->owner : -9);
    return v;
}

// Two games made with one seed play alike tick for tick, whatever else draws
// meanwhile: the other game, the C library's rand(), or a game with another seed.
TEST(game_random, a_game_draws_only_from_its_own_sequence) {
    brelion a(0, 1, 25, false, 100, false, true, 99);
    std::srand(5);
    brelion other(0, 1, 25, false, 100, false, true, 100);
    brelion b(0, 1, 25, false, 100, false, true, 99);
    for (int i = 0; i < STAR_COUNT; ++i) {
        EXPECT_EQ(a.stars[i].x, b.stars[i].x) << i;
        EXPECT_EQ(a.stars[i].red, b.stars[i].red) << i;
    }
    bool stars_differ = false;
    for (int i = 0; i < STAR_COUNT; ++i) stars_differ = stars_differ || a.stars[i].x != other.stars[i].x;
    EXPECT_TRUE(stars_differ) << "another seed, other stars";

    // the menu battle, then a combat stage whose enemies take every kind
    for (brelion* g : {&a, &b, &other}) g->status = STATUS_MENU;
    for (int t = 0; t < 300; ++t) {
        a.main_loop();
        for (int i = 0; i < 3; ++i) std::rand();
        other.main_loop();
        b.main_loop();
        ASSERT_EQ(field_of(a), field_of(b)) << "menu tick " << t;
    }
    for (brelion* g : {&a, &b, &other}) {
        g->status = g->change_stage(20, false);
        g->status = STATUS_PLAYING;
        g->play_mode = PLAY_COMBAT;
        g->stage_terrain->combat_mode();
        for (int i = 0; i <= g->ship_count - 2 && i < MAX_SHIPS; ++i)
            if (g->eletrons[i]) g->eletrons[i]->state = SHIP_ACTIVE;
    }
    ASSERT_EQ(field_of(a), field_of(b));
    for (int t = 0; t < 100; ++t) {
        std::srand(t);
        a.combat();
        other.combat();
        b.combat();
        ASSERT_EQ(field_of(a), field_of(b)) << "combat tick " << t;
    }
}

} // namespace
