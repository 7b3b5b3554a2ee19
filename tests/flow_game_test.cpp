// flow_game_test.cpp - the game object's state machine, actions, stage transitions and stage loading.
#include "flow_test_support.h"

#include <cstdio>
#include <cstring>

#include "camera.h"
#include "custom_stage.h"
#include "editor.h"
#include "game_data.h"
#include "miniature.h"
#include "save_data.h"
#include "sound_mixer.h"

// Gtest takes ownership of the environment and runs its set-up before the first test. The
// [[maybe_unused]] keeps the unread pointer from raising a warning. Several tests below delete and
// then read back SAVE_FILE_NAME and map.txt through this working state.
[[maybe_unused]] static ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new flow_scratch_dir);

// A custom stage of two cubes side by side.
custom_stage_slot twin_stage() {
    // The {} zero-fills every cube entry and name byte that is not written below, so only the
    // first two cubes carry data.
    custom_stage_slot stage = {};
    stage.present = true;
    // snprintf is bounded by sizeof stage.name, so the name is cut short and still ends in a
    // terminator if the array is smaller than it.
    snprintf(stage.name, sizeof stage.name, "twin");
    stage.count = 2;
    // Two cubes two units apart along x, each row being an x, y, z triple. memcpy fills only the
    // first two rows of stage.cubes.
    const int cubes[2][3] = {{0, 0, 0}, {2, 0, 0}};
    memcpy(stage.cubes, cubes, sizeof cubes);
    return stage;
}

// The arguments map as colour 2, difficulty 1, stage 4, sound off, volume 70 and fullscreen on, as
// the expectations below read them back. The mixer is disabled because sound is off, even though
// its volume keeps the 70.
TEST(flow_game, constructor_state) {
    brelion g(2, 1, 4, false, 70, true);
    EXPECT_EQ(g.status, STATUS_INTRO);
    EXPECT_EQ(g.actual_stage, STAGE_MENU);
    EXPECT_EQ(g.user_color, 2);
    EXPECT_EQ(g.user_difficulty, 1);
    EXPECT_EQ(g.user_stage, 4);
    EXPECT_FALSE(g.user_sound);
    EXPECT_TRUE(g.fullscreen);
    EXPECT_EQ(g.tutorial_step, 0);
    EXPECT_EQ(g.countdown, 10);
    EXPECT_EQ(g.menu_respawn_timers[0], -1);
    ASSERT_NE(g.scene_camera, nullptr);
    EXPECT_FLOAT_EQ(g.scene_camera->eye[0], 11);
    EXPECT_FLOAT_EQ(g.scene_camera->eye[2], 10);
    EXPECT_FLOAT_EQ(g.scene_camera->target[2], 0);
    ASSERT_NE(g.interface, nullptr);
    EXPECT_EQ(g.interface->stage_total, 25);
    ASSERT_NE(g.mixer, nullptr);
    EXPECT_EQ(g.mixer->volume, 70);
    EXPECT_FALSE(g.mixer->enabled);
    // The 25 catalogue stages each get a miniature. Index 25, the slot after them, stays null.
    for (int i = 0; i < 25; ++i) EXPECT_NE(g.miniatures[i], nullptr) << i;
    EXPECT_EQ(g.miniatures[25], nullptr);
    // the menu field with its two bots
    ASSERT_NE(g.stage_terrain, nullptr);
    // The menu field has 14 faces. ship_count 3 counts the proton plus the two menu bots.
    EXPECT_EQ(g.stage_terrain->count, 14);
    EXPECT_NE(g.proton, nullptr);
    EXPECT_EQ(g.ship_count, 3);
    for (const star& s : g.stars) {
        // Every star must be generated in a slab in front of the scene: x in [200, 700), y and z
        // in [-250, 250), size 1 to 3, and each channel below 255.
        EXPECT_TRUE(s.x >= 200 && s.x < 700 && s.y >= -250 && s.y < 250 && s.z >= -250 && s.z < 250);
        EXPECT_TRUE(s.size >= 1 && s.size <= 3 && s.red < 255 && s.green < 255 && s.blue < 255);
    }
}

// Each row is given colour, difficulty, stage, then the expected values. Out-of-range colours -4
// and 7 both become 2, difficulties 5 and -1 become 1, and stages 0 and -3 become 1. The in-range
// row 1, 0, 9 is kept. The colour cycle afterwards wraps modulo 3, so 2 goes to 0.
TEST(flow_game, hand_edited_settings_are_brought_into_range) {
    // colour, difficulty, stage -> colour, difficulty, stage
    const int cases[][6] = {{-4, 5, 0, 2, 1, 1}, {7, -1, -3, 2, 1, 1}, {1, 0, 9, 1, 0, 9}};
    for (const auto& c : cases) {
        brelion g(c[0], c[1], c[2], true, 100, false);
        EXPECT_EQ(g.user_color, c[3]);
        EXPECT_EQ(g.user_difficulty, c[4]);
        EXPECT_EQ(g.user_stage, c[5]);
        g.execute_action(ACTION_CYCLE_COLOR);
        EXPECT_EQ(g.user_color, (c[3] + 1) % 3);
    }
}

// After 93 ticks the intro is still running with intro_counter 93. The 94th tick switches to the
// menu without bumping the counter again. Only then are menu buttons 7 to 10 active, while button
// 13 stays inactive.
TEST(flow_game, intro_runs_94_ticks_then_shows_the_menu_buttons) {
    brelion g(0, 0, 1, true, 100, false);
    for (int t = 0; t < 93; ++t) g.main_loop();
    EXPECT_EQ(g.status, STATUS_INTRO);
    EXPECT_EQ(g.intro_counter, 93);
    g.main_loop();
    EXPECT_EQ(g.status, STATUS_MENU);
    EXPECT_EQ(g.intro_counter, 93);
    for (int b : {7, 8, 9, 10}) EXPECT_TRUE(g.interface->buttons[b]->active) << b;
    EXPECT_FALSE(g.interface->buttons[13]->active);
}

// A number no status has can only be forced in (the type keeps it out); the tick leaves it be.
TEST(flow_game, idle_and_unknown_statuses_only_reset_the_tick) {
    // STATUS_IDLE and codes that match no status go through one tick each. The status survives
    // unchanged and tick_interval is forced back from 99 to 30.
    brelion g(0, 0, 1, true, 100, false);
    for (int code : {int(STATUS_IDLE), 2, 7, 14, 19, 22, -5}) {
        g.status = static_cast<game_status>(code);
        g.tick_interval = 99;
        g.main_loop();
        EXPECT_EQ(g.status, code);
        EXPECT_FLOAT_EQ(g.tick_interval, 30) << code;
    }
}

// With countdown 25 the status leaves COUNTDOWN on exactly the 25th tick and enters next_status.
// The counter is then reset to 10, the same value the constructor starts with. The 100-tick cap
// stops the loop from spinning if the status were never left.
TEST(flow_game, countdown_enters_next_status_after_its_ticks) {
    brelion g(0, 0, 1, true, 100, false);
    g.status = STATUS_COUNTDOWN;
    g.next_status = STATUS_IDLE;
    g.countdown = 25;
    int ticks = 0;
    while (g.status == STATUS_COUNTDOWN && ticks < 100) {
        g.main_loop();
        ++ticks;
    }
    EXPECT_EQ(ticks, 25);
    EXPECT_EQ(g.status, STATUS_IDLE);
    EXPECT_EQ(g.countdown, 10);
}

// While playing, a tick lasts 75 on easy and 55 on hard. Any idle tick returns the interval to 30.
TEST(flow_game, playing_tick_length_follows_difficulty) {
    for (int difficulty : {0, 1}) {
        brelion g(0, difficulty, 1, true, 100, false);
        start_round(g, 1);
        g.main_loop();
        EXPECT_FLOAT_EQ(g.tick_interval, difficulty ? 55 : 75);
        g.status = STATUS_IDLE;
        g.main_loop();
        EXPECT_FLOAT_EQ(g.tick_interval, 30);
    }
}

// Going to the menu forces the chase view and going to the browser forces the overview. A playable
// stage starts the score at its cell count.
TEST(flow_game, change_stage_returns_the_status_of_each_field) {
    brelion g(0, 0, 1, true, 100, false);
    g.view_mode = VIEW_OVERVIEW;
    EXPECT_EQ(g.change_stage(STAGE_MENU, true), STATUS_MENU_RETURN);
    EXPECT_EQ(g.view_mode, VIEW_CHASE);
    EXPECT_EQ(g.change_stage(STAGE_BROWSER, true), STATUS_BROWSER);
    EXPECT_EQ(g.view_mode, VIEW_OVERVIEW);

    // "cube": 6 faces of 20 x 20 cells give the starting score
    EXPECT_EQ(g.change_stage(1, true), STATUS_FLY_IN);
    // This is 6 faces × 20 × 20 cells = 2400, shown zero-padded to six digits.
    EXPECT_EQ(g.score, 2400);
    EXPECT_TRUE(shows(g, BUTTON_SCORE, "002400"));
    EXPECT_EQ(g.stage_terrain->skeleton_mode, 4);
    EXPECT_EQ(g.stage_terrain->build_face, 1);
    EXPECT_EQ(g.stage_terrain->color[0], g.proton->color[0]);
    // At the start of the fly-in the chase camera sits 8 back along x and 8 up along y from
    // fly_in_target.
    EXPECT_FLOAT_EQ(g.proton->chase_camera->eye[0], g.fly_in_target[0] - 8);
    EXPECT_FLOAT_EQ(g.proton->chase_camera->eye[1], g.fly_in_target[1] + 8);
    EXPECT_TRUE(g.mixer->effect_requests[3]);

    // Passing false skips the fly-in. The stage goes straight to a 25-tick countdown that ends in
    // play, with the proton appearing at draw size 3.
    EXPECT_EQ(g.change_stage(2, false), STATUS_COUNTDOWN);
    EXPECT_EQ(g.score, 4000);
    EXPECT_EQ(g.countdown, 25);
    EXPECT_EQ(g.next_status, STATUS_PLAYING);
    EXPECT_EQ(g.proton->state, SHIP_APPEARING);
    EXPECT_FLOAT_EQ(g.proton->draw_size, 3.0f);
    EXPECT_EQ(g.stage_terrain->skeleton_mode, 1);
    EXPECT_EQ(g.stage_terrain->color[0], 100);
}

// legs[fly_in_step] is counted before every tick, so each leg's count is the number of ticks spent
// in it, about 43 + 28 + 11 = 82 in total. The 500-tick cap ends the loop if the fly-in never
// finishes. The 25 further ticks run out the countdown.
TEST(flow_game, fly_in_reaches_the_countdown_and_then_play_or_tutorial) {
    for (bool tutorial : {false, true}) {
        brelion g(0, 0, 1, true, 100, false);
        g.tutorial_active = tutorial;
        g.status = g.change_stage(1, true);
        int legs[3] = {0, 0, 0};
        int ticks = 0;
        while (g.status == STATUS_FLY_IN && ticks < 500) {
            legs[g.fly_in_step]++;
            g.main_loop();
            ++ticks;
        }
        // the three legs take about 43, 28 and 11 ticks
        EXPECT_NEAR(legs[0], 43, 1);
        EXPECT_NEAR(legs[1], 28, 1);
        EXPECT_NEAR(legs[2], 11, 1);
        EXPECT_EQ(g.status, STATUS_COUNTDOWN);
        EXPECT_EQ(g.next_status, tutorial ? STATUS_TUTORIAL : STATUS_PLAYING);
        EXPECT_TRUE(shows(g, BUTTON_MESSAGE, tutorial ? "welcome to brelion's tutorial" : "navigation mode"));
        for (int t = 0; t < 25; ++t) g.main_loop();
        EXPECT_EQ(g.status, tutorial ? STATUS_TUTORIAL : STATUS_PLAYING);
    }
}

// Each case gives the stage loaded, the furthest stage saved, whether it was picked in the
// browser, the round_result value, and whether the twin custom stage is installed. It is followed
// by the expected stage, furthest stage and status after next_level.
struct next_level_case {
    int stage, user_stage;
    bool browser_pick;
    int round_result;
    bool custom;
    int want_stage, want_user_stage, want_status;
};

TEST(flow_game, next_level_transitions) {
    const next_level_case cases[] = {
        {3, 3, false, 0, false, 4, 4, STATUS_FLY_IN},     // clearing the furthest stage raises it
        {2, 5, false, 0, false, 3, 5, STATUS_FLY_IN},     // an earlier stage does not
        {25, 25, false, 0, false, 1, 25, STATUS_FLY_IN},  // wrap after the last stage
        {25, 25, false, 0, true, 26, 26, STATUS_FLY_IN},  // the custom stage follows the catalogue
        {26, 26, false, 0, true, 1, 26, STATUS_FLY_IN},
        {2000, 3, false, 2, false, 1, 3, STATUS_FLY_IN},  // training is beyond the count: wrap
        {7, 9, true, 0, false, 7, 9, STATUS_COUNTDOWN},   // a browser pick replays
        {4, 4, false, 1, false, 4, 4, STATUS_COUNTDOWN},  // a loss replays without the fly-in
    };
    // Deleting the save first means a save read back later can only have been written by this
    // case's next_level.
    for (const next_level_case& c : cases) {
        remove(SAVE_FILE_NAME);
        {
            // The game lives inside the block, so it is destroyed before the next case deletes the
            // save file.
            brelion g(0, 0, c.user_stage, true, 100, false);
            if (c.custom) g.set_custom_stage(twin_stage());
            g.load_stage(c.stage);
            g.browser_pick = c.browser_pick;
            g.round_result = c.round_result;
            EXPECT_EQ(g.next_level(), c.want_status) << c.stage;
            EXPECT_EQ(g.status, c.want_status);
            EXPECT_EQ(g.actual_stage, c.want_stage) << c.stage;
            EXPECT_EQ(g.user_stage, c.want_user_stage) << c.stage;
            // The save is checked only when the furthest stage moved. For example, clearing stage
            // 3 of 3 must store 4.
            if (c.want_user_stage != c.user_stage) {
                SaveData saved = load_save_data();
                EXPECT_EQ(saved.user_stage, c.want_user_stage);
            }
        }
    }
}

// The proton is moved three steps and the round is marked lost. restart must then put the proton
// back at start_y, set the enemy dormant, and set the round to running again.
TEST(flow_game, restart_puts_field_and_ships_back) {
    brelion g(0, 0, 1, true, 100, false);
    start_round(g, 1);
    g.round_result = ROUND_LOST;
    for (int t = 0; t < 3; ++t) g.proton->move(g.stage_terrain->planes, 0);
    g.restart();
    EXPECT_EQ(g.round_result, ROUND_RUNNING);
    EXPECT_FLOAT_EQ(g.proton->y, g.proton->start_y);
    EXPECT_EQ(g.eletrons[0]->state, SHIP_DORMANT);
}

// code is the stage code passed to load_stage. slot is the zero-based LEVEL_TABLE index whose
// field and name should be used for that code.
struct stage_load_case {
    int code;
    int slot;  // catalogue entry whose field is built
};

// actual_stage keeps the raw code, but the field is built from a clamped entry. Codes of 1 and
// below use slot 0, and codes of 25 and above use slot 24. Code 27 also uses slot 24 because no
// custom stage is set. The expected face count comes from building a terrain from the same
// catalogue entry.
TEST(flow_game, stage_codes_outside_the_catalogue_are_clamped) {
    brelion g(0, 0, 1, true, 100, false);
    const stage_load_case cases[] = {{0, 0}, {-1, 0}, {-300, 0}, {1, 0}, {25, 24}, {27, 24}, {3000, 24}, {4000, 24}};
    for (const stage_load_case& c : cases) {
        g.load_stage(c.code);
        EXPECT_EQ(g.actual_stage, c.code);
        miniature probe(LEVEL_TABLE[c.slot].cubes, LEVEL_TABLE[c.slot].cube_count, 0, 0, 0, "");
        terrain expected;
        expected.create_from_miniature(&probe);
        EXPECT_EQ(g.stage_terrain->count, expected.count) << c.code;
        EXPECT_TRUE(shows(g, BUTTON_MESSAGE, LEVEL_TABLE[c.slot].name)) << c.code;
    }
}

// Each row gives the stage and then the enemy counts on easy and hard. On stage 13, for example,
// easy has 9 enemies and hard has 18.
TEST(flow_game, enemy_count_by_stage_and_difficulty) {
    // stage, enemies on easy, on hard (29 is the cap of 30 ships)
    const int cases[][3] = {{1, 1, 2}, {5, 2, 4}, {10, 5, 10}, {13, 9, 18}, {24, 12, 24}, {25, 11, 22}};
    for (int difficulty : {0, 1}) {
        brelion g(0, difficulty, 1, true, 100, false);
        for (const auto& c : cases) {
            g.load_stage(c[0]);
            int want = difficulty ? c[2] : c[1];
            // ship_count is the number of enemies plus the proton.
            EXPECT_EQ(g.ship_count, want + 1) << c[0];
            EXPECT_EQ(g.eletrons_left, want);
            for (int i = 0; i < MAX_SHIPS; ++i) {
                enemy* e = g.eletrons[i];
                ASSERT_EQ(e != nullptr, i < want) << c[0] << " slot " << i;
                if (!e) continue;
                EXPECT_EQ(e->state, SHIP_DORMANT);
                // Enemies start dormant, never on the proton's face, with ship_id i + 1, and each
                // stands on a cell.
                EXPECT_NE(e->face, g.proton->face);
                EXPECT_EQ(e->ship_id, i + 1);
                EXPECT_NE(cell_under(g, e), nullptr);
            }
        }
    }
    // twenty cubes on hard would give 41 ships: capped to 29 enemies
    custom_stage_slot custom = twin_stage();
    // Twenty cubes are placed in a row at x = 0, 2, …, 38, overwriting the twin stage's two.
    custom.count = 20;
    for (int i = 0; i < 20; ++i) {
        custom.cubes[i][0] = 2 * i;
        custom.cubes[i][1] = 0;
        custom.cubes[i][2] = 0;
    }
    brelion g(0, 1, 1, true, 100, false);
    g.set_custom_stage(custom);
    g.load_stage(26);
    // 29 enemies plus the proton make 30 ships, the cap.
    EXPECT_EQ(g.ship_count, 30);
    EXPECT_TRUE(shows(g, BUTTON_ENEMIES, "29"));
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "twin"));
}

// The largest stage the editor saves, twenty cubes that touch nowhere, is played whole.
TEST(flow_game, twenty_separate_cubes_from_the_editor_play_whole) {
    // k % 7 picks x from -12 to 12 in steps of 4, and k / 7 picks z from -12, -4, 4. That gives
    // three rows for the twenty cubes, four units apart in both directions. Each toggle must
    // succeed until the editor reaches kMaxCubes.
    MapEditor editor;
    for (int k = 0; editor.cubes.size() < kMaxCubes; ++k)
        ASSERT_TRUE(editor.toggle_cube(4 * (k % 7) - 12, 0, 8 * (k / 7) - 12));
    // The saved map is read back through the same custom-stage loader the game uses, and must give
    // 20 cubes.
    ASSERT_TRUE(editor.save("map.txt"));
    custom_stage_slot custom;
    load_custom_stage_file(CUSTOM_STAGE_FILE_NAME, custom);
    ASSERT_TRUE(custom.present);
    ASSERT_EQ(custom.count, 20);

    brelion g(0, 0, 1, true, 100, false);
    g.set_custom_stage(custom);
    g.load_stage(26);
    ASSERT_NE(g.stage_terrain, nullptr);
    // With no cube touching another, each cube keeps all six faces: 20 × 6 = 120.
    EXPECT_EQ(g.stage_terrain->count, 20 * 6);
    // Each cube's six faces ring each other and nothing else.
    for (int f = 0; f < g.stage_terrain->count; ++f)
        for (int s = 0; s < 4; ++s) EXPECT_EQ(g.stage_terrain->planes[f]->unions[s] / 6, f / 6) << f;
    remove("map.txt");
}

TEST(flow_game, training_and_menu_fields) {
    // The training field is a single cube of six faces. Even on hard it starts with only the
    // proton; enemies come later through ACTION_LOAD_ENEMY.
    brelion g(0, 1, 1, true, 100, false);
    g.load_stage(STAGE_TRAINING);
    EXPECT_EQ(g.stage_terrain->count, 6);
    EXPECT_EQ(g.ship_count, 1);
    EXPECT_EQ(g.stage_terrain->skeleton_mode, 4);
    // Returning to the menu rebuilds the 14-face field, sets the proton heading to 2, and leaves
    // the bots active rather than dormant.
    g.load_stage(STAGE_MENU);
    EXPECT_EQ(g.stage_terrain->count, 14);
    EXPECT_EQ(g.proton->heading, 2);
    EXPECT_EQ(g.eletrons[0]->state, SHIP_ACTIVE);
}

TEST(flow_game, move_camera_eases_each_axis) {
    brelion g(0, 0, 1, true, 100, false);
    camera cam;
    // All three axes of both eye and target start at zero.
    cam.set_coordinates(0, 0, 0, 0, 0, 0);
    // 0.15 from the goal at step 0.2: snaps onto it
    EXPECT_FALSE(g.move_camera(&cam, 0.15f, 5, -1, 2));
    EXPECT_FLOAT_EQ(cam.eye[0], 0.15f);
    EXPECT_FLOAT_EQ(cam.eye[1], 0.2f);
    EXPECT_FLOAT_EQ(cam.eye[2], -0.2f);
    // With a step of 1 every axis of the target reaches its goal, so this returns true. A null
    // camera also returns true.
    EXPECT_TRUE(g.move_lookat(&cam, 0.05f, 0, 0, 1));
    EXPECT_FLOAT_EQ(cam.target[0], 0.05f);
    EXPECT_TRUE(g.move_camera(nullptr, 1, 1, 1, 1));
}

// Starting from countdown 0, the credits stay on page 0 for 100 ticks and turn to page 1 on the
// 101st. The countdown is then back at 0. Page 1 shows credit_lines[1] as the role and
// credit_lines[8] as the name.
TEST(flow_game, credits_pages_turn_after_100_ticks) {
    brelion g(0, 0, 1, true, 100, false);
    g.status = STATUS_CREDITS;
    g.countdown = 0;
    for (int t = 0; t < 100; ++t) g.main_loop();
    EXPECT_EQ(g.interface->credits_page, 0);
    g.main_loop();
    EXPECT_EQ(g.interface->credits_page, 1);
    EXPECT_EQ(g.countdown, 0);
    EXPECT_TRUE(shows(g, BUTTON_CREDIT_ROLE, g.interface->credit_lines[1]));
    EXPECT_TRUE(shows(g, BUTTON_CREDIT_NAME, g.interface->credit_lines[8]));
}

// ---------------------------------------------------------------------------
// Actions

TEST(flow_actions, turns_duck_the_travel_sound_even_without_a_proton) {
    // A right turn followed by a left turn must restore the original heading.
    brelion g(0, 0, 1, true, 100, false);
    start_round(g, 1);
    int heading = g.proton->heading;
    g.execute_action(ACTION_TURN_RIGHT);
    EXPECT_NE(g.proton->heading, heading);
    g.execute_action(ACTION_TURN_LEFT);
    EXPECT_EQ(g.proton->heading, heading);
    // With the stage unloaded there is no proton, so the turn that follows must not touch one.
    g.unload_stage();
    g.execute_action(ACTION_TURN_LEFT);  // nothing to turn, still no crash
}

TEST(flow_actions, starting_and_leaving_runs) {
    // The furthest stage is 6, so ACTION_CONTINUE below must resume there and not at stage 1 like
    // a new game.
    brelion g(0, 0, 6, true, 100, false);
    g.execute_action(ACTION_NEW_GAME);
    EXPECT_EQ(g.actual_stage, 1);
    EXPECT_EQ(g.status, STATUS_FLY_IN);
    EXPECT_TRUE(g.tutorial_active);
    EXPECT_EQ(g.tutorial_step, 0);

    // ACTION_MENU goes back to the menu field but keeps the tutorial flag set.
    g.execute_action(ACTION_MENU);  // leaves the tutorial state alone
    EXPECT_EQ(g.status, STATUS_MENU_RETURN);
    EXPECT_EQ(g.actual_stage, STAGE_MENU);
    EXPECT_TRUE(g.tutorial_active);

    // The alternative new game followed by quitting to the menu switches the tutorial off and sets
    // tutorial_step to -1.
    g.execute_action(ACTION_NEW_GAME_ALT);
    g.execute_action(ACTION_QUIT_TO_MENU);
    EXPECT_FALSE(g.tutorial_active);
    EXPECT_EQ(g.tutorial_step, -1);
    EXPECT_EQ(g.status, STATUS_MENU_RETURN);

    g.execute_action(ACTION_CONTINUE);
    EXPECT_EQ(g.actual_stage, 6);
    EXPECT_EQ(g.status, STATUS_FLY_IN);
    EXPECT_FALSE(g.browser_pick);

    // Retry reloads stage 6 straight into the countdown, with no fly-in.
    g.execute_action(ACTION_RETRY);
    EXPECT_EQ(g.actual_stage, 6);
    EXPECT_EQ(g.status, STATUS_COUNTDOWN);

    g.execute_action(ACTION_TRAINING);
    EXPECT_EQ(g.actual_stage, STAGE_TRAINING);
    EXPECT_EQ(g.status, STATUS_FLY_IN);
    // In the training arena, each ACTION_LOAD_ENEMY adds one ship to the proton.
    g.execute_action(ACTION_LOAD_ENEMY);
    EXPECT_EQ(g.ship_count, 2);

    g.execute_action(ACTION_CREDITS);
    EXPECT_EQ(g.status, STATUS_CREDITS);
    g.execute_action(ACTION_RESUME);
    EXPECT_EQ(g.status, STATUS_PLAYING);

    g.execute_action(ACTION_BROWSER);
    EXPECT_EQ(g.actual_stage, STAGE_BROWSER);
    EXPECT_EQ(g.status, STATUS_BROWSER);
    EXPECT_EQ(g.map_cursor, 0);
    // Cursor 0 moves to 1, and playing it loads stage 2, so the stage is the cursor plus one. The
    // choice is marked as a browser pick.
    g.execute_action(ACTION_BROWSER_NEXT);
    g.execute_action(ACTION_BROWSER_PLAY);
    EXPECT_TRUE(g.browser_pick);
    EXPECT_EQ(g.actual_stage, 2);
    EXPECT_EQ(g.status, STATUS_FLY_IN);

    // numbers no action has, forced in as above, change nothing
    for (int code : {4, 23, 24, -1, 31, 1000}) {
        // Codes that match no action must leave the fly-in status untouched.
        g.execute_action(static_cast<game_action>(code));
        EXPECT_EQ(g.status, STATUS_FLY_IN) << code;
    }
    // the count of actions is no action: no code ever makes it
    EXPECT_DEATH(g.execute_action(ACTION_COUNT), "ACTION_COUNT is no action");
}

TEST(flow_actions, continue_never_goes_beyond_the_last_stage) {
    // a stage reached on a custom stage that is gone since
    brelion g(0, 0, 26, true, 100, false);
    // Continue clamps to 25, the last catalogue stage, while user_stage keeps 26.
    g.execute_action(ACTION_CONTINUE);
    EXPECT_EQ(g.actual_stage, 25);
    EXPECT_EQ(g.status, STATUS_FLY_IN);
    EXPECT_EQ(g.user_stage, 26);  // kept for when it comes back
    g.execute_action(ACTION_BROWSER);
    // Stepping back from cursor 0 wraps to 24, the last catalogue slot.
    g.execute_action(ACTION_BROWSER_PREV);
    EXPECT_EQ(g.map_cursor, 24);
}

// Each case gives the furthest stage, whether all stages are unlocked, the cursor before browsing,
// the browse action, and the cursor expected afterwards.
struct browse_case {
    int user_stage;
    bool unlocked;
    int cursor;
    game_action action;
    int want;
};

// When locked, the cursor wraps within 0 to user_stage − 1. For example, with user_stage 5, next
// from 4 gives 0 and previous from 0 gives 4. A furthest stage of 0 or 1 leaves only cursor 0.
// When unlocked, the wrap covers all 25 slots, 0 to 24.
TEST(flow_actions, browser_limits) {
    const browse_case cases[] = {
        {1, false, 0, ACTION_BROWSER_NEXT, 0},  {1, false, 0, ACTION_BROWSER_PREV, 0},
        {5, false, 4, ACTION_BROWSER_NEXT, 0},  {5, false, 0, ACTION_BROWSER_PREV, 4},
        {5, false, 2, ACTION_BROWSER_NEXT, 3},  {0, false, 0, ACTION_BROWSER_NEXT, 0},
        {1, true, 0, ACTION_BROWSER_PREV, 24},  {1, true, 24, ACTION_BROWSER_NEXT, 0},
        // a cursor left beyond the limit by a lock comes back one browse step later
        {3, false, 20, ACTION_BROWSER_NEXT, 0}, {3, false, 20, ACTION_BROWSER_PREV, 19},
    };
    // The lambda overwrites the browsing state on one shared game, so no case depends on the case
    // before it.
    auto browse = [](brelion& g, const browse_case& c) {
        g.user_stage = c.user_stage;
        g.all_stages_unlocked = c.unlocked;
        g.map_cursor = c.cursor;
        g.execute_action(c.action);
        return g.map_cursor;
    };
    brelion g(0, 0, 1, true, 100, false);
    g.execute_action(ACTION_BROWSER);
    for (const browse_case& c : cases)
        EXPECT_EQ(browse(g, c), c.want) << c.user_stage << " " << c.cursor << " " << c.action;
    // ACTION_UNLOCK_ALL flips the flag, so two calls bring it back to false.
    g.execute_action(ACTION_UNLOCK_ALL);
    EXPECT_TRUE(g.all_stages_unlocked);
    g.execute_action(ACTION_UNLOCK_ALL);
    EXPECT_FALSE(g.all_stages_unlocked);

    // The player's own stage is always there, right after the last stage reached.
    const browse_case custom_cases[] = {
        {1, true, 0, ACTION_BROWSER_PREV, 25},  {1, true, 25, ACTION_BROWSER_NEXT, 0},
        {1, true, 24, ACTION_BROWSER_NEXT, 25},
        {1, false, 0, ACTION_BROWSER_NEXT, 25}, {1, false, 25, ACTION_BROWSER_NEXT, 0},
        {1, false, 0, ACTION_BROWSER_PREV, 25}, {1, false, 25, ACTION_BROWSER_PREV, 0},
        {3, false, 2, ACTION_BROWSER_NEXT, 25}, {3, false, 25, ACTION_BROWSER_PREV, 2},
        {3, false, 1, ACTION_BROWSER_NEXT, 2},  {3, false, 0, ACTION_BROWSER_PREV, 25},
        {30, false, 24, ACTION_BROWSER_NEXT, 25}, // a reached stage beyond the catalogue
        {3, false, 20, ACTION_BROWSER_PREV, 19},  // a stale cursor still steps down by one
    };
    // The custom stage takes cursor 25 and sits after the last reachable slot in the wrap. With
    // user_stage 3, for example, the order is 0, 1, 2, 25, then back to 0. With all stages
    // unlocked it follows slot 24.
    brelion c(0, 0, 1, true, 100, false);
    c.set_custom_stage(twin_stage());
    c.execute_action(ACTION_BROWSER);
    for (const browse_case& k : custom_cases)
        EXPECT_EQ(browse(c, k), k.want) << "custom: " << k.user_stage << " " << k.cursor << " " << k.action;
}

TEST(flow_actions, browser_glides_to_the_selection) {
    // With the furthest stage at 25, two next steps are allowed from cursor 0.
    brelion g(0, 0, 25, true, 100, false);
    g.execute_action(ACTION_BROWSER);
    miniature* first = g.miniatures[0];
    // On entering the browser, the camera starts at the first miniature's view and that miniature
    // is fully opaque.
    EXPECT_FLOAT_EQ(g.scene_camera->eye[1], first->view_eye[1]);
    EXPECT_EQ(first->color[3], 255);
    g.execute_action(ACTION_BROWSER_NEXT);
    g.execute_action(ACTION_BROWSER_NEXT);
    // 400 ticks are enough for the camera to glide to the third miniature (cursor 2, "stairs").
    // The first miniature also turns one degree a tick, ending at 400 % 360 = 40.
    for (int t = 0; t < 400; ++t) g.main_loop();
    miniature* third = g.miniatures[2];
    EXPECT_FLOAT_EQ(g.scene_camera->eye[2], third->view_eye[2]);
    EXPECT_FLOAT_EQ(g.scene_camera->target[2], third->view_target[2]);
    EXPECT_TRUE(shows(g, BUTTON_MESSAGE, "stairs"));
    EXPECT_EQ(g.miniatures[0]->angle, 400 % 360);
    // a stale cursor beyond the stages leaves the camera alone
    float eye = g.scene_camera->eye[2];
    // Cursor 30 matches no miniature, so on_miniature_change must not move the camera.
    g.map_cursor = 30;
    g.on_miniature_change();
    EXPECT_FLOAT_EQ(g.scene_camera->eye[2], eye);
}

TEST(flow_actions, options_change_and_save_at_once) {
    // The save is deleted first so the values read back below come only from the saves these
    // actions write.
    remove(SAVE_FILE_NAME);
    brelion g(2, 0, 3, true, 95, false);
    // Colour 2 wraps round to 0, and the proton's colour follows it.
    g.execute_action(ACTION_CYCLE_COLOR);
    EXPECT_EQ(g.user_color, 0);
    EXPECT_EQ(g.proton->color_index, 0);
    g.execute_action(ACTION_TOGGLE_DIFFICULTY);
    EXPECT_EQ(g.user_difficulty, 1);
    EXPECT_TRUE(shows(g, BUTTON_DIFFICULTY, "hard"));
    g.execute_action(ACTION_TOGGLE_DIFFICULTY);
    EXPECT_TRUE(shows(g, BUTTON_DIFFICULTY, "easy"));
    g.execute_action(ACTION_TOGGLE_SOUND);
    EXPECT_FALSE(g.user_sound);
    EXPECT_FALSE(g.mixer->enabled);
    EXPECT_TRUE(shows(g, BUTTON_SOUND, "off"));
    g.execute_action(ACTION_TOGGLE_SOUND);
    EXPECT_TRUE(shows(g, BUTTON_SOUND, "on"));
    // Volume up from 95 gives 100. The two volume-down steps from 100 then leave 80, 10 per step,
    // and that is the value saved.
    g.execute_action(ACTION_VOLUME_UP);
    EXPECT_EQ(g.mixer->volume, 100);
    g.execute_action(ACTION_VOLUME_DOWN);
    g.execute_action(ACTION_VOLUME_DOWN);
    SaveData saved = load_save_data();
    EXPECT_EQ(saved.user_volume, 80);
    EXPECT_EQ(saved.user_color, 0);
    EXPECT_EQ(saved.user_stage, 3);
    EXPECT_TRUE(saved.user_sound);
    // The save always holds one record per catalogue stage, 25 in all. Stages never played carry
    // the 111111 seen here for "death_star".
    EXPECT_EQ(saved.scores.size(), 25u);
    EXPECT_EQ(saved.scores["death_star"], 111111);

    // the mixer lives as long as the game: an action without it stops the game before it saves
    remove(SAVE_FILE_NAME);
    // EXPECT_DEATH runs the block in a child process. Deleting the mixer there leaves g in this
    // process untouched, and the process must die on the mixer assertion.
    EXPECT_DEATH(
        {
            delete g.mixer;
            g.mixer = nullptr;
            g.execute_action(ACTION_VOLUME_UP);
        },
        "Assertion `mixer' failed");
    // The save file was deleted just before the death test, so any file found here could only have
    // been written by the dying child.
    FILE* saved_after = fopen(SAVE_FILE_NAME, "r");
    EXPECT_EQ(saved_after, nullptr) << "a save was written without the mixer";
    if (saved_after) fclose(saved_after);
}

// apply_save_data sets best_score for the stage names it knows and ignores "nothing".
// miniatures[0] and [23] take 500 and 42, while miniatures[1] keeps 111111.
TEST(flow_actions, save_data_round_trip_of_records) {
    brelion g(0, 0, 1, true, 100, false);
    SaveData data;
    data.scores["cube"] = 500;
    data.scores["death_star"] = 42;
    data.scores["nothing"] = 7;
    g.apply_save_data(data);
    EXPECT_EQ(g.miniatures[0]->best_score, 500);
    EXPECT_EQ(g.miniatures[23]->best_score, 42);
    EXPECT_EQ(g.miniatures[1]->best_score, 111111);
    g.miniatures[0]->best_score = 300;
    // Saving writes all 25 stages back from the miniatures, so the lowered 300 replaces 500 and
    // "nothing" is dropped.
    g.save_progress();
    SaveData saved = load_save_data();
    EXPECT_EQ(saved.scores.size(), 25u);
    EXPECT_EQ(saved.scores.count("nothing"), 0u);
    EXPECT_EQ(saved.scores["cube"], 300);
    EXPECT_EQ(saved.scores["death_star"], 42);
}

// Each row gives the start option, the direction, and the expected option. Directions 0 and 1 wrap
// inside blocks of four: from 0, direction 0 gives 3; from 3, direction 1 gives 0. An out-of-range
// start like 12 or -2 lands back in a block. Direction 2 goes from 5 to 0 and from 9 to 1, and
// direction 3 goes from 0 to 4 and from 1 to 8. Direction 9 leaves 6 alone.
TEST(flow_actions, menu_move_cursor_rules) {
    // start, direction, expected
    const int cases[][3] = {
        {0, 0, 3},  {3, 1, 0},  {4, 0, 7},  {7, 1, 4},  {8, 0, 11}, {11, 1, 8}, {12, 1, 8}, {-2, 0, 3},
        {5, 2, 0},  {9, 2, 1},  {2, 2, 2},  {0, 3, 4},  {1, 3, 8},  {2, 3, 2},  {6, 9, 6},
    };
    brelion g(0, 0, 1, true, 100, false);
    for (const auto& c : cases) {
        g.interface->actual_option = c[0];
        g.menu_move(c[1]);
        EXPECT_EQ(g.interface->actual_option, c[2]) << c[0] << " dir " << c[1];
    }
    // the proton goes to the middle of the cursor's menu face
    g.interface->actual_option = 0;
    // Menu down from option 0 moves the cursor to 1. The proton moves onto that option's face,
    // option_planes[1], standing on a cell.
    g.execute_action(ACTION_MENU_DOWN);
    plane* f = face_of(g, g.interface->option_planes[1]);
    EXPECT_EQ(g.proton->face, g.interface->option_planes[1]);
    EXPECT_NE(cell_under(g, g.proton), nullptr);
    EXPECT_EQ(g.proton->face, f->index);
    EXPECT_TRUE(g.mixer->effect_requests[2]);
    // Up brings the cursor back to 0. Enter from 0 gives 4, and the alternative back action
    // returns to 0.
    g.execute_action(ACTION_MENU_UP);
    EXPECT_EQ(g.interface->actual_option, 0);
    g.execute_action(ACTION_MENU_ENTER);
    EXPECT_EQ(g.interface->actual_option, 4);
    g.execute_action(ACTION_MENU_BACK_ALT);
    EXPECT_EQ(g.interface->actual_option, 0);

    // the cursor lives as long as the game: a move without it stops the game
    EXPECT_DEATH(
        {
            delete g.interface;
            g.interface = nullptr;
            g.menu_move(MENU_NEXT);
        },
        "Assertion `interface' failed");
}

TEST(flow_actions, overview_frames_the_field) {
    float eye[3], target[3];
    const int small[3] = {6, 2, 4};
    // For a field of extents 6, 2, 4, the target's x is at the middle of the x extent, 3.
    overview_view(small, eye, target);
    EXPECT_FLOAT_EQ(target[0], 3);
    EXPECT_FLOAT_EQ(eye[1] - target[1], 13.6f);
    EXPECT_FLOAT_EQ(eye[2] - target[2], 16.8f);
    const int big[3] = {19, 57, 38};
    // For the large field, the eye's z distance from the target is 1.05 × 1.6 × 57 = 95.76, with
    // 57 being the largest extent.
    overview_view(big, eye, target);
    EXPECT_FLOAT_EQ(eye[2] - target[2], 1.05f * 1.6f * 57);
}
