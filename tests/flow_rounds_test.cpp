// flow_rounds_test.cpp - navigation and combat rounds, crashes, scoring, clears, training, tutorial, and whole simulated rounds.
#include "command_apply.h"
#include "flow_test_support.h"

#include <cstdio>

#include "camera.h"
#include "controller_input.h"
#include "miniature.h"
#include "save_data.h"
#include "sound_mixer.h"

// Google Test takes ownership of the flow_scratch_dir environment and sets it up before any test
// in this binary runs. Registering through a static initializer makes it apply to every suite here
// without a main of its own.
[[maybe_unused]] static ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new flow_scratch_dir);

// Stage 1 ("cube") is face 3, the -z face at level 0, where the proton starts on
// cell (10, 10, 0) heading +y.
constexpr int START_FACE = 3;

// A round ready to play on a stage, started the way a retry starts it.
static void play_stage(brelion& g, int stage) {
    // The status that change_stage returns is overwritten with STATUS_PLAYING, and the proton is
    // made active. The next main_loop therefore moves the player on the new stage instead of
    // running whatever phase change_stage chose.
    g.status = g.change_stage(stage, false);
    g.status = STATUS_PLAYING;
    g.proton->state = SHIP_ACTIVE;
}

// Places a ship and sets its heading and direction directly, without a turn action. In these tests
// heading 5 with direction -2 steps along -y (12 to 11), and heading 2 with direction 2 steps
// along +y (18 to 19).
static void put(ship* s, float x, float y, float z, int heading, int direction) {
    s->set_position(x, y, z);
    s->heading = heading;
    s->direction = direction;
}

// Seeds the game so that an enemy running free does not take its one-in-fifteen turn on its next move.
static void seed_without_random_turn(brelion& g) {
    // Tries seeds 1, 2, 3 and so on, and keeps the first one whose first draw has a remainder
    // other than 5 when divided by 15. It then seeds again with that seed, so the enemy's next
    // move draws that same first number. For example, a first draw of 20 (20 % 15 == 5) would be
    // skipped.
    for (unsigned seed = 1;; ++seed) {
        g.random.seed(seed);
        if (g.random.next() % 15 != 5) {
            g.random.seed(seed);
            return;
        }
    }
}

// Counts taken pieces on every face of the stage. It assumes 400 slots per plane and skips null
// slots, while field_of asks each plane for cell_count().
static int taken_cells(const brelion& g) {
    int n = 0;
    for (int f = 0; f < g.stage_terrain->count; ++f)
        for (int k = 0; k < 400; ++k)
            if (g.stage_terrain->planes[f]->pieces[k] && g.stage_terrain->planes[f]->pieces[k]->taken) ++n;
    return n;
}

// Two enemies start on the player's face and one on face 0. A single tick switches to combat and
// wakes only the two on the player's face.
TEST(flow_rounds, both_dormant_enemies_on_the_face_engage_in_one_tick) {
    brelion g(0, 0, 1, true, 100, false);
    play_stage(g, 1);
    set_enemies(g, {START_FACE, START_FACE, 0});
    g.main_loop();
    EXPECT_EQ(g.play_mode, PLAY_COMBAT);
    EXPECT_EQ(g.eletrons[0]->state, SHIP_ACTIVE);
    EXPECT_EQ(g.eletrons[1]->state, SHIP_ACTIVE);
    EXPECT_EQ(g.eletrons[2]->state, SHIP_DORMANT);
    EXPECT_EQ(g.engaged_count, 2);
    // Index 1 is the later of the two engaged enemies, and the terrain takes that enemy's colour.
    EXPECT_EQ(g.engaged_index, 1);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "combat mode"));
    EXPECT_EQ(g.stage_terrain->color[0], g.eletrons[1]->color[0]);
    EXPECT_TRUE(g.mixer->effect_requests[5]);
    // 2400 is the starting score, so the engaging tick, which began in navigation, took no point.
    EXPECT_EQ(g.score, 2400);  // navigation never costs points
}

// Both enemies are placed for face 0 and start active in combat. On the first tick the second one
// is lost and the first keeps racing.
TEST(flow_rounds, enemies_sharing_a_start_cell_lose_the_later_one) {
    brelion g(0, 0, 1, true, 100, false);
    play_stage(g, 1);
    set_enemies(g, {0, 0});
    g.play_mode = PLAY_COMBAT;
    g.stage_terrain->combat_mode();
    g.eletrons[0]->state = g.eletrons[1]->state = SHIP_ACTIVE;
    g.main_loop();
    EXPECT_EQ(g.eletrons[0]->state, SHIP_ACTIVE);
    EXPECT_EQ(g.eletrons[1]->state, SHIP_EXPLODING);
    EXPECT_EQ(g.destroyed_count, 1);
    EXPECT_EQ(g.eletrons_left, 1);
    EXPECT_TRUE(shows(g, BUTTON_ENEMIES, "01"));
    EXPECT_EQ(g.play_mode, PLAY_COMBAT);
    // One combat tick cost exactly one point (2400 to 2399), and the fight goes on because one
    // enemy is still active.
    EXPECT_EQ(g.score, 2399);
}

// Head-on: the proton leaves (10, 10, 0) heading +y while the enemy leaves (10, 12, 0) heading -y.
// The seed keeps the enemy from turning, so both reach row 11 on one tick.
TEST(flow_rounds, same_cell_collision_destroys_the_later_mover) {
    brelion g(0, 0, 1, true, 100, false);
    play_stage(g, 1);
    set_enemies(g, {START_FACE});
    g.play_mode = PLAY_COMBAT;
    enemy* e = g.eletrons[0];
    e->state = SHIP_ACTIVE;
    put(e, 10, 12, 0, 5, -2);
    seed_without_random_turn(g);
    g.main_loop();  // both step onto (10, 11, 0)
    EXPECT_FLOAT_EQ(g.proton->y, 11);
    EXPECT_FLOAT_EQ(e->y, 11);
    // On the second tick the proton, which marked the shared cell first, moves on to row 12. The
    // enemy is destroyed, and as it was the only enemy the stage is cleared.
    g.main_loop();  // the player marks it first and drives on
    EXPECT_EQ(e->state, SHIP_EXPLODING);
    EXPECT_NE(g.proton->state, SHIP_EXPLODING);
    EXPECT_FLOAT_EQ(g.proton->y, 12);
    EXPECT_EQ(g.status, STATUS_STAGE_OVER);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "stage clear"));
    EXPECT_EQ(g.stage_terrain->color[1], 255);
}

// The proton at row 19 heading -y and the enemy at row 18 heading +y trade cells on the first
// tick. On the second tick the proton, the first mover, is the ship that is lost.
TEST(flow_rounds, swapping_cells_crashes_the_first_mover) {
    brelion g(0, 0, 1, true, 100, false);
    play_stage(g, 1);
    set_enemies(g, {START_FACE});
    g.play_mode = PLAY_COMBAT;
    enemy* e = g.eletrons[0];
    e->state = SHIP_ACTIVE;
    put(g.proton, 10, 19, 0, 5, -2);
    put(e, 10, 18, 0, 2, 2);  // its look-ahead stops short of the last row
    seed_without_random_turn(g);
    g.main_loop();
    EXPECT_FLOAT_EQ(g.proton->y, 18);
    EXPECT_FLOAT_EQ(e->y, 19);
    g.main_loop();
    EXPECT_EQ(g.round_result, ROUND_LOST);
    EXPECT_EQ(g.proton->state, SHIP_EXPLODING);
    EXPECT_EQ(e->state, SHIP_ACTIVE);
    EXPECT_EQ(g.status, STATUS_STAGE_OVER);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "you lose"));
    // Effect 6 is requested on this loss. Effect 5 was requested when combat began, and effects 8
    // and 9 are requested on clears.
    EXPECT_TRUE(g.mixer->effect_requests[6]);

    // the camera parks, then the loss buttons come up once
    for (int t = 0; t < 3000 && !g.over_buttons_shown; ++t) g.main_loop();
    // ASSERT stops here if the buttons never came up within 3000 ticks, so the button checks below
    // never read a state the outro has not reached.
    ASSERT_TRUE(g.over_buttons_shown);
    EXPECT_EQ(g.status, STATUS_STAGE_OVER);
    EXPECT_TRUE(g.interface->buttons[BUTTON_RETRY]->active);
    // Button 13 comes up after both losses and clears, while button 16 comes up only after a clear
    // (see clears_keep_the_best_score).
    EXPECT_TRUE(g.interface->buttons[13]->active);
    EXPECT_FALSE(g.interface->buttons[16]->active);
    EXPECT_TRUE(shows(g, BUTTON_RETRY, "try again"));
    EXPECT_FLOAT_EQ(g.proton->chase_camera->eye[0], -20);
}

// The enemy on the player's face is engaged and the face-0 enemy stays dormant. Destroying the
// engaged one ends the fight and clears every trail cell.
TEST(flow_rounds, last_engaged_enemy_down_returns_to_navigation) {
    brelion g(0, 0, 1, true, 100, false);
    play_stage(g, 1);
    set_enemies(g, {START_FACE, 0});
    g.main_loop();
    ASSERT_EQ(g.play_mode, PLAY_COMBAT);
    g.main_loop();  // the player lays a permanent trail cell
    EXPECT_GT(taken_cells(g), 0);
    // The cell under enemy 0 becomes a player trail cell, and the next tick destroys the enemy
    // there.
    block_cell_under(g, g.eletrons[0], PIECE_STATE_PLAYER);
    g.main_loop();
    EXPECT_EQ(g.eletrons[0]->state, SHIP_EXPLODING);
    EXPECT_EQ(g.play_mode, PLAY_NAVIGATION);
    EXPECT_EQ(g.status, STATUS_PLAYING);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "navigation mode"));
    EXPECT_EQ(taken_cells(g), 0);
    EXPECT_EQ(g.stage_terrain->color[0], g.eletrons[0]->color[0]);  // the fight's colour stays
    // Only the dormant face-0 enemy is left.
    EXPECT_EQ(g.eletrons_left, 1);
}

// Each case gives the stage's stored best score before the clear, the record expected after it,
// whether the clear counts as a new high, and whether the save file gets a "cube" entry. A first
// clear sets the record without counting as a new high, and a worse or equal clear writes nothing.
TEST(flow_rounds, clears_keep_the_best_score) {
    // the clear ends with 2399 points
    const struct {
        const char* what;
        int stored;
        int record;
        bool new_high;
        bool saved;
    } cases[] = {
        {"no record yet: the first clear sets it", kNoBestScore, 2399, false, true},
        {"a better clear", 100, 2399, true, true},
        {"a worse clear", 5000, 5000, false, false},
        {"an equal clear", 2399, 2399, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the save file so that load_save_data sees only what this case wrote. When no
        // file exists, remove fails and the failure is ignored.
        remove(SAVE_FILE_NAME);
        brelion g(0, 0, 1, true, 100, false);
        play_stage(g, 1);
        g.miniatures[0]->best_score = c.stored;
        set_enemies(g, {START_FACE});
        // The first tick engages the enemy, which costs nothing, and the second destroys it. Only
        // that one combat tick costs a point, so 2400 becomes 2399.
        g.main_loop();
        block_cell_under(g, g.eletrons[0], PIECE_STATE_PLAYER);
        g.main_loop();
        EXPECT_EQ(g.status, STATUS_STAGE_OVER);
        EXPECT_EQ(g.score, 2399);
        EXPECT_EQ(g.new_high_score, c.new_high);
        EXPECT_TRUE(shows(g, BUTTON_MESSAGE, c.new_high ? "new high score" : "stage clear"));
        // Effect 9 is requested on a new high score, and effect 8 on any other clear.
        EXPECT_TRUE(g.mixer->effect_requests[c.new_high ? 9 : 8]);
        EXPECT_EQ(g.miniatures[0]->best_score, c.record);
        SaveData saved = load_save_data();
        // Save scores are keyed by stage name, and stage 1 is "cube". count tells whether this
        // clear wrote the file at all.
        EXPECT_EQ(saved.scores.count("cube"), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_EQ(saved.scores["cube"], c.record);
            // A write stores every stage, so a stage never cleared ("tomb") holds kNoBestScore.
            EXPECT_EQ(saved.scores["tomb"], kNoBestScore) << "the other stages still have none";
        }
        // The outro's target row is the row where the last enemy fell.
        EXPECT_FLOAT_EQ(g.outro_target[1], g.eletrons[0]->y);

        // The outro runs for up to 5000 ticks, and the loop stops on the first tick that shows the
        // clear's buttons.
        for (int t = 0; t < 5000 && !g.over_buttons_shown; ++t) g.main_loop();
        ASSERT_TRUE(g.over_buttons_shown);
        EXPECT_EQ(g.outro_step, 1);
        EXPECT_TRUE(g.interface->buttons[16]->active);
        EXPECT_TRUE(g.interface->buttons[13]->active);
        EXPECT_EQ(g.status, STATUS_STAGE_OVER);
    }
}

// Ticks while the ship's explosion has more time to run than the tick's pace: the
// explosion still runs through each of them. Returns the status after the last.
static int run_out_explosion(brelion& g, const ship* s) {
    // Loops while the explosion has more time left than one tick, checking on every tick that the
    // ship is still exploding. For example, with a tick interval of 100 ms the loop stops at the
    // first remaining time of 100 ms or less. The 1000-tick cap keeps a stuck explosion from
    // hanging the test.
    for (int t = 0; t < 1000 && s->state == SHIP_EXPLODING && s->animation_ms > (int)g.tick_interval; ++t) {
        g.main_loop();
        EXPECT_EQ(s->state, SHIP_EXPLODING);
    }
    EXPECT_EQ(s->state, SHIP_EXPLODING);
    EXPECT_LE(s->animation_ms, (int)g.tick_interval) << "the next tick ends it";
    // Returns the status so the caller can check that the game still waits in STATUS_CRASHED until
    // the last tick.
    return g.status;
}

// In training, a loss removes the enemy and stops the player until another enemy is loaded. A win
// removes the enemy and lets the player drive on. Both wait out the explosion in STATUS_CRASHED
// first.
TEST(flow_rounds, training_loss_and_win) {
    brelion g(0, 1, 1, true, 100, false);
    g.execute_action(ACTION_TRAINING);
    g.status = STATUS_PLAYING;
    g.proton->state = SHIP_ACTIVE;
    g.execute_action(ACTION_LOAD_ENEMY);
    ASSERT_EQ(g.ship_count, 2);
    EXPECT_EQ(g.eletrons[0]->kind, 0);

    // loss: the player stays stopped until the next enemy is loaded
    g.play_mode = PLAY_COMBAT;
    g.eletrons[0]->state = SHIP_ACTIVE;
    // The cell under the proton becomes an enemy trail cell, so the next tick is a loss.
    block_cell_under(g, g.proton, PIECE_STATE_ENEMY);
    g.main_loop();
    EXPECT_EQ(g.round_result, ROUND_LOST);
    EXPECT_EQ(g.status, STATUS_CRASHED);  // waits for the explosion
    g.main_loop();
    EXPECT_EQ(g.status, STATUS_CRASHED);
    EXPECT_EQ(run_out_explosion(g, g.proton), STATUS_CRASHED) << "it waits the explosion's whole time";
    // The tick after the explosion ends returns to play. It frees enemy slot 0, drops ship_count
    // to 1 and goes back to navigation.
    g.main_loop();
    EXPECT_EQ(g.status, STATUS_PLAYING);
    EXPECT_EQ(g.ship_count, 1);
    EXPECT_EQ(g.eletrons[0], nullptr);
    EXPECT_EQ(g.eletrons_left, 0);
    EXPECT_EQ(g.play_mode, PLAY_NAVIGATION);
    float y = g.proton->y;
    // Four ticks leave the stopped proton on the same row.
    for (int t = 0; t < 4; ++t) g.main_loop();
    EXPECT_EQ(g.proton->state, SHIP_STOPPED);
    EXPECT_FLOAT_EQ(g.proton->y, y);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "you lose"));

    // Loading an enemy clears the loss, reactivates the proton and brings back the navigation
    // message.
    g.execute_action(ACTION_LOAD_ENEMY);
    EXPECT_EQ(g.round_result, ROUND_RUNNING);
    EXPECT_EQ(g.proton->state, SHIP_ACTIVE);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "navigation mode"));
    EXPECT_EQ(g.status, STATUS_PLAYING);

    // win: the arena resets and the player drives on
    g.play_mode = PLAY_COMBAT;
    g.eletrons[0]->state = SHIP_ACTIVE;
    // During combat, ACTION_LOAD_ENEMY leaves the active enemy as it is.
    g.execute_action(ACTION_LOAD_ENEMY);  // ignored during a fight
    EXPECT_EQ(g.eletrons[0]->state, SHIP_ACTIVE);
    block_cell_under(g, g.eletrons[0], PIECE_STATE_PLAYER);
    g.main_loop();
    EXPECT_EQ(g.round_result, ROUND_TRAINING_WON);
    EXPECT_EQ(g.status, STATUS_CRASHED);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "you win"));
    EXPECT_EQ(run_out_explosion(g, g.eletrons[0]), STATUS_CRASHED) << "it waits the explosion's whole time";
    g.main_loop();
    EXPECT_EQ(g.status, STATUS_PLAYING);
    EXPECT_EQ(g.ship_count, 1);
    y = g.proton->y;
    float x = g.proton->x;
    // One tick after the win the proton has moved along x or y, so it is driving again.
    g.main_loop();
    EXPECT_TRUE(g.proton->y != y || g.proton->x != x);
    EXPECT_EQ(g.status, STATUS_PLAYING);
}

// After load_new_enemy and then autoload_eletrons(0), no enemy remains and the enemy counter reads
// "00".
TEST(flow_rounds, autoload_of_nothing) {
    brelion g(0, 0, 1, true, 100, false);
    play_stage(g, 1);
    g.load_new_enemy();
    g.autoload_eletrons(0);
    EXPECT_EQ(g.ship_count, 1);
    EXPECT_EQ(g.eletrons_left, 0);
    EXPECT_TRUE(shows(g, BUTTON_ENEMIES, "00"));
}

// ---------------------------------------------------------------------------
// Tutorial

// The steps that ask for a turn wait for that turn: "next" does nothing there, nor
// does the other turn; the one asked for goes on at once.
TEST(flow_tutorial, turn_steps_wait_for_the_turn_they_ask_for) {
    brelion g(0, 0, 1, true, 100, false);
    g.execute_action(ACTION_NEW_GAME);
    // A new game reaches the tutorial within 400 ticks. step_tutorial then moves it on to step 4,
    // the step just before the turn steps.
    for (int t = 0; t < 400 && g.status != STATUS_TUTORIAL; ++t) g.main_loop();
    ASSERT_EQ(g.status, STATUS_TUTORIAL);
    while (g.tutorial_step < 4) g.step_tutorial();
    // For each turn step, the turn it asks for and the other turn, which must not end it.
    const struct {
        int step;
        game_action asked, other;
    } steps[] = {{TUTORIAL_STEP_TURN_LEFT, ACTION_TURN_LEFT, ACTION_TURN_RIGHT},
                 {TUTORIAL_STEP_TURN_RIGHT, ACTION_TURN_RIGHT, ACTION_TURN_LEFT}};
    // "next" at step 4 moves the tutorial on to TUTORIAL_STEP_TURN_LEFT, the first entry checked
    // below.
    game_commands::next_tutorial_step(&g);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        ASSERT_EQ(g.tutorial_step, s.step);
        EXPECT_FALSE(tutorial_takes_next(s.step));
        // On a turn step "next" is ignored, and so are the five ticks of driving that follow.
        game_commands::next_tutorial_step(&g);
        for (int t = 0; t < 5; ++t) g.main_loop();
        EXPECT_EQ(g.tutorial_step, s.step) << "\"next\" and driving do not end a turn step";
        g.execute_action(s.other);
        EXPECT_EQ(g.tutorial_step, s.step) << "the other turn does not end it";
        g.execute_action(s.asked);
        EXPECT_EQ(g.tutorial_step, s.step + 1);
    }
    // The step after the right turn goes back to taking "next".
    EXPECT_TRUE(tutorial_takes_next(g.tutorial_step));
    // outside their steps turns never move the tutorial on
    g.execute_action(ACTION_TURN_LEFT);
    g.execute_action(ACTION_TURN_RIGHT);
    // Both turns came after the turn steps, so the step has not moved.
    EXPECT_EQ(g.tutorial_step, TUTORIAL_STEP_TURN_RIGHT + 1);
}

TEST(flow_tutorial, step_sequence) {
    brelion g(0, 0, 1, true, 100, false);
    g.execute_action(ACTION_NEW_GAME);
    for (int t = 0; t < 400 && g.status != STATUS_TUTORIAL; ++t) g.main_loop();
    ASSERT_EQ(g.status, STATUS_TUTORIAL);
    ASSERT_EQ(g.tutorial_step, 0);
    // the stage's own enemy waits and is never engaged before step 10
    float x = g.proton->x, y = g.proton->y;
    g.main_loop();
    EXPECT_FLOAT_EQ(g.proton->y, y);  // frozen step
    g.step_tutorial();
    EXPECT_EQ(g.proton->state, SHIP_APPEARING);
    EXPECT_FLOAT_EQ(g.proton->draw_alpha, 0);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "you are this blinking cube"));
    g.step_tutorial();
    g.main_loop();  // step 2 drives
    EXPECT_TRUE(g.proton->x != x || g.proton->y != y);
    while (g.tutorial_step < 9) g.step_tutorial();
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "now i will load an enemy. press <enter> to do it"));
    EXPECT_EQ(g.play_mode, PLAY_NAVIGATION);

    g.step_tutorial();
    // Step 10 loads an enemy on a face other than the player's and switches to the overview
    // camera.
    ASSERT_EQ(g.tutorial_step, 10);
    ASSERT_NE(g.eletrons[0], nullptr);
    EXPECT_EQ(g.ship_count, 2);
    EXPECT_NE(g.eletrons[0]->face, g.proton->face);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "drive onto the colored face, the enemy waits there"));
    EXPECT_EQ(g.view_mode, VIEW_OVERVIEW) << "the overview shows where the enemy's face is";
    g.main_loop();
    EXPECT_EQ(g.tutorial_step, 10);  // waits for the player to reach the enemy
    // Moving the enemy onto the player's face stands in for driving there. The next tick engages
    // it and restores the chase view.
    g.place_enemy(g.eletrons[0], g.proton->face);
    g.main_loop();
    EXPECT_EQ(g.view_mode, VIEW_CHASE) << "back to the view the player had once the face is reached";
    EXPECT_EQ(g.play_mode, PLAY_COMBAT);
    EXPECT_EQ(g.eletrons[0]->state, SHIP_ACTIVE);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "drive onto the colored face, the enemy waits there"))
        << "the tutorial's words keep the message line when the fight begins";
    EXPECT_EQ(g.tutorial_step, 10);
    // One more combat tick moves the tutorial from step 10 to 11. Step 11 then holds until
    // step_tutorial is called.
    g.main_loop();
    EXPECT_EQ(g.tutorial_step, 11);
    for (int t = 0; t < 3; ++t) g.main_loop();
    EXPECT_EQ(g.tutorial_step, 11);  // frozen until next
    g.step_tutorial();
    EXPECT_EQ(g.tutorial_step, 12);
    int heading = g.eletrons[0]->heading;
    // At step 12 the enemy turns right on its first tick. The tick after that skips step 13 and
    // lands on step 14.
    g.main_loop();
    EXPECT_NE(g.eletrons[0]->heading, heading);  // turns right on the first tick
    g.main_loop();
    EXPECT_EQ(g.tutorial_step, 14);  // 13 is skipped
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "your mission: don't crash into any tail"));
    g.step_tutorial();
    g.step_tutorial();
    ASSERT_EQ(g.tutorial_step, 16);
    int score = g.score;
    // At step 16 the proton is made to crash. This moves the tutorial to step 17 as a loss, and
    // the tutorial takes no point for it.
    block_cell_under(g, g.proton, PIECE_STATE_ENEMY);
    g.main_loop();
    EXPECT_EQ(g.tutorial_step, 17);
    EXPECT_EQ(g.round_result, ROUND_LOST);
    EXPECT_EQ(g.proton->state, SHIP_EXPLODING);
    EXPECT_EQ(g.score, score);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "you lose, better luck next time"));
    // step_tutorial from the loss step restarts the round and reactivates the proton. The step
    // after that ends the tutorial and flies in to stage 1.
    g.step_tutorial();
    EXPECT_EQ(g.round_result, ROUND_RUNNING);
    EXPECT_EQ(g.proton->state, SHIP_ACTIVE);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "remember, left and right are relative to you ..."));
    g.step_tutorial();
    EXPECT_EQ(g.tutorial_step, -1);
    EXPECT_FALSE(g.tutorial_active);
    EXPECT_EQ(g.actual_stage, 1);
    EXPECT_EQ(g.status, STATUS_FLY_IN);
    for (int t = 0; t < 400 && g.status != STATUS_PLAYING; ++t) g.main_loop();
    EXPECT_EQ(g.status, STATUS_PLAYING);
}

// Jumps straight to the fight. Step 9 is stepped once to load an enemy, the enemy is moved onto
// the player's face, and the step is set to 16. The enemy's cell is then made a player trail cell
// so that the enemy loses.
TEST(flow_tutorial, the_fight_won_by_the_player) {
    brelion g(0, 0, 1, true, 100, false);
    g.execute_action(ACTION_NEW_GAME);
    g.status = STATUS_TUTORIAL;
    g.tutorial_step = 9;
    g.step_tutorial();
    g.place_enemy(g.eletrons[0], g.proton->face);
    g.tutorial_step = 16;
    g.play_mode = PLAY_COMBAT;
    g.eletrons[0]->state = SHIP_ACTIVE;
    block_cell_under(g, g.eletrons[0], PIECE_STATE_PLAYER);
    g.main_loop();
    EXPECT_EQ(g.tutorial_step, 17);
    EXPECT_EQ(g.round_result, ROUND_TRAINING_WON);
    EXPECT_EQ(g.eletrons[0]->state, SHIP_EXPLODING);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "you win, congratulations"));
    // Effect 4 is requested on the tutorial win.
    EXPECT_TRUE(g.mixer->effect_requests[4]);
}

TEST(flow_tutorial, waits_without_an_enemy) {
    brelion g(0, 0, 1, true, 100, false);
    g.execute_action(ACTION_NEW_GAME);
    g.status = STATUS_TUTORIAL;
    // For each step that needs an enemy, an enemy is loaded and then deleted, and its slot is
    // cleared so that it does not dangle. Five ticks must leave the step unchanged.
    for (int step : {10, 12, 16}) {
        g.load_new_enemy();
        delete g.eletrons[0];
        g.eletrons[0] = nullptr;
        g.tutorial_step = step;
        for (int t = 0; t < 5; ++t) g.main_loop();
        EXPECT_EQ(g.tutorial_step, step);
    }
}

// ---------------------------------------------------------------------------
// Whole rounds

// Checks what must hold after every tick of a round.
static void check_round_invariants(const brelion& g, int score_before, int mode_before, const char* where) {
    // Checks the following after every tick. Slots below ship_count - 1 hold enemies and all later
    // slots are null. Stopped or exploding enemies match destroyed_count. The counter texts match
    // their values. The score drops by at most one point, and only on a tick that began in combat.
    // For example, with ship_count 3 and one enemy destroyed, eletrons_left is 1 and the text
    // reads "01".
    SCOPED_TRACE(where);
    ASSERT_GE(g.ship_count, 1);
    ASSERT_LE(g.ship_count, MAX_SHIPS);
    ASSERT_NE(cell_under(g, g.proton), nullptr) << "proton off its face";
    int stopped = 0;
    for (int i = 0; i < MAX_SHIPS; ++i) {
        const enemy* e = g.eletrons[i];
        if (i >= g.ship_count - 1) {
            ASSERT_EQ(e, nullptr) << "slot " << i;
            continue;
        }
        ASSERT_NE(e, nullptr);
        ASSERT_NE(cell_under(g, e), nullptr) << "enemy " << i << " off its face";
        if (e->state == SHIP_EXPLODING || e->state == SHIP_STOPPED) ++stopped;
        if (g.play_mode == PLAY_NAVIGATION && g.status == STATUS_PLAYING) {
            ASSERT_NE(e->state, SHIP_ACTIVE) << "an enemy races in navigation";
        }
    }
    ASSERT_EQ(stopped, g.destroyed_count);
    ASSERT_EQ(g.eletrons_left, g.ship_count - 1 - g.destroyed_count);
    char text[16];
    snprintf(text, sizeof text, "%02d", g.eletrons_left);
    ASSERT_STREQ(g.eletrons_left_text, text);
    snprintf(text, sizeof text, "%06d", g.score);
    ASSERT_STREQ(g.score_text, text);
    // the score only falls, one point per combat step
    ASSERT_LE(g.score, score_before);
    ASSERT_GE(g.score, score_before - 1);
    if (mode_before != PLAY_COMBAT) {
        ASSERT_EQ(g.score, score_before);
    }
}

// Whether the proton would stand on a trail after one step with the given heading.
static bool trail_toward(const brelion& g, int heading) {
    // Copies the proton's position, face, orientation and direction into a separate player with
    // the candidate heading, and steps that copy once over the stage's planes. The real proton
    // does not move. A null cell under the copy counts as free.
    const player* p = g.proton;
    player probe;
    probe.set_position(p->x, p->y, p->z);
    probe.face = p->face;
    probe.orientation = p->orientation;
    probe.direction = p->direction;
    probe.heading = heading;
    probe.do_step(g.stage_terrain->planes);
    const piece* c = cell_under(g, &probe);
    return c && c->taken;
}

// The scripted player: wanders in navigation, and in combat turns away from a
// trail in front of it toward a free side. Its whims come from the game's own
// sequence, so that the seed alone replays the whole round.
static void steer(brelion& g, int& next_turn) {
    // Counts down to the next planned turn, and turns early when a trail lies straight ahead. It
    // picks a side from the game's sequence and switches to the other side if that one has a
    // trail. When both sides have trails and the way ahead is blocked, it still turns into the
    // second side.
    const player* p = g.proton;
    bool blocked = trail_toward(g, p->heading);
    if (--next_turn > 0 && !blocked) return;
    int first = g.random.next() % 2 ? TURN_RIGHT : TURN_LEFT;
    int turn = first;
    if (trail_toward(g, turned_heading(p->orientation, p->heading, first))) turn = 1 - first;
    // The way ahead is free but the chosen side is not, so it keeps straight. next_turn stays at
    // or below zero, so it tries again on the next tick.
    if (!blocked && trail_toward(g, turned_heading(p->orientation, p->heading, turn))) return;
    g.execute_action(turn == TURN_RIGHT ? ACTION_TURN_RIGHT : ACTION_TURN_LEFT);
    // Plans the next turn after 15 to 34 ticks in combat (15 + 0..19) and after 2 to 10 ticks in
    // navigation (2 + 0..8).
    next_turn = g.play_mode == PLAY_COMBAT ? 15 + g.random.next() % 20 : 2 + g.random.next() % 9;
}

// Runs twelve rounds over two difficulties and six stages. Each seed is 1000 * difficulty + stage,
// for example 1013 for difficulty 1, stage 13. Every round must end within 20000 ticks, and the
// set as a whole must contain at least one loss and at least one clear.
TEST(flow_simulation, scripted_rounds_end_in_a_clear_or_a_loss) {
    int clears = 0, losses = 0;
    for (int difficulty : {0, 1}) {
        for (int stage : {1, 2, 5, 9, 13, 24}) {
            unsigned seed = 1000u * difficulty + stage;
            SCOPED_TRACE("seed " + std::to_string(seed) + " stage " + std::to_string(stage));
            brelion g(0, difficulty, stage, true, 100, false, true, seed);
            // ACTION_CONTINUE starts the stage given to the constructor with a fly-in. The fly-in
            // must reach STATUS_PLAYING within 500 ticks.
            g.execute_action(ACTION_CONTINUE);
            ASSERT_EQ(g.status, STATUS_FLY_IN);
            int ticks = 0;
            while (g.status != STATUS_PLAYING && ticks++ < 500) g.main_loop();
            ASSERT_EQ(g.status, STATUS_PLAYING);
            EXPECT_EQ(g.proton->state, SHIP_ACTIVE) << "the appear ends within the count";
            // the player turns now and then, on a script drawn from the seed
            int next_turn = 3;
            for (ticks = 0; ticks < 20000 && g.status == STATUS_PLAYING; ++ticks) {
                steer(g, next_turn);
                int score = g.score, mode = g.play_mode;
                g.main_loop();
                check_round_invariants(g, score, mode, "tick");
                // An ASSERT inside check_round_invariants returns only from that helper, so a
                // fatal failure there has to end the test here.
                if (::testing::Test::HasFatalFailure()) return;
            }
            ASSERT_EQ(g.status, STATUS_STAGE_OVER) << "round never ended";
            if (g.round_result == ROUND_LOST) ++losses;
            else ++clears;
            // Any result other than a loss is a clear, so every loaded enemy must have been
            // destroyed.
            if (g.round_result != ROUND_LOST) {
                EXPECT_EQ(g.destroyed_count, g.ship_count - 1);
                EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "stage clear"));
            }
        }
    }
    EXPECT_GT(losses, 0);
    EXPECT_GT(clears, 0);
    // Prints how many rounds were cleared and how many were lost.
    std::printf("simulated rounds: %d cleared, %d lost\n", clears, losses);
}

// tutorial_text gives the keyboard words or the touch words for a step. Steps without a hint give
// null, and step 2 uses the same words for both.
TEST(flow_tutorial, hints_speak_of_the_keys_unless_the_last_input_was_a_touch) {
    struct hint {
        int step;
        const char* keys;
        const char* touch;
    };
    const hint hints[] = {
        {5, "press <a> or the left arrow to turn left", "tap the left part of the screen to turn left"},
        {6, "now press <d> or the right arrow to turn right", "now tap the right part to turn right"},
        {9, "now i will load an enemy. press <enter> to do it", "now i will load an enemy. tap next to do it"},
        {15, "press <enter> when ready to fight", "tap next when ready to fight"},
        {2, "look, you have a tail", "look, you have a tail"},
    };
    for (const hint& h : hints) {
        EXPECT_STREQ(tutorial_text(h.step, ROUND_RUNNING, false), h.keys) << h.step;
        EXPECT_STREQ(tutorial_text(h.step, ROUND_RUNNING, true), h.touch) << h.step;
    }
    for (int step : {-1, 0, 13, 19, 20}) EXPECT_EQ(tutorial_text(step, ROUND_RUNNING, false), nullptr) << step;

    // the step shows the words of the input the player used last
    brelion g(0, 0, 1, true, 100, false);
    g.execute_action(ACTION_NEW_GAME);
    g.status = STATUS_TUTORIAL;
    // With touch_last set, step 5 shows the tap wording. Clearing it before stepping to 6 switches
    // that step to the key wording.
    g.touch_last = true;
    while (g.tutorial_step < 5) g.step_tutorial();
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "tap the left part of the screen to turn left"));
    g.touch_last = false;
    g.step_tutorial();
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "now press <d> or the right arrow to turn right"));
}
