// Keyboard, pointer and event dispatch of the game's shell against a real game object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "brelion.h"
#include "custom_stage.h"
#include "game_data.h"
#include "main.h"
#include "shell_modes.h"
#include "player.h"
#include "save_data.h"
#include "sound_mixer.h"
#include "stage_interface.h"

namespace {

// Options are saved as they change: keep the save file out of the source tree.
class scratch_directory : public ::testing::Environment {
public:
    // mkdtemp fills in the X's in place with a new, unique directory name; changing into it makes
    // every relative save path used by the game land there.
    void SetUp() override
    {
        char dir[] = "/tmp/shell_dispatch_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
    }
};
// Keeping the result in a namespace-scope constant runs the registration during static
// initialisation, before any test starts; gtest takes ownership of the environment.
const auto* const s_env = ::testing::AddGlobalTestEnvironment(new scratch_directory);

// The fixture drives the shell's real dispatch functions against a live brelion object and a
// shell_modes value, then reads the game's fields back.
class shell_dispatch : public ::testing::Test {
protected:
    brelion* game = nullptr;
    shell_modes modes;

    void SetUp() override
    {
        // Every test starts on the menu stage in menu status with the shell's input state cleared,
        // so a half-typed key sequence cannot carry over into the next test.
        game = new brelion(0, 0, 1, false, 50, false);
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_MENU;
        modes.reset_input();
    }
    void TearDown() override { delete game; }

    // Replaces the game and clears input in the middle of a test, so that each table row starts
    // clean. Because SetUp is virtual, a derived fixture's SetUp also runs again here.
    void fresh()
    {
        delete game;
        SetUp();
    }

    // Menu pages are encoded in this option number, as the tables below use it: 0–6 for the main
    // page, 10–14 for setup, 30–33 for graphics and sound, and 40–56 for controls.
    int& cursor() { return game->interface->actual_option; }

    // Keys go straight to handle_key_down, not through handle_event, so only key handling is
    // exercised.
    void keys(const std::vector<int>& list)
    {
        for (int k : list)
            handle_key_down(game, modes, k);
    }

    // A running round of stage 1, past the fly-in and the countdown.
    void start_round()
    {
        // From a fresh save, continuing opens stage 1 with a player ship (both asserted). Forcing
        // the playing status skips the fly-in and the countdown.
        game->execute_action(ACTION_CONTINUE);
        ASSERT_EQ(game->actual_stage, 1);
        ASSERT_NE(game->proton, nullptr);
        game->status = STATUS_PLAYING;
    }

    void start_training()
    {
        // Unlike start_round, nothing here checks which stage training opened.
        game->execute_action(ACTION_TRAINING);
        game->status = STATUS_PLAYING;
    }
    void start_tutorial()
    {
        // The tutorial and crashed states are set over a running round, so the stage and the ship
        // are the same as in start_round.
        start_round();
        game->status = STATUS_TUTORIAL;
    }
    void crash_round()
    {
        // Overwriting the status is enough to put the round in the crashed state; no actual crash
        // is simulated.
        start_round();
        game->status = STATUS_CRASHED;
    }

    // Only type, button and source device are set; the position stays at zero, and
    // handle_mouse_button_down is called directly.
    void click(int button, Uint32 which = 0)
    {
        SDL_MouseButtonEvent event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button = (Uint8)button;
        event.which = which;
        handle_mouse_button_down(game, modes, event);
    }
};

// The full unlock sequence is seven keys long; completing it toggles all_stages_unlocked, as the
// table below shows.
const std::vector<int> UNLOCK = {SDLK_F7, SDLK_F7, SDLK_F8, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_BACKSPACE};

// The left vector is taken by value, so the original stays unchanged; UNLOCK + UNLOCK is fourteen
// keys.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Progress counts the matching keys entered so far, e.g. five correct keys give 5. Completing the
// sequence resets it to 0 and flips the unlock, so entering it twice locks again.
TEST_F(shell_dispatch, KeySequence)
{
    struct {
        const char* what;
        int page;
        std::vector<int> keys;
        bool unlocked;
        int progress;
    } cases[] = {
        {"whole sequence", 0, UNLOCK, true, 0},
        {"entered twice locks again", 0, UNLOCK + UNLOCK, false, 0},
        {"F7 F7 F7 restarts at the second entry", 0, {SDLK_F7, SDLK_F7, SDLK_F7}, false, 1},
        {"and completes from there", 0,
         {SDLK_F7, SDLK_F7, SDLK_F7, SDLK_F7, SDLK_F8, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_BACKSPACE}, true, 0},
        {"F8 after three F7 resets", 0, {SDLK_F7, SDLK_F7, SDLK_F7, SDLK_F8}, false, 0},
        {"another key between resets", 0, {SDLK_F7, SDLK_F7, SDLK_x, SDLK_F8}, false, 0},
        {"prefix counts", 0, {SDLK_F7, SDLK_F7, SDLK_F8, SDLK_F8, SDLK_F9}, false, 5},
        {"on the setup page", 11, UNLOCK, true, 0},
        {"no first-key rule on the setup page", 11, {SDLK_F7, SDLK_F7, SDLK_F7}, false, 0},
        {"on the graphics page", 30, UNLOCK, true, 0},
        {"no first-key rule on the graphics page", 32, {SDLK_F7, SDLK_F7, SDLK_F7}, false, 0},
    };
    // Each row resets the input and the unlock flag but keeps the same game. The last two checks
    // confirm the sequence never starts a game and never quits.
    for (const auto& c : cases) {
        modes.reset_input();
        game->all_stages_unlocked = false;
        cursor() = c.page;
        keys(c.keys);
        EXPECT_EQ(game->all_stages_unlocked, c.unlocked) << c.what;
        EXPECT_EQ(modes.input.cheat_progress, c.progress) << c.what;
        EXPECT_EQ(game->actual_stage, STAGE_MENU) << c.what;
        EXPECT_TRUE(modes.keeps_running()) << c.what;
    }
}

// Wrapping examples: from 0, Up goes to 6, and from 6, Down goes to 0. An out-of-range 20 goes
// Down to 0. On the main page, Return on row 5 or the 6 key opens setup, which is option 10.
TEST_F(shell_dispatch, MenuCursor)
{
    struct {
        int from;
        int key;
        int to;
    } cases[] = {
        {0, SDLK_DOWN, 1},      {0, SDLK_s, 1},         {6, SDLK_DOWN, 0},       {0, SDLK_UP, 6},
        {3, SDLK_w, 2},         {2, SDLK_6, 10},        {0, SDLK_o, 10},         {4, SDLK_KP_6, 10},
        {5, SDLK_RETURN, 10},   {5, SDLK_z, 10},        {20, SDLK_DOWN, 0},      {0, SDLK_LEFT, 0},
        // setup page
        {10, SDLK_UP, 14},      {14, SDLK_DOWN, 10},    {11, SDLK_w, 10},        {12, SDLK_s, 13},
        {10, SDLK_RETURN, 30},  {14, SDLK_SPACE, 0},    {12, SDLK_ESCAPE, 0},    {11, SDLK_o, 10},
        {12, SDLK_LEFT, 12},    {13, SDLK_RETURN, 40},
        // controls page: the arrows walk the cells and the two rows of words, Escape goes back
        {40, SDLK_DOWN, 43},    {52, SDLK_DOWN, 55},    {55, SDLK_DOWN, 56},     {56, SDLK_DOWN, 40},
        {40, SDLK_UP, 56},      {55, SDLK_UP, 52},      {44, SDLK_RIGHT, 45},    {44, SDLK_LEFT, 43},
        {45, SDLK_RIGHT, 43},   {43, SDLK_a, 45},       {55, SDLK_LEFT, 55},     {48, SDLK_ESCAPE, 13},
        {56, SDLK_RETURN, 13},  {50, SDLK_6, 10},
        // graphics and sound page
        {30, SDLK_UP, 33},      {33, SDLK_DOWN, 30},    {31, SDLK_s, 32},        {32, SDLK_w, 31},
        {33, SDLK_RETURN, 10},  {31, SDLK_RETURN, 31},  {31, SDLK_ESCAPE, 10},   {30, SDLK_LEFT, 30},
        {33, SDLK_RIGHT, 33},   {32, SDLK_RETURN, 32},  {30, SDLK_6, 10},
    };
    for (const auto& c : cases) {
        cursor() = c.from;
        // The status is restored before each row so every key is read as a menu key.
        game->status = STATUS_MENU;
        handle_key_down(game, modes, c.key);
        EXPECT_EQ(cursor(), c.to) << "from " << c.from << " key " << c.key;
        EXPECT_EQ(game->actual_stage, STAGE_MENU) << "from " << c.from << " key " << c.key;
        EXPECT_TRUE(modes.keeps_running()) << "from " << c.from << " key " << c.key;
    }
}

// Only row 31 reacts to left/right: from 50, Right or d gives 60, and Left or a gives 40. On other
// rows the same keys leave both volume and cursor unchanged.
TEST_F(shell_dispatch, VolumeKeysOnlyOnTheVolumeRow)
{
    ASSERT_NE(game->mixer, nullptr);
    struct {
        int row;
        int key;
        int volume;
    } cases[] = {
        {31, SDLK_RIGHT, 60}, {31, SDLK_d, 60}, {31, SDLK_LEFT, 40}, {31, SDLK_a, 40},
        {30, SDLK_RIGHT, 50}, {32, SDLK_LEFT, 50}, {33, SDLK_d, 50},
    };
    for (const auto& c : cases) {
        game->mixer->set_volume(50);
        cursor() = c.row;
        handle_key_down(game, modes, c.key);
        EXPECT_EQ(game->mixer->volume, c.volume) << "row " << c.row << " key " << c.key;
        EXPECT_EQ(cursor(), c.row);
    }
}

// The confirm keys Return, z and Space each act on the row under the cursor. A fresh game has
// colour and difficulty 0, so one confirm makes each 1.
TEST_F(shell_dispatch, OptionRowsConfirm)
{
    cursor() = 11;
    handle_key_down(game, modes, SDLK_RETURN);
    EXPECT_EQ(game->user_color, 1);
    cursor() = 12;
    handle_key_down(game, modes, SDLK_z);
    EXPECT_EQ(game->user_difficulty, 1);
    cursor() = 30;
    bool sound = game->user_sound;
    handle_key_down(game, modes, SDLK_SPACE);
    EXPECT_NE(game->user_sound, sound);
    // the fullscreen row flips the setting; the frame loop brings the window after it
    cursor() = 32;
    handle_key_down(game, modes, SDLK_RETURN);
    EXPECT_TRUE(game->fullscreen);
    handle_key_down(game, modes, SDLK_RETURN);
    EXPECT_FALSE(game->fullscreen);
}

// Escape on a sub-page returns to option 0 without asking. On the main page, the first Escape only
// sets the prompt timer to QUIT_PROMPT_MS, and the second one ends the program.
TEST_F(shell_dispatch, EscapeQuitsOnlyFromTheMainPage)
{
    cursor() = 12;
    handle_key_down(game, modes, SDLK_ESCAPE);
    EXPECT_TRUE(modes.keeps_running());
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(game->quit_prompt_ms, 0) << "leaving a page asks nothing";
    handle_key_down(game, modes, SDLK_ESCAPE);
    EXPECT_TRUE(modes.keeps_running()) << "the first Escape on the main page only asks";
    EXPECT_EQ(game->quit_prompt_ms, QUIT_PROMPT_MS);
    handle_key_down(game, modes, SDLK_ESCAPE);
    EXPECT_FALSE(modes.keeps_running());
}

TEST_F(shell_dispatch, QuitQuestionIsWithdrawnByOtherInputAndByTime)
{
    // Goes through handle_event, unlike keys(), because that is where the key-repeat flag and the
    // quit prompt are seen.
    auto escape = [&](bool repeat) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        e.key.repeat = repeat ? 1 : 0;
        handle_event(game, modes, e);
    };
    SDL_Event other[4] = {};
    other[0].type = SDL_KEYDOWN;
    other[0].key.keysym.sym = SDLK_DOWN;
    other[1].type = SDL_MOUSEBUTTONDOWN;
    other[1].button.button = SDL_BUTTON_RIGHT;  // a click the menu ignores still answers "no"
    other[2].type = SDL_CONTROLLERBUTTONDOWN;
    other[2].cbutton.button = SDL_CONTROLLER_BUTTON_X;
    other[3].type = SDL_FINGERDOWN;
    other[3].tfinger.x = 0.5f;
    other[3].tfinger.y = 0.02f;
    // Each kind of input gets its own fresh game with the question open. Any of them must clear
    // the timer, so the Escape that follows asks again instead of quitting.
    for (const SDL_Event& e : other) {
        fresh();
        escape(false);
        ASSERT_GT(game->quit_prompt_ms, 0);
        handle_event(game, modes, e);
        EXPECT_EQ(game->quit_prompt_ms, 0) << e.type;
        if (game->status != STATUS_MENU)
            continue;  // the touch chose something on the way
        escape(false);
        EXPECT_TRUE(modes.keeps_running()) << e.type << ": the next Escape asks again";
    }

    fresh();
    escape(false);
    // A repeated key-down from a held key does not count as the answering second press.
    escape(true);
    EXPECT_TRUE(modes.keeps_running()) << "a held Escape is one press";

    // unanswered, the question goes away by itself after a few seconds of ticks
    int ticks = 0;
    // The 1000-tick cap makes a prompt that never expires fail the test instead of looping
    // forever.
    while (game->quit_prompt_ms > 0 && ticks < 1000) {
        game->main_loop();
        ticks++;
    }
    // The time taken, ticks times tick_interval, must be within two ticks of QUIT_PROMPT_MS.
    EXPECT_NEAR(ticks * game->tick_interval, QUIT_PROMPT_MS, 2 * game->tick_interval);
    // After the question expires, the first Escape only asks again and the second one quits.
    escape(false);
    EXPECT_TRUE(modes.keeps_running());
    escape(false);
    EXPECT_FALSE(modes.keeps_running());
}

// Digit keys, on the top row or the keypad, pick main-page entries from any page; on the main page
// the confirm keys act on the row under the cursor. For example, row 2 with z starts training, and
// x on page 0 does nothing.
TEST_F(shell_dispatch, MainPageShortcutsFromEveryPage)
{
    struct {
        int page;
        int key;
        int stage;
        int status;
    } cases[] = {
        {0, SDLK_1, 1, STATUS_FLY_IN},        {11, SDLK_1, 1, STATUS_FLY_IN},
        {31, SDLK_KP_1, 1, STATUS_FLY_IN},    {0, SDLK_RETURN, 1, STATUS_FLY_IN},
        {1, SDLK_RETURN, 1, STATUS_FLY_IN},   {0, SDLK_3, STAGE_TRAINING, STATUS_FLY_IN},
        {12, SDLK_t, STAGE_TRAINING, STATUS_FLY_IN}, {2, SDLK_z, STAGE_TRAINING, STATUS_FLY_IN},
        {0, SDLK_4, STAGE_BROWSER, STATUS_BROWSER}, {3, SDLK_SPACE, STAGE_BROWSER, STATUS_BROWSER},
        {0, SDLK_5, STAGE_MENU, STATUS_SPLIT_JOIN}, {4, SDLK_RETURN, STAGE_MENU, STATUS_SPLIT_JOIN},
        {30, SDLK_KP_5, STAGE_MENU, STATUS_SPLIT_JOIN}, {0, SDLK_7, STAGE_MENU, STATUS_CREDITS},
        {10, SDLK_c, STAGE_MENU, STATUS_CREDITS}, {6, SDLK_RETURN, STAGE_MENU, STATUS_CREDITS},
        {0, SDLK_x, STAGE_MENU, STATUS_MENU},
    };
    for (const auto& c : cases) {
        fresh();
        cursor() = c.page;
        handle_key_down(game, modes, c.key);
        EXPECT_EQ(game->actual_stage, c.stage) << "page " << c.page << " key " << c.key;
        EXPECT_EQ(game->status, c.status) << "page " << c.page << " key " << c.key;
    }
}

TEST_F(shell_dispatch, IntroAndCredits)
{
    // Any key skips the intro straight to the menu, leaving the intro counter at the value
    // asserted.
    game->status = STATUS_INTRO;
    handle_key_down(game, modes, SDLK_x);
    EXPECT_EQ(game->status, STATUS_MENU);
    EXPECT_EQ(game->intro_counter, 93);

    struct {
        int key;
        bool leaves;
    } cases[] = {{SDLK_z, false}, {SDLK_x, false}, {SDLK_RETURN, true}, {SDLK_SPACE, true}, {SDLK_ESCAPE, true}};
    // On the credits only Return, Space and Escape leave; z and x are ignored, and no key quits.
    for (const auto& c : cases) {
        game->status = STATUS_CREDITS;
        handle_key_down(game, modes, c.key);
        EXPECT_EQ(game->status != STATUS_CREDITS, c.leaves) << c.key;
        EXPECT_TRUE(modes.keeps_running());
    }
}

TEST_F(shell_dispatch, EscapePausesResumesAndLeaves)
{
    start_round();
    // The first Escape only pauses, and the round stays in playing status; Return resumes it on
    // the same stage.
    handle_key_down(game, modes, SDLK_ESCAPE);
    EXPECT_TRUE(game->paused);
    EXPECT_EQ(game->status, STATUS_PLAYING);
    // while paused, steering keys do nothing
    int heading = game->proton->heading;
    handle_key_down(game, modes, SDLK_LEFT);
    EXPECT_EQ(game->proton->heading, heading);
    handle_key_down(game, modes, SDLK_RETURN);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->actual_stage, 1);

    // Escape twice pauses and then leaves, putting the game into the menu-return state with the
    // pause cleared; the program keeps running.
    handle_key_down(game, modes, SDLK_ESCAPE);
    handle_key_down(game, modes, SDLK_ESCAPE);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
    EXPECT_EQ(game->status, STATUS_MENU_RETURN);
    EXPECT_TRUE(modes.keeps_running());
}

TEST_F(shell_dispatch, SteeringAndViewInARound)
{
    start_round();
    struct {
        int key;
        int turn;
    } cases[] = {{SDLK_a, 0}, {SDLK_q, 0}, {SDLK_LEFT, 0}, {SDLK_d, 1}, {SDLK_e, 1}, {SDLK_RIGHT, 1}};
    // The expected heading comes from a separate player given the same heading and orientation and
    // the same turn, so the test does not repeat the turning arithmetic. Turns accumulate across
    // rows because the same ship is steered each time.
    for (const auto& c : cases) {
        player expected;
        expected.heading = game->proton->heading;
        expected.orientation = game->proton->orientation;
        expected.change_direction(c.turn);
        handle_key_down(game, modes, c.key);
        EXPECT_EQ(game->proton->heading, expected.heading) << c.key;
    }
    handle_key_down(game, modes, SDLK_v);
    EXPECT_EQ(game->view_mode, VIEW_OVERVIEW);
    handle_key_down(game, modes, SDLK_v);
    EXPECT_EQ(game->view_mode, VIEW_CHASE);
    // confirm loads an enemy only on the training field
    int ships = game->ship_count;
    // In an ordinary round, Return neither adds a ship nor pauses.
    handle_key_down(game, modes, SDLK_RETURN);
    EXPECT_EQ(game->ship_count, ships);
    EXPECT_FALSE(game->paused);
}

TEST_F(shell_dispatch, ConfirmCallsAnEnemyInTraining)
{
    game->execute_action(ACTION_TRAINING);
    game->status = STATUS_PLAYING;
    int ships = game->ship_count;
    // On the training field, a confirm key adds exactly one ship.
    handle_key_down(game, modes, SDLK_z);
    EXPECT_EQ(game->ship_count, ships + 1);
}

TEST_F(shell_dispatch, KeysInARoundLeaveTheSequenceAlone)
{
    // Two correct keys on the menu give progress 2; keys pressed during the round neither advance
    // nor reset it.
    keys({SDLK_F7, SDLK_F7});
    start_round();
    keys({SDLK_x, SDLK_F9, SDLK_a});
    EXPECT_EQ(modes.input.cheat_progress, 2);
}

TEST_F(shell_dispatch, TutorialConfirmSkipsTheDrivingSteps)
{
    game->execute_action(ACTION_NEW_GAME);
    game->status = STATUS_TUTORIAL;
    // Steps 10 and 16 ignore the confirm keys, while step 2 moves on with Space.
    for (int step : {10, 16}) {
        game->tutorial_step = step;
        handle_key_down(game, modes, SDLK_RETURN);
        EXPECT_EQ(game->tutorial_step, step);
    }
    game->tutorial_step = 2;
    handle_key_down(game, modes, SDLK_SPACE);
    EXPECT_NE(game->tutorial_step, 2);
    // a paused flag does not stop the tutorial's keys
    game->paused = true;
    handle_key_down(game, modes, SDLK_v);
    EXPECT_EQ(game->view_mode, VIEW_OVERVIEW);
    handle_key_down(game, modes, SDLK_ESCAPE);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
    EXPECT_EQ(game->tutorial_step, -1);
    EXPECT_FALSE(game->tutorial_active);
}

// A confirm key after a loss, whether crashed or on the stage-over screen, retries the same stage
// from the countdown. After a won stage-over it flies into stage 2. Escape returns to the menu.
// Fly-in and countdown ignore these keys.
TEST_F(shell_dispatch, RoundEndAndResultScreen)
{
    struct {
        game_status status;
        int round_result;
        int key;
        int stage;
        int new_status;
    } cases[] = {
        {STATUS_CRASHED, ROUND_LOST, SDLK_RETURN, 1, STATUS_COUNTDOWN},
        {STATUS_CRASHED, ROUND_LOST, SDLK_ESCAPE, STAGE_MENU, STATUS_MENU_RETURN},
        {STATUS_STAGE_OVER, ROUND_LOST, SDLK_z, 1, STATUS_COUNTDOWN},
        {STATUS_STAGE_OVER, ROUND_RUNNING, SDLK_RETURN, 2, STATUS_FLY_IN},
        {STATUS_STAGE_OVER, ROUND_RUNNING, SDLK_ESCAPE, STAGE_MENU, STATUS_MENU_RETURN},
        {STATUS_STAGE_OVER, ROUND_RUNNING, SDLK_a, 1, STATUS_STAGE_OVER},
        {STATUS_FLY_IN, ROUND_RUNNING, SDLK_RETURN, 1, STATUS_FLY_IN},
        {STATUS_COUNTDOWN, ROUND_RUNNING, SDLK_ESCAPE, 1, STATUS_COUNTDOWN},
    };
    for (const auto& c : cases) {
        fresh();
        start_round();
        game->status = c.status;
        game->round_result = c.round_result;
        handle_key_down(game, modes, c.key);
        EXPECT_EQ(game->actual_stage, c.stage) << "status " << c.status << " key " << c.key;
        EXPECT_EQ(game->status, c.new_status) << "status " << c.status << " key " << c.key;
        EXPECT_TRUE(modes.keeps_running());
    }
}

TEST_F(shell_dispatch, StageBrowser)
{
    game->all_stages_unlocked = true;
    handle_key_down(game, modes, SDLK_4);
    ASSERT_EQ(game->status, STATUS_BROWSER);
    // With every stage unlocked, three rightward keys take the cursor from 0 to 2 and two leftward
    // keys bring it back to 1. Index 1 then plays stage 2 and marks the start as a browser pick.
    game->map_cursor = 0;
    keys({SDLK_RIGHT, SDLK_d, SDLK_e});
    EXPECT_EQ(game->map_cursor, 2);
    keys({SDLK_a, SDLK_q});
    EXPECT_EQ(game->map_cursor, 1);
    handle_key_down(game, modes, SDLK_z);
    EXPECT_EQ(game->actual_stage, 2);
    EXPECT_EQ(game->status, STATUS_FLY_IN);
    EXPECT_TRUE(game->browser_pick);

    // During the fly-in, both Escape and the browser shortcut are ignored.
    handle_key_down(game, modes, SDLK_ESCAPE);  // fly-in: nothing
    EXPECT_EQ(game->actual_stage, 2);
    handle_key_down(game, modes, SDLK_4);
    EXPECT_EQ(game->actual_stage, 2);

    // Reopening the browser and pressing Escape returns to the menu without ending the program.
    game->execute_action(ACTION_BROWSER);
    handle_key_down(game, modes, SDLK_ESCAPE);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
    EXPECT_TRUE(modes.keeps_running());
}

TEST_F(shell_dispatch, SplitScreenKeysGoToTheSplitScreen)
{
    handle_key_down(game, modes, SDLK_5);
    ASSERT_EQ(game->status, STATUS_SPLIT_JOIN);
    // The join screen takes these keys for itself: no stage starts, the credits do not open, and
    // the F7 does not count toward the unlock sequence.
    keys({SDLK_1, SDLK_4, SDLK_c, SDLK_F7});
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
    EXPECT_EQ(game->status, STATUS_SPLIT_JOIN);
    EXPECT_EQ(modes.input.cheat_progress, 0);
    handle_key_down(game, modes, SDLK_ESCAPE);
    EXPECT_TRUE(modes.keeps_running()) << "Escape on the join screen leaves it, not the program";
}

// A left click at a point of the 480 x 272 screen, in a window of the starting size.
static void click_at(brelion* game, shell_modes& modes, float x, float y)
{
    // Resizing first fixes the shell's idea of the window size, whatever earlier tests left. The
    // screen's y grows upward while the window's y grows downward, so y 272 maps to pixel row 0
    // and y 0 maps to the bottom row.
    SDL_Event resize = {};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_RESIZED;
    resize.window.data1 = INITIAL_WINDOW_WIDTH;
    resize.window.data2 = INITIAL_WINDOW_HEIGHT;
    handle_event(game, modes, resize);
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = (Sint32)(x * INITIAL_WINDOW_WIDTH / 480.0f);
    event.button.y = (Sint32)((272.0f - y) * INITIAL_WINDOW_HEIGHT / 272.0f);
    handle_event(game, modes, event);
}

// A click both moves the cursor to the row under the pointer and confirms that row. Clicks below
// the rows or beside them leave everything as it was.
TEST_F(shell_dispatch, ClicksOnOptionPagesChooseTheRowUnderThePointer)
{
    // rows of both pages sit at y 170, 146, 122, 98 and, on the setup page, 74
    struct {
        const char* what;
        int option;
        float x, y;
        int cursor;
        int color;
        bool sound;
        int volume_step;
    } cases[] = {
        {"setup: player colour", 10, 240, 146, 11, 1, false, 0},
        {"setup: to graphics and sound", 12, 240, 170, 30, 0, false, 0},
        {"setup: to the controls", 11, 240, 98, 40, 0, false, 0},
        {"setup: back to the main page", 11, 240, 74, 0, 0, false, 0},
        {"setup: below the rows", 10, 240, 40, 10, 0, false, 0},
        {"setup: beside the rows", 13, 20, 146, 13, 0, false, 0},
        {"graphics: sound", 33, 240, 170, 30, 0, true, 0},
        {"graphics: volume down on the left half", 30, 100, 146, 31, 0, false, -1},
        {"graphics: volume up on the right half", 32, 400, 146, 31, 0, false, 1},
        {"graphics: back", 30, 240, 98, 10, 0, false, 0},
        {"graphics: where the setup page has a fifth row", 30, 240, 74, 30, 0, false, 0},
        {"graphics: title", 31, 240, 230, 31, 0, false, 0},
    };
    for (const auto& c : cases) {
        fresh();
        game->mixer->set_volume(50);
        cursor() = c.option;
        click_at(game, modes, c.x, c.y);
        EXPECT_EQ(game->actual_stage, STAGE_MENU) << c.what << ": a click here never starts a game";
        EXPECT_EQ(game->status, STATUS_MENU) << c.what;
        EXPECT_EQ(cursor(), c.cursor) << c.what;
        EXPECT_EQ(game->user_color, c.color) << c.what;
        EXPECT_EQ(game->user_sound, c.sound) << c.what;
        // Each volume step is 10, so the expected volume for the "down" row is 50 − 10 = 40.
        EXPECT_EQ(game->mixer->volume, 50 + 10 * c.volume_step) << c.what;
    }
    // On the main page a click starts a new game wherever it lands, even with the cursor on row 3.
    fresh();
    cursor() = 3;
    click_at(game, modes, 240, 98);
    EXPECT_EQ(game->actual_stage, 1) << "the main page still starts a new game wherever it is clicked";
    EXPECT_EQ(game->status, STATUS_FLY_IN);
}

// A map.txt beside a fresh save: the player's own stage is reachable at once.
class shell_custom_stage : public shell_dispatch {
protected:
    void SetUp() override
    {
        // The old save is removed and the stage file written before the base SetUp builds the
        // game. Because fresh() calls this SetUp, every fresh() also wipes the save again.
        unlink("brelion_save.txt");
        FILE* f = std::fopen(CUSTOM_STAGE_FILE_NAME, "w");
        ASSERT_NE(f, nullptr);
        std::fputs("name=my tower\ncube=0,0,0\ncube=0,2,0\n", f);
        std::fclose(f);
        custom_stage_slot stage;
        // Loading the file here and checking that the stage is present catches a bad stage file
        // before any test depends on it.
        load_custom_stage_file(CUSTOM_STAGE_FILE_NAME, stage);
        ASSERT_TRUE(stage.present);
        shell_dispatch::SetUp();
        game->set_custom_stage(stage);
    }
    void TearDown() override
    {
        // The game is deleted first, then the stage file is removed.
        shell_dispatch::TearDown();
        unlink(CUSTOM_STAGE_FILE_NAME);
    }
    // Goes through handle_event, so the key also goes through the event handling that decides
    // which input was latest.
    void event_key(int key)
    {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        handle_event(game, modes, event);
    }
    // A finger at a point of the 480 x 272 screen.
    void tap(float x, float y)
    {
        // Finger positions are fractions of the screen with y measured from the top, so y 136
        // becomes 0.5 and x 40 becomes about 0.083.
        SDL_Event event = {};
        event.type = SDL_FINGERDOWN;
        event.tfinger.x = x / 480.0f;
        event.tfinger.y = 1.0f - y / 272.0f;
        handle_event(game, modes, event);
    }
};

TEST_F(shell_custom_stage, BrowserKeysAndTapsReachTheCustomStage)
{
    // Only the first stage is unlocked. The browser list wraps, so one step either way reaches the
    // custom slot, the next step returns to 0, and a third step comes back to the custom slot,
    // where Return plays it.
    ASSERT_EQ(game->user_stage, 1);
    for (int step : {SDLK_RIGHT, SDLK_LEFT}) {
        fresh();
        event_key(SDLK_4);
        ASSERT_EQ(game->status, STATUS_BROWSER);
        event_key(step);
        EXPECT_EQ(game->map_cursor, kCustomStageIndex) << "one step either way from the first stage";
        event_key(step);
        EXPECT_EQ(game->map_cursor, 0) << "and one more comes back";
        event_key(step);
        event_key(SDLK_RETURN);
        EXPECT_EQ(game->actual_stage, STAGE_CUSTOM);
        EXPECT_EQ(game->status, STATUS_FLY_IN);
        EXPECT_EQ(game->user_stage, 1) << "playing your own stage unlocks nothing";
    }

    // A tap near either edge steps the selection and marks touch as the latest input; a tap in the
    // middle plays the selection.
    for (float side : {40.0f, 440.0f}) {
        fresh();
        event_key(SDLK_4);
        tap(side, 136);
        EXPECT_EQ(game->map_cursor, kCustomStageIndex) << side;
        EXPECT_TRUE(game->touch_last);
        tap(200, 136);  // the middle plays the selection
        EXPECT_EQ(game->actual_stage, STAGE_CUSTOM) << side;
        event_key(SDLK_ESCAPE);
        EXPECT_FALSE(game->touch_last) << "a key makes the keyboard the latest input again";
    }

    // its best score is kept and saved like any other stage's
    fresh();
    event_key(SDLK_4);
    event_key(SDLK_RIGHT);
    event_key(SDLK_RETURN);
    ASSERT_EQ(game->actual_stage, STAGE_CUSTOM);
    game->score = 2000;
    game->status = STATUS_PLAYING;
    game->level_complete(nullptr);
    EXPECT_FALSE(game->new_high_score) << "the first clear sets the record";
    EXPECT_EQ(load_save_data().scores["custom:my%20tower"], 2000);
    game->score = 2100;
    game->status = STATUS_PLAYING;
    game->level_complete(nullptr);
    EXPECT_TRUE(game->new_high_score);
    EXPECT_EQ(load_save_data().scores["custom:my%20tower"], 2100);
}

// Left clicks from a real mouse act on the menu and credits; right and middle clicks do not. A
// click SDL synthesises from a touch, marked by SDL_TOUCH_MOUSEID as its source, is also ignored.
TEST_F(shell_dispatch, PointerRules)
{
    struct {
        const char* what;
        game_status status;
        int button;
        Uint32 which;
        int stage;
        int new_status;
    } on_menu[] = {
        {"right click", STATUS_MENU, SDL_BUTTON_RIGHT, 0, STAGE_MENU, STATUS_MENU},
        {"middle click", STATUS_MENU, SDL_BUTTON_MIDDLE, 0, STAGE_MENU, STATUS_MENU},
        {"touch-made click", STATUS_MENU, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID, STAGE_MENU, STATUS_MENU},
        {"left click starts a new game", STATUS_MENU, SDL_BUTTON_LEFT, 0, 1, STATUS_FLY_IN},
        {"also on the credits", STATUS_CREDITS, SDL_BUTTON_LEFT, 0, 1, STATUS_FLY_IN},
        {"intro is skipped", STATUS_INTRO, SDL_BUTTON_LEFT, 0, STAGE_MENU, STATUS_MENU},
        {"countdown on the menu field too", STATUS_COUNTDOWN, SDL_BUTTON_LEFT, 0, STAGE_MENU, STATUS_MENU},
        {"join screen ignores it", STATUS_SPLIT_JOIN, SDL_BUTTON_LEFT, 0, STAGE_MENU, STATUS_SPLIT_JOIN},
    };
    for (const auto& c : on_menu) {
        fresh();
        game->status = c.status;
        click(c.button, c.which);
        EXPECT_EQ(game->actual_stage, c.stage) << c.what;
        EXPECT_EQ(game->status, c.new_status) << c.what;
    }

    // During play, a click only resumes a paused round. On the stage-over screen it acts like a
    // confirm key: it retries after a loss and advances after a win.
    start_round();
    game->paused = true;
    click(SDL_BUTTON_LEFT);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->status, STATUS_PLAYING);
    click(SDL_BUTTON_LEFT);
    EXPECT_EQ(game->status, STATUS_PLAYING) << "a click during play does nothing";

    game->status = STATUS_STAGE_OVER;
    game->round_result = ROUND_LOST;
    click(SDL_BUTTON_LEFT);
    EXPECT_EQ(game->status, STATUS_COUNTDOWN);
    EXPECT_EQ(game->actual_stage, 1);
    game->status = STATUS_STAGE_OVER;
    game->round_result = ROUND_RUNNING;
    click(SDL_BUTTON_LEFT);
    EXPECT_EQ(game->actual_stage, 2);
}

// Only the type and the window sub-event are set, which is all the shell reads here.
SDL_Event window_event(Uint8 what)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// A round nobody watches pauses as Escape would; a window nobody can see is
// not drawn until it comes back. Menus and the other states carry on.
TEST_F(shell_dispatch, UnwatchedWindow)
{
    // Only a running round and training pause when the window stops being watched. Drawing stops
    // for minimising and hiding but not for focus loss, and either restored or exposed brings it
    // back.
    struct {
        const char* state;
        std::function<void()> enter;
        bool pauses;
    } cases[] = {
        {"main menu", [] {}, false},
        {"round", [this] { start_round(); }, true},
        {"training", [this] { start_training(); }, true},
        {"tutorial", [this] { start_tutorial(); }, false},
        {"crashed", [this] { crash_round(); }, false},
    };
    struct {
        Uint8 away, back;
        bool drawn_while_away;
    } ways[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, true},
        {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, false},
        {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, false},
        {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_EXPOSED, false},
    };
    for (const auto& c : cases)
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(c.state) + ", window event " + std::to_string(w.away));
            fresh();
            c.enter();
            // The status and stage are recorded so the check can confirm that window notices
            // change neither.
            const int status = game->status, stage = game->actual_stage;
            handle_event(game, modes, window_event(w.away));
            EXPECT_EQ(game->paused, c.pauses);
            EXPECT_EQ(game->status, status);
            EXPECT_EQ(game->actual_stage, stage);
            EXPECT_EQ(modes.window_visible, w.drawn_while_away);
            // a second notice changes nothing more: the pause is not toggled back
            handle_event(game, modes, window_event(w.away));
            EXPECT_EQ(game->paused, c.pauses);
            handle_event(game, modes, window_event(w.back));
            EXPECT_TRUE(modes.window_visible);
            EXPECT_EQ(game->paused, c.pauses); // the player resumes, not the window
            EXPECT_TRUE(modes.keeps_running());
        }
}

TEST_F(shell_dispatch, PausedByFocusLossResumesAndLeavesLikeEscape)
{
    start_round();
    handle_event(game, modes, window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_TRUE(game->paused);
    handle_key_down(game, modes, SDLK_RETURN);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->actual_stage, 1);
    handle_event(game, modes, window_event(SDL_WINDOWEVENT_MINIMIZED));
    handle_event(game, modes, window_event(SDL_WINDOWEVENT_RESTORED));
    handle_key_down(game, modes, SDLK_ESCAPE);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->actual_stage, STAGE_MENU);
}

// A move leaves the stored size alone, and a resize replaces it. app_get_window_size accepts a
// null pointer for either output. The starting size is put back afterwards.
TEST_F(shell_dispatch, WindowAndQuitEvents)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_MOVED;
    event.window.data1 = 10;
    event.window.data2 = 20;
    handle_event(game, modes, event);
    int w = 0, h = 0;
    app_get_window_size(&w, &h);
    EXPECT_EQ(w, INITIAL_WINDOW_WIDTH);
    EXPECT_EQ(h, INITIAL_WINDOW_HEIGHT);

    event.window.event = SDL_WINDOWEVENT_RESIZED;
    event.window.data1 = 640;
    event.window.data2 = 400;
    handle_event(game, modes, event);
    app_get_window_size(&w, nullptr);
    app_get_window_size(nullptr, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    event.window.data1 = INITIAL_WINDOW_WIDTH;
    event.window.data2 = INITIAL_WINDOW_HEIGHT;
    handle_event(game, modes, event);

    event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_7;
    handle_event(game, modes, event);
    EXPECT_EQ(game->status, STATUS_CREDITS);

    // events that need a game are skipped without one
    event.key.keysym.sym = SDLK_ESCAPE;
    handle_event(nullptr, modes, event);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    handle_event(nullptr, modes, event);
    event.type = SDL_FINGERDOWN;
    handle_event(nullptr, modes, event);
    event.type = SDL_CONTROLLERBUTTONDOWN;
    handle_event(nullptr, modes, event);
    EXPECT_TRUE(modes.keeps_running());

    event = {};
    event.type = SDL_QUIT;
    handle_event(nullptr, modes, event);
    EXPECT_FALSE(modes.keeps_running());
}

} // namespace
