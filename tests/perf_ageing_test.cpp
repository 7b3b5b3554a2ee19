// The ager passes by faces flagged as idle: the trails must age, and bursts end, exactly as a walk over every cell does.
#include "flow_test_support.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game_data.h"
#include "menu_battle.h"

[[maybe_unused]] static ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new flow_scratch_dir);

namespace {

struct cell_state {
    bool taken, expiring;
    int phase, owner, state;
    double age;
    bool operator==(const cell_state& o) const {
        return taken == o.taken && expiring == o.expiring && phase == o.phase && owner == o.owner &&
               state == o.state && age == o.age;
    }
};

bool ages(const piece* c) { return c->expiring && (c->taken || c->phase == PIECE_PHASE_BURSTING); }

// A face the ager would pass by while one of its cells still has to age, or past the end
// of one of its lasting bursts.
int overlooked_face(const terrain* field) {
    for (int f = 0; f < field->faces_in_use(); ++f) {
        const plane* p = field->planes[f];
        if (!p) continue;
        for (int k = 0; k < p->cell_count(); ++k) {
            const piece* c = p->pieces[k];
            if (!c) continue;
            if (!p->may_age && ages(c)) return f;
            if (c->lasting_burst() && (!p->bursting || !clock_reached(c->burst_end_ms, p->burst_end_ms))) return f;
        }
    }
    return -1;
}

std::vector<cell_state> snapshot(const terrain* field) {
    std::vector<cell_state> cells;
    for (int f = 0; f < field->faces_in_use(); ++f)
        for (int k = 0; k < field->planes[f]->cell_count(); ++k) {
            const piece* c = field->planes[f]->pieces[k];
            cells.push_back({c->taken, c->expiring, c->phase, c->owner, c->state, c->age});
        }
    return cells;
}

int stage_named(const char* name) {
    for (int i = 0; i < kCatalogueStages; ++i)
        if (std::strcmp(LEVEL_TABLE[i].name, name) == 0) return i + 1;
    return 1;
}

struct session {
    int stage;
    bool combat;      // every enemy engaged from the start, as on a hard fight
    bool menu;        // the two bots of the main menu instead of a round
};

// Plays a session with random turns and restarts; with `walk_all` every face is
// flagged before each tick, which is the full walk the flags stand in for. The
// turns come from the game's own sequence, so the seed replays the session.
std::vector<cell_state> play(const session& s, unsigned seed, bool walk_all, int& overlooked_at) {
    brelion g(0, 1, kCatalogueStages, false, 0, false, true, seed);
    auto start = [&] {
        if (s.menu) {
            g.actual_stage = STAGE_MENU;
            g.status = STATUS_MENU;
            return;
        }
        g.status = g.change_stage(s.stage, false);
        g.status = STATUS_PLAYING;
        g.proton->state = SHIP_ACTIVE;
        if (!s.combat) return;
        g.play_mode = PLAY_COMBAT;
        g.stage_terrain->combat_mode();
        for (int i = 0; i <= g.ship_count - 2 && i < MAX_SHIPS; ++i)
            if (g.eletrons[i]) {
                g.eletrons[i]->state = SHIP_ACTIVE;
                g.engaged_count += 1;
            }
    };
    start();
    overlooked_at = -1;
    for (int tick = 0; tick < 1500; ++tick) {
        if (walk_all)
            for (int f = 0; f < g.stage_terrain->faces_in_use(); ++f) {
                g.stage_terrain->planes[f]->may_age = true;
                g.stage_terrain->planes[f]->bursting = true;
                g.stage_terrain->planes[f]->burst_end_ms = g.stage_terrain->clock_ms;
            }
        const int r = g.random.next() % 6;
        if (r == 0) g.execute_action(ACTION_TURN_LEFT);
        if (r == 1) g.execute_action(ACTION_TURN_RIGHT);
        g.main_loop();
        if (!walk_all && overlooked_at < 0 && overlooked_face(g.stage_terrain) >= 0) overlooked_at = tick;
        if (!s.menu && g.status != STATUS_PLAYING) start();
    }
    return snapshot(g.stage_terrain);
}

TEST(perf_ageing, skipping_idle_faces_ages_the_trails_as_a_full_walk_does) {
    const session sessions[] = {
        {1, false, false},
        {stage_named("death star"), true, false},
        {stage_named("death star"), false, false},
        {0, false, true},
    };
    const unsigned seed = 777;
    for (const session& s : sessions) {
        int overlooked = -1, unused = -1;
        const std::vector<cell_state> flagged = play(s, seed, false, overlooked);
        const std::vector<cell_state> walked = play(s, seed, true, unused);
        EXPECT_EQ(overlooked, -1) << "stage " << s.stage << " menu " << s.menu << ": an ageing cell on a face flagged idle at tick "
                                  << overlooked << ", seed " << seed;
        ASSERT_EQ(flagged.size(), walked.size());
        EXPECT_TRUE(flagged == walked) << "stage " << s.stage << " combat " << s.combat << " menu " << s.menu << ", seed " << seed;
    }
}

// Bursts started by the field wake every face it holds; a trail set expiring wakes its face.
TEST(perf_ageing, bursts_and_expiring_trails_wake_their_faces) {
    brelion g(0, 0, kCatalogueStages, false, 0, false);
    g.status = g.change_stage(1, false);
    terrain* t = g.stage_terrain;
    const int tick_ms = 30;
    t->age_trails(tick_ms);
    for (int f = 0; f < t->faces_in_use(); ++f) ASSERT_FALSE(t->planes[f]->may_age) << f;

    piece* c = t->planes[2]->pieces[5];
    const int red[4] = {255, 0, 0, 255};
    c->change_state(red, PIECE_STATE_ENEMY);
    c->owner = 7;
    c->expiring = false;
    EXPECT_TRUE(t->planes[2]->may_age);
    t->age_trails(tick_ms);
    EXPECT_FALSE(t->planes[2]->may_age) << "a lasting trail does not age";

    c->set_expiring(true);
    t->age_trails(tick_ms);
    EXPECT_EQ(c->age, 1.0);
    c->expiring = false;
    t->age_trails(tick_ms);
    const unsigned burst_began = t->clock_ms;
    t->fire_up_cue(7);
    c->expiring = true;
    t->age_trails(tick_ms);
    EXPECT_EQ(c->phase, PIECE_PHASE_BURSTING);
    EXPECT_EQ(c->age, 2.0);
    EXPECT_TRUE(t->planes[2]->may_age);

    // a lasting burst does not age: the ager passes its face by until the burst ends,
    // PIECE_BURST_MS after it began
    c->expiring = false;
    t->age_trails(tick_ms);
    EXPECT_FALSE(t->planes[2]->may_age);
    EXPECT_TRUE(t->planes[2]->bursting);
    EXPECT_EQ(t->planes[2]->burst_end_ms, burst_began + PIECE_BURST_MS);
    while (c->phase == PIECE_PHASE_BURSTING && t->clock_ms < burst_began + 2 * PIECE_BURST_MS) t->age_trails(tick_ms);
    EXPECT_EQ(c->phase, PIECE_PHASE_IDLE);
    EXPECT_GE(t->clock_ms, burst_began + PIECE_BURST_MS);
    EXPECT_LT(t->clock_ms, burst_began + PIECE_BURST_MS + tick_ms);
    EXPECT_FALSE(t->planes[2]->bursting);
}

} // namespace
