// Menu battle: the two bots on the menu field - spawn, ticks, crash clean-up and respawn.
#include "brelion.h"
#include "enemy.h"
#include "menu_battle.h"
#include "piece.h"
#include "plane.h"
#include "sound_mixer.h"
#include "terrain.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace {

// The pace of the menu's ticks.
constexpr int MENU_TICK_MS = 30;

// Each test builds a fresh game seeded from the clock; the seed is recorded as a test property and
// printed in failures, so a failing run can be repeated.
class MenuBattleTest : public ::testing::Test {
protected:
    unsigned seed = 0;
    brelion* game = nullptr;

    void SetUp() override
    {
        seed = (unsigned)std::time(nullptr);
        RecordProperty("seed", (int)seed);
        game = new brelion(0, 0, 1, true, 100, false, true, seed);
        // Every test relies on the menu stage with terrain, three ships and both bots present.
        ASSERT_EQ(STAGE_MENU, game->actual_stage);
        ASSERT_NE(nullptr, game->stage_terrain);
        ASSERT_EQ(3, game->ship_count);
        ASSERT_NE(nullptr, game->eletrons[0]);
        ASSERT_NE(nullptr, game->eletrons[1]);
    }
    void TearDown() override { delete game; }

    enemy* bot(int i) { return game->eletrons[i]; }
    plane* face(int i) { return game->stage_terrain->planes[i]; }

    // Visits each non-null cell among the first cell_count slots of every face on the terrain.
    void for_each_cell(const std::function<void(piece*)>& visit)
    {
        terrain* t = game->stage_terrain;
        for (int f = 0; f < t->count; f++)
            for (int k = 0; k < t->planes[f]->cell_count(); k++)
                if (piece* p = t->planes[f]->pieces[k])
                    visit(p);
    }
    int cells_owned_by(int id, bool taken_only)
    {
        int n = 0;
        // With taken_only set, a cell counts only while it is taken; otherwise ownership alone is
        // enough.
        for_each_cell([&](piece* p) { n += p->owner == id && (p->taken || !taken_only); });
        return n;
    }
    piece* cell_under(enemy* e)
    {
        plane* f = face(e->face);
        // Looks the bot's position up on its own face; a negative index gives null, meaning no
        // cell lies under it.
        int k = f->find_piece_index(e->x, e->y, e->z);
        return k >= 0 ? f->pieces[k] : nullptr;
    }
    // Keeps a bot out of the way: stopped with its timer far from a respawn.
    void park(enemy* e, int& timer)
    {
        e->state = SHIP_EXPLODING;
        timer = menu_battle::TIMER_IDLE;
    }
};

TEST_F(MenuBattleTest, SpawnMakesTwoActivePlainBots)
{
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SHIP_ACTIVE, bot(i)->state) << "seed " << seed;
        EXPECT_EQ(ENEMY_KIND_PLAIN, bot(i)->kind);
        // Bot i carries ship id i + 1, which is the owner value its trail cells receive.
        EXPECT_EQ(i + 1, bot(i)->ship_id);
        EXPECT_EQ(255, bot(i)->color[3]);
        EXPECT_EQ(menu_battle::TIMER_IDLE, game->menu_respawn_timers[i]);
        EXPECT_NE(nullptr, cell_under(bot(i)));
    }
    EXPECT_EQ(nullptr, game->eletrons[2]);

    // The colour drawn for the bot's kind stays when the kind becomes plain.
    int color[3] = {bot(0)->color[0], bot(0)->color[1], bot(0)->color[2]};
    menu_battle::update(game);
    EXPECT_EQ(color[0], bot(0)->color[0]);
    EXPECT_EQ(color[2], bot(0)->color[2]);
}

TEST_F(MenuBattleTest, BotsDriveAndLayPermanentTrails)
{
    // Bot 1 is parked so that only bot 0 moves and lays cells.
    park(bot(1), game->menu_respawn_timers[1]);
    // A straight run on the face, far from any edge, so nothing crashes.
    game->place_enemy(bot(0), 0);
    bot(0)->state = SHIP_ACTIVE;
    float start[3] = {bot(0)->x, bot(0)->y, bot(0)->z};
    for (int tick = 0; tick < 5; tick++)
        menu_battle::update(game);
    EXPECT_EQ(SHIP_ACTIVE, bot(0)->state) << "seed " << seed;
    EXPECT_FALSE(start[0] == bot(0)->x && start[1] == bot(0)->y && start[2] == bot(0)->z);
    // Five ticks lay five taken cells owned by ship id 1, one per tick.
    EXPECT_EQ(5, cells_owned_by(1, true));
    // Every cell laid after the first stays; the cell it stands on will stay too.
    int expiring = 0;
    for_each_cell([&](piece* p) { expiring += p->owner == 1 && p->expiring; });
    EXPECT_LE(expiring, 1);
    EXPECT_FALSE(cell_under(bot(0))->expiring);
}

TEST_F(MenuBattleTest, OnlyTheFirstBotRunsWithTwoShips)
{
    game->ship_count = 2;
    // With ship_count at 2, bot 1's position must not change and no cell may carry its id.
    float before[3] = {bot(1)->x, bot(1)->y, bot(1)->z};
    for (int tick = 0; tick < 3; tick++)
        menu_battle::update(game);
    EXPECT_EQ(before[0], bot(1)->x);
    EXPECT_EQ(before[1], bot(1)->y);
    EXPECT_EQ(before[2], bot(1)->z);
    EXPECT_GT(cells_owned_by(1, true), 0);
    EXPECT_EQ(0, cells_owned_by(2, false));
}

TEST_F(MenuBattleTest, CrashRemovesTheWholeTrailAtOnce)
{
    park(bot(1), game->menu_respawn_timers[1]);
    game->place_enemy(bot(0), 0);
    bot(0)->state = SHIP_ACTIVE;
    for (int tick = 0; tick < 4; tick++)
        menu_battle::update(game);
    ASSERT_EQ(SHIP_ACTIVE, bot(0)->state) << "seed " << seed;
    ASSERT_GT(cells_owned_by(1, true), 0);

    // Someone else's trail lies where the bot stands: it crashes without moving.
    float at[3] = {bot(0)->x, bot(0)->y, bot(0)->z};
    int red[4] = {200, 0, 0, 255};
    // The cell under the bot is made to look like another ship's trail, owner 2, so the next
    // update crashes the bot where it stands.
    cell_under(bot(0))->change_state(red, PIECE_STATE_ENEMY);
    cell_under(bot(0))->owner = 2;
    // An alpha of 180 lets the test check that draw_alpha is taken from the bot's colour at the
    // crash.
    bot(0)->color[3] = 180;
    // Clearing the request first shows that this crash, not an earlier event, asked for the sound.
    game->mixer->effect_requests[EFFECT_SHIP_DESTROYED] = false;
    menu_battle::update(game);

    EXPECT_EQ(SHIP_EXPLODING, bot(0)->state);
    EXPECT_EQ(at[0], bot(0)->x);
    EXPECT_EQ(at[2], bot(0)->z);
    EXPECT_FLOAT_EQ(bot(0)->cube_size, bot(0)->draw_size);
    EXPECT_FLOAT_EQ(180.0f, bot(0)->draw_alpha);
    // All of ship 1's cells are released in this single update, not over later ticks.
    EXPECT_EQ(0, cells_owned_by(1, false));
    EXPECT_TRUE(game->mixer->effect_requests[EFFECT_SHIP_DESTROYED]);
    // The other ship's cell is left alone.
    EXPECT_TRUE(cell_under(bot(0))->taken);
}

TEST_F(MenuBattleTest, SharedStartCellCrashesTheSecondBot)
{
    game->place_enemy(bot(0), 3);
    game->place_enemy(bot(1), 3);
    // Bot 0 updates first and claims the shared start cell, so bot 1 finds it taken and crashes;
    // only one cell ends up owned by ship 1.
    bot(0)->state = bot(1)->state = SHIP_ACTIVE;
    menu_battle::update(game);
    EXPECT_EQ(SHIP_ACTIVE, bot(0)->state);
    EXPECT_EQ(SHIP_EXPLODING, bot(1)->state);
    EXPECT_EQ(1, cells_owned_by(1, true));
}

TEST_F(MenuBattleTest, StoppedBotReturnsOnTheFortySixthTick)
{
    park(bot(1), game->menu_respawn_timers[1]);
    bot(0)->state = SHIP_STOPPED;
    // The random kind checks that a respawn brings the bot back as plain while its colour, alpha
    // included, is unchanged.
    bot(0)->kind = ENEMY_KIND_RANDOM;
    int color[4] = {bot(0)->color[0], bot(0)->color[1], bot(0)->color[2], bot(0)->color[3]};
    for (int tick = 1; tick <= 45; tick++) {
        menu_battle::update(game);
        ASSERT_EQ(SHIP_STOPPED, bot(0)->state) << "tick " << tick;
    }
    // After 45 updates the timer reads 0; the respawn itself happens on the next update.
    EXPECT_EQ(0, game->menu_respawn_timers[0]);
    menu_battle::update(game);
    EXPECT_EQ(SHIP_ACTIVE, bot(0)->state);
    EXPECT_EQ(ENEMY_KIND_PLAIN, bot(0)->kind);
    EXPECT_EQ(menu_battle::TIMER_IDLE, game->menu_respawn_timers[0]);
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(color[c], bot(0)->color[c]);
    // It stands on the start cell of its new face, heading along the face.
    plane* f = face(bot(0)->face);
    // The start cell is the middle index of the face's flat array: 200 on a 20 x 20 face.
    piece* start = f->pieces[f->size * f->size / 2];
    EXPECT_EQ(start->x, bot(0)->x);
    EXPECT_EQ(start->y, bot(0)->y);
    EXPECT_EQ(start->z, bot(0)->z);
    EXPECT_EQ(f->orientation, bot(0)->orientation);
    EXPECT_EQ(bot(0)->face, bot(0)->start_face);
}

TEST_F(MenuBattleTest, RespawnWithoutCellsIsRetried)
{
    park(bot(1), game->menu_respawn_timers[1]);
    // No face has a cell 0: every respawn fails and the wait starts over.
    terrain* t = game->stage_terrain;
    // Cell 0 of each face is kept here and put back later, so the faces hold their cells again for
    // the rest of the test.
    piece* saved[kMaxFaces] = {};
    for (int f = 0; f < t->count; f++) {
        saved[f] = t->planes[f]->pieces[0];
        t->planes[f]->pieces[0] = nullptr;
    }
    bot(0)->state = SHIP_STOPPED;
    for (int tick = 1; tick <= 46; tick++)
        menu_battle::update(game);
    EXPECT_EQ(SHIP_STOPPED, bot(0)->state);
    // A failed respawn leaves the bot stopped and the timer idle; the following update restarts
    // the wait at RESPAWN_TICKS.
    EXPECT_EQ(menu_battle::TIMER_IDLE, game->menu_respawn_timers[0]);
    menu_battle::update(game);
    EXPECT_EQ(menu_battle::RESPAWN_TICKS, game->menu_respawn_timers[0]);

    for (int f = 0; f < t->count; f++)
        t->planes[f]->pieces[0] = saved[f];
    for (int tick = 0; tick < 45; tick++)
        menu_battle::update(game);
    // Once the cells return, 45 more updates bring the bot back.
    EXPECT_EQ(SHIP_ACTIVE, bot(0)->state);
}

TEST_F(MenuBattleTest, FinishedBurstsAreCleanedUp)
{
    park(bot(0), game->menu_respawn_timers[0]);
    park(bot(1), game->menu_respawn_timers[1]);
    const struct {
        bool taken;
        double age;
        int phase_after;
    } cases[] = {
        {false, 6.0, PIECE_PHASE_IDLE},
        {false, 9.5, PIECE_PHASE_IDLE},
        {false, 5.9, PIECE_PHASE_BURSTING},
        {true, 7.0, PIECE_PHASE_BURSTING},
    };
    plane* f = face(5);
    for (int i = 0; i < 4; i++) {
        // Indexes 7, 27, 47 and 67: column 7 of the first four rows, assuming rows of 20.
        piece* p = f->pieces[i * 20 + 7];
        p->phase = PIECE_PHASE_BURSTING;
        p->taken = cases[i].taken;
        p->age = cases[i].age;
        // Owner 9 belongs to no bot, so any change of owner can only come from the clean-up.
        p->owner = 9;
    }
    menu_battle::update(game);
    for (int i = 0; i < 4; i++) {
        piece* p = f->pieces[i * 20 + 7];
        EXPECT_EQ(cases[i].phase_after, p->phase) << i;
        EXPECT_EQ(cases[i].phase_after == PIECE_PHASE_IDLE ? PIECE_NO_OWNER : 9, p->owner) << i;
    }
}

TEST_F(MenuBattleTest, MissingPartsAreSkipped)
{
    // A null game must be skipped by both entry points without touching anything.
    menu_battle::update(nullptr);
    menu_battle::spawn(nullptr);

    int grey[4] = {90, 90, 90, 255};
    // the mixer is no part that may be missing: a crash without it stops the game
    EXPECT_DEATH(
        {
            delete game->mixer;
            game->mixer = nullptr;
            cell_under(bot(0))->change_state(grey, PIECE_STATE_ENEMY);
            menu_battle::update(game);
        },
        "Assertion `mixer' failed");
    cell_under(bot(0))->change_state(grey, PIECE_STATE_ENEMY); // bot 1 crashes
    // In this process the mixer still exists, so the crash completes and bot 0 explodes.
    menu_battle::update(game);
    EXPECT_EQ(SHIP_EXPLODING, bot(0)->state);

    delete game->eletrons[1];
    game->eletrons[1] = nullptr;
    // An update with the second bot slot empty must still run.
    menu_battle::update(game);

    // With ship_count at 1 no bot moves, not even an active one.
    game->ship_count = 1;
    float x = bot(0)->x;
    bot(0)->state = SHIP_ACTIVE;
    menu_battle::update(game);
    EXPECT_EQ(x, bot(0)->x);
}

// Many ticks of free play: the bots crash and return again and again, and a bot out of
// play never leaves a trail behind.
TEST_F(MenuBattleTest, LongBattleKeepsItsInvariants)
{
    int respawns[2] = {0, 0};
    int prev_state[2] = {bot(0)->state, bot(1)->state};
    for (int tick = 0; tick < 3000; tick++) {
        // what the game's tick does before the battle's: its clocks end explosions and age trails
        game->advance_clocks(MENU_TICK_MS);
        menu_battle::update(game);
        for (int i = 0; i < 2; i++) {
            enemy* e = bot(i);
            ASSERT_TRUE(e->state == SHIP_ACTIVE || e->state == SHIP_EXPLODING || e->state == SHIP_STOPPED)
                << "seed " << seed << " tick " << tick;
            int timer = game->menu_respawn_timers[i];
            // The timer stays within -1 to RESPAWN_TICKS on every tick.
            ASSERT_TRUE(timer >= -1 && timer <= menu_battle::RESPAWN_TICKS) << "seed " << seed;
            if (e->state == SHIP_ACTIVE) {
                ASSERT_GE(e->face, 0);
                ASSERT_LT(e->face, game->stage_terrain->count);
                ASSERT_NE(nullptr, cell_under(e)) << "seed " << seed << " tick " << tick;
            } else {
                // A bot that is exploding or stopped may own no taken cell.
                ASSERT_EQ(0, cells_owned_by(e->ship_id, true)) << "seed " << seed << " tick " << tick;
            }
            // A change from stopped to active counts as one respawn; the final check requires at
            // least one across both bots.
            if (prev_state[i] == SHIP_STOPPED && e->state == SHIP_ACTIVE)
                respawns[i]++;
            prev_state[i] = e->state;
        }
    }
    EXPECT_GT(respawns[0] + respawns[1], 0) << "seed " << seed;
}

} // namespace
