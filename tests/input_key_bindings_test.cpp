// Chosen keys: the rules that refuse a key, the names, what each screen makes of a key, and the
// controls page played through the shell with every device, saved as it changes.
#include <gtest/gtest.h>

#include "input_workdir.h"

#include <string>
#include <vector>

#include "brelion.h"
#include "button.h"
#include "input_virtual_pad.h"
#include "key_bindings.h"
#include "main.h"
#include "player.h"
#include "save_data.h"
#include "ship.h"
#include "shell_modes.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"
#include "stage_interface.h"

namespace {

// A fresh key_bindings must pass valid(). Each of the BIND_COUNT ids must hold a key that key_name
// can name and that equals default_key(id). The binding's label goes into any failure message.
TEST(key_bindings_rules, defaults_are_named_and_clash_nowhere) {
    key_bindings keys;
    EXPECT_TRUE(keys.valid());
    for (int id = 0; id < BIND_COUNT; ++id) {
        EXPECT_NE(key_name(keys.key(id)), nullptr) << binding_label(id);
        EXPECT_EQ(keys.key(id), key_bindings::default_key(id));
    }
}

// Each row gives a binding, the key tried, the result expected and the exact text bind_message
// must produce. Refusals either name the binding that already holds the key (IN_USE), name the key
// itself (RESERVED), or give one fixed text for keys that have no name.
TEST(key_bindings_rules, a_key_is_refused_with_the_reason) {
    struct row {
        int id;
        SDL_Keycode key;
        bind_result result;
        const char* message;
    };
    // The DONE rows show when a kept key is still accepted. For example, LEFT binds to
    // BIND_SEAT1_LEFT because it is that binding's default, but the same key is RESERVED for
    // BIND_SEAT2_LEFT. Likewise RETURN binds to SEAT1_JOIN but is RESERVED for SEAT2_JOIN.
    const row rows[] = {
        {BIND_SEAT2_LEFT, SDLK_k, BIND_DONE, "SEAT 2 LEFT: K"},
        {BIND_SEAT2_LEFT, SDLK_a, BIND_DONE, "SEAT 2 LEFT: A"},              // its own key again
        {BIND_SEAT1_LEFT, SDLK_LEFT, BIND_DONE, "SEAT 1 LEFT: LEFT"},        // a kept key that is its default
        {BIND_SEAT1_JOIN, SDLK_RETURN, BIND_DONE, "SEAT 1 JOIN: ENTER"},
        {BIND_SOLO_LEFT, SDLK_j, BIND_DONE, "1 PLAYER LEFT: J"},             // seats and one player never meet
        {BIND_SEAT2_JOIN, SDLK_b, BIND_DONE, "SEAT 2 JOIN: B"},
        {BIND_SEAT4_JOIN, SDLK_RSHIFT, BIND_DONE, "SEAT 4 JOIN: RIGHT SHIFT"},
        // every seat's key is read beside every other seat's
        {BIND_SEAT2_RIGHT, SDLK_j, BIND_IN_USE, "KEY IN USE: SEAT 3 LEFT"},
        {BIND_SEAT3_JOIN, SDLK_KP_8, BIND_IN_USE, "KEY IN USE: SEAT 4 JOIN"},
        {BIND_SEAT4_LEFT, SDLK_w, BIND_IN_USE, "KEY IN USE: SEAT 2 JOIN"},
        {BIND_SOLO_LEFT, SDLK_d, BIND_IN_USE, "KEY IN USE: 1 PLAYER RIGHT"},
        // what the split-screen screens keep
        {BIND_SEAT2_JOIN, SDLK_s, BIND_RESERVED, "KEY RESERVED: S"},
        {BIND_SEAT2_LEFT, SDLK_c, BIND_RESERVED, "KEY RESERVED: C"},
        {BIND_SEAT3_RIGHT, SDLK_h, BIND_RESERVED, "KEY RESERVED: H"},
        {BIND_SEAT3_LEFT, SDLK_x, BIND_RESERVED, "KEY RESERVED: X"},
        {BIND_SEAT2_JOIN, SDLK_v, BIND_RESERVED, "KEY RESERVED: V"},
        {BIND_SEAT4_JOIN, SDLK_n, BIND_RESERVED, "KEY RESERVED: N"},
        {BIND_SEAT2_JOIN, SDLK_ESCAPE, BIND_RESERVED, "KEY RESERVED: ESC"},
        {BIND_SEAT2_JOIN, SDLK_RETURN, BIND_RESERVED, "KEY RESERVED: ENTER"},
        {BIND_SEAT3_JOIN, SDLK_SPACE, BIND_RESERVED, "KEY RESERVED: SPACE"},
        {BIND_SEAT3_JOIN, SDLK_z, BIND_RESERVED, "KEY RESERVED: Z"},
        {BIND_SEAT2_LEFT, SDLK_LEFT, BIND_RESERVED, "KEY RESERVED: LEFT"},
        {BIND_SEAT1_LEFT, SDLK_RIGHT, BIND_RESERVED, "KEY RESERVED: RIGHT"},
        {BIND_SEAT2_RIGHT, SDLK_e, BIND_RESERVED, "KEY RESERVED: E"},
        // what the single-player screens keep
        {BIND_SOLO_VIEW, SDLK_w, BIND_RESERVED, "KEY RESERVED: W"},
        {BIND_SOLO_LEFT, SDLK_q, BIND_RESERVED, "KEY RESERVED: Q"},
        {BIND_SOLO_LEFT, SDLK_1, BIND_RESERVED, "KEY RESERVED: 1"},
        {BIND_SOLO_RIGHT, SDLK_KP_3, BIND_RESERVED, "KEY RESERVED: KEYPAD 3"},
        {BIND_SOLO_VIEW, SDLK_t, BIND_RESERVED, "KEY RESERVED: T"},
        {BIND_SOLO_VIEW, SDLK_F7, BIND_RESERVED, "KEY RESERVED: F7"},
        {BIND_SOLO_VIEW, SDLK_BACKSPACE, BIND_RESERVED, "KEY RESERVED: BACKSPACE"},
        {BIND_SOLO_VIEW, SDLK_UP, BIND_RESERVED, "KEY RESERVED: UP"},
        {BIND_SOLO_VIEW, SDLK_f, BIND_RESERVED, "KEY RESERVED: F"},   // a replay's watcher
        {BIND_SOLO_LEFT, SDLK_p, BIND_RESERVED, "KEY RESERVED: P"},
        {BIND_SOLO_RIGHT, SDLK_r, BIND_RESERVED, "KEY RESERVED: R"},  // watching a result again
        // keys without a name
        {BIND_SEAT2_LEFT, SDLK_CAPSLOCK, BIND_UNNAMED, "THAT KEY CANNOT BE USED"},
        {BIND_SOLO_VIEW, SDLK_PRINTSCREEN, BIND_UNNAMED, "THAT KEY CANNOT BE USED"},
        {BIND_SOLO_VIEW, 0, BIND_UNNAMED, "THAT KEY CANNOT BE USED"},
    };
    // Each row starts from a fresh default key_bindings, so no row can see a key bound by an
    // earlier one.
    for (const row& r : rows) {
        key_bindings keys;
        // clash starts at -1 so the last check can tell whether bind wrote it.
        int clash = -1;
        const bind_result result = keys.bind(r.id, r.key, &clash);
        EXPECT_EQ(result, r.result) << r.message;
        // bind_message builds the text from the id, the key, bind's result and the clashing id, so
        // it needs all four that bind produced.
        EXPECT_EQ(keys.bind_message(r.id, r.key, result, clash), r.message);
        EXPECT_TRUE(keys.valid()) << r.message;
        // On success only the chosen binding moves. On any refusal the whole object must still
        // compare equal to the defaults.
        if (result == BIND_DONE) EXPECT_EQ(keys.key(r.id), (int)r.key) << r.message;
        else EXPECT_TRUE(keys == key_bindings()) << r.message << ": a refused key changes nothing";
        // bind writes a clash id (0 or more) for IN_USE and for no other result.
        EXPECT_EQ(clash >= 0, result == BIND_IN_USE) << r.message;
    }
}

// The first seat, alone in a match, steers with the one player's turn keys as well.
TEST(key_bindings_rules, the_first_seats_turns_and_the_one_players_never_meet) {
    // The first seat's turn keys and the one player's turn keys conflict in both directions. The
    // view key and the first seat's join key stand outside that rule, as the next binds show.
    key_bindings keys;
    ASSERT_EQ(keys.bind(BIND_SEAT1_LEFT, SDLK_k), BIND_DONE);
    int clash = -1;
    // K now turns seat 1 left, so the one player's right cannot take it. The clash reports
    // BIND_SEAT1_LEFT.
    EXPECT_EQ(keys.bind(BIND_SOLO_RIGHT, SDLK_k, &clash), BIND_IN_USE);
    EXPECT_EQ(clash, BIND_SEAT1_LEFT);
    ASSERT_EQ(keys.bind(BIND_SOLO_VIEW, SDLK_m), BIND_DONE);
    EXPECT_EQ(keys.bind(BIND_SEAT1_RIGHT, SDLK_m), BIND_DONE) << "the view key is no turn";
    // the first seat's join key is read on the join screen only
    EXPECT_EQ(keys.bind(BIND_SEAT1_JOIN, SDLK_a), BIND_IN_USE);
    EXPECT_EQ(keys.bind(BIND_SEAT1_JOIN, SDLK_g), BIND_DONE);
    // G already joins seat 1, yet the one player's left takes it without a clash.
    EXPECT_EQ(keys.bind(BIND_SOLO_LEFT, SDLK_g), BIND_DONE);
}

TEST(key_bindings_rules, reset_brings_every_default_back) {
    key_bindings keys;
    ASSERT_EQ(keys.bind(BIND_SEAT2_LEFT, SDLK_k), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SEAT4_JOIN, SDLK_F2), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SOLO_VIEW, SDLK_b), BIND_DONE);
    // The binds above must really change the object, or the equality after reset would prove
    // nothing.
    ASSERT_TRUE(keys != key_bindings());
    keys.reset();
    EXPECT_TRUE(keys == key_bindings());
}

// Every name prints with the font, reads back to its key, and names one key only.
TEST(key_bindings_names, every_name_prints_and_reads_back) {
    // The candidates are every ASCII code 0..127 plus the keycode SDL derives from each scancode.
    // Codes that key_name does not name are skipped.
    std::vector<int> candidates;
    for (int c = 0; c < 128; ++c) candidates.push_back(c);
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) candidates.push_back(SDL_SCANCODE_TO_KEYCODE(s));
    std::vector<std::string> seen;
    for (int key : candidates) {
        const char* name = key_name(key);
        if (!name) continue;
        const std::string n = name;
        ASSERT_FALSE(n.empty());
        EXPECT_NE(n.front(), ' ') << n;
        EXPECT_NE(n.back(), ' ') << n;
        // Names may hold only capitals, digits and inner spaces. Each of those characters needs a
        // glyph in both the HUD and button fonts, or it could not be drawn.
        for (char c : n) {
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') << n;
            EXPECT_GE(hud_glyph(c), 0) << n;
            EXPECT_GE(button_glyph(c), 0) << n;
        }
        EXPECT_EQ(key_from_name(n), key) << n;
        // No two keys may share a name, or key_from_name could not read a name back to one key.
        for (const std::string& other : seen) EXPECT_NE(other, n);
        seen.push_back(n);
    }
    // A floor on the count of named keys, so the loop cannot pass by naming almost nothing.
    EXPECT_GT(seen.size(), 90u);
    // key_from_name trims surrounding whitespace, including a carriage return, and matches without
    // regard to case.
    EXPECT_EQ(key_from_name("  keypad 8 \r"), SDLK_KP_8);
    EXPECT_EQ(key_from_name("Right Shift"), SDLK_RSHIFT);
    // Anything that is not exactly one name after trimming gives 0. That includes a name with a
    // doubled inner space, a bare prefix such as KEYPAD, and a name with trailing letters.
    for (const char* bad : {"", "   ", "KEYPAD", "KEYPAD  8", "SHIFT", "a b", "=", "LEFTX"})
        EXPECT_EQ(key_from_name(bad), 0) << "'" << bad << "'";
}

// With the default keys every text reads as it always did.
TEST(key_bindings_texts, default_keys_keep_the_old_texts) {
    key_bindings keys;
    EXPECT_EQ(keys.steer_hint(), "[A:D] STEER");
    EXPECT_EQ(keys.view_hint(), "[V] VIEW");
    const char* const seats[KEY_SEATS] = {"ARROWS", "A D", "J L", "KEYPAD 4 6"};
    for (int s = 0; s < KEY_SEATS; ++s) EXPECT_EQ(keys.seat_turn_keys(s), seats[s]);
    EXPECT_EQ(keys.lone_seat_keys(), "ARROWS A D Q E");
    // The overload that takes key_bindings must reproduce the older text for steps -1..20, both
    // touch modes and both round results. A null older text must come back as an empty string.
    for (int step = -1; step <= 20; ++step)
        for (bool touch : {false, true})
            for (int result : {ROUND_RUNNING, ROUND_LOST}) {
                const char* old = tutorial_text(step, result, touch);
                EXPECT_EQ(tutorial_text(step, result, touch, keys), old ? old : "") << step;
            }
}

// With chosen keys, every hint and caption reads the current names rather than fixed text.
TEST(key_bindings_texts, chosen_keys_are_named) {
    key_bindings keys;
    ASSERT_EQ(keys.bind(BIND_SOLO_LEFT, SDLK_k), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SOLO_RIGHT, SDLK_RSHIFT), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SOLO_VIEW, SDLK_b), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SEAT1_LEFT, SDLK_KP_1), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SEAT1_RIGHT, SDLK_KP_3), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SEAT2_RIGHT, SDLK_g), BIND_DONE);
    EXPECT_EQ(keys.steer_hint(), "[K:RIGHT SHIFT] STEER");
    EXPECT_EQ(keys.view_hint(), "[B] VIEW");
    // KP_1 and KP_3 share the KEYPAD prefix, so it is written once: "KEYPAD 1 3", not "KEYPAD 1
    // KEYPAD 3". The default "KEYPAD 4 6" follows the same rule.
    EXPECT_EQ(keys.seat_turn_keys(0), "KEYPAD 1 3");
    EXPECT_EQ(keys.seat_turn_keys(1), "A G");
    // The lone seat lists its own pair, then the one player's pair, then Q E.
    EXPECT_EQ(keys.lone_seat_keys(), "KEYPAD 1 3 K RIGHT SHIFT Q E");
    // The tutorial writes the chosen names in lower case inside angle brackets. The touch text
    // names no key and so stays as it was.
    EXPECT_EQ(tutorial_text(5, ROUND_RUNNING, false, keys), "press <k> or the left arrow to turn left");
    EXPECT_EQ(tutorial_text(6, ROUND_RUNNING, false, keys), "now press <right shift> or the right arrow to turn right");
    EXPECT_EQ(tutorial_text(6, ROUND_RUNNING, true, keys), "now tap the right part to turn right");
}

// What each screen makes of a key: the one player's table, the join screen, the match.
TEST(key_bindings_screens, each_screen_reads_the_chosen_keys) {
    // The binds here are shared by the three checks below: the one player's table, the join screen
    // and the match.
    key_bindings keys;
    ASSERT_EQ(keys.bind(BIND_SOLO_LEFT, SDLK_k), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SOLO_VIEW, SDLK_b), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SEAT2_LEFT, SDLK_m), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SEAT3_JOIN, SDLK_g), BIND_DONE);
    struct row { SDL_Keycode key; command_kind kind; };
    // K replaces A as the one player's left and B replaces V as the view key, while LEFT still
    // turns left. A and V now map to CMD_NONE.
    const row table[] = {
        {SDLK_k, CMD_LEFT},  {SDLK_a, CMD_NONE}, {SDLK_LEFT, CMD_LEFT}, {SDLK_q, CMD_STEER_LEFT},
        {SDLK_d, CMD_RIGHT}, {SDLK_b, CMD_VIEW}, {SDLK_v, CMD_NONE},    {SDLK_w, CMD_UP},
        {SDLK_RETURN, CMD_CONFIRM},
    };
    // Every command also carries the raw key and the keyboard device, whether or not the key means
    // anything.
    for (const row& r : table) {
        const game_command c = command_for_key(r.key, keys);
        EXPECT_EQ(c.kind, r.kind) << key_name(r.key);
        EXPECT_EQ(c.key, (int)r.key);
        EXPECT_EQ(c.device, DEVICE_KEYBOARD);
    }
    // the join screen: each seat's join key, the confirm keys for the first seat
    EXPECT_EQ(keys.seat_joined_by(SDLK_g), 2);
    EXPECT_EQ(keys.seat_joined_by(SDLK_i), -1);
    EXPECT_EQ(keys.seat_joined_by(SDLK_w), 1);
    // All three confirm keys join the first seat.
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_SPACE, SDLK_z}) EXPECT_EQ(keys.seat_joined_by(k), 0);
    // the match: each seat's pair; the first seat alone with the one player's pair and Q E too
    key_column column = KEY_RIGHT;
    EXPECT_EQ(keys.seat_steered_by(SDLK_m, false, &column), 1);
    EXPECT_EQ(column, KEY_LEFT);
    EXPECT_EQ(keys.seat_steered_by(SDLK_a, false, &column), -1);
    // With the first seat not alone, the one player's keys steer no seat.
    EXPECT_EQ(keys.seat_steered_by(SDLK_k, false, &column), -1);
    EXPECT_EQ(keys.seat_steered_by(SDLK_KP_6, false, &column), 3);
    EXPECT_EQ(column, KEY_RIGHT);
    // When the first seat is alone, its own pair, the one player's pair and Q/E all steer seat 0.
    for (SDL_Keycode k : {SDLK_LEFT, SDLK_k, SDLK_q}) {
        EXPECT_EQ(keys.seat_steered_by(k, true, &column), 0) << key_name(k);
        EXPECT_EQ(column, KEY_LEFT) << key_name(k);
    }
    for (SDL_Keycode k : {SDLK_RIGHT, SDLK_d, SDLK_e}) {
        EXPECT_EQ(keys.seat_steered_by(k, true, &column), 0) << key_name(k);
        EXPECT_EQ(column, KEY_RIGHT) << key_name(k);
    }
    // Even alone, the first seat takes no other seat's keys: A (rebound away) and M (seat 2's new
    // left) steer nothing.
    EXPECT_EQ(keys.seat_steered_by(SDLK_a, true, &column), -1);
    EXPECT_EQ(keys.seat_steered_by(SDLK_m, true, &column), -1);
}

// ---------------------------------------------------------------------------
// The controls page through the shell

class controls_page : public ::testing::Test {
protected:
    // The game is created in SetUp and deleted in TearDown, once per test.
    brelion* game = nullptr;
    shell_modes modes;

    // The save file is removed first, so saved() reflects only what this test wrote. Return on
    // OPTION_SETUP_CONTROLS then opens the controls page through the shell.
    void SetUp() override {
        std::remove(SAVE_FILE_NAME);
        game = new brelion(0, 0, 1, false, 50, false);
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_MENU;
        cursor() = OPTION_SETUP_CONTROLS;
        key(SDLK_RETURN);
    }
    void TearDown() override {
        delete game;
        std::remove(SAVE_FILE_NAME);
    }

    // Returns a reference, so a test can place the cursor directly instead of walking to it.
    int& cursor() { return game->interface->actual_option; }
    const controls_page_state& page() const { return game->interface->controls; }
    void key(SDL_Keycode k) { handle_key_down(game, modes, k); }
    void keys(std::initializer_list<SDL_Keycode> list) {
        for (SDL_Keycode k : list) key(k);
    }
    // The bindings the save file holds now.
    key_bindings saved() const { return load_save_data().keys; }
    // Converts a point on the 480x272 logical screen, whose y counts up from the bottom, to
    // normalized finger coordinates with y counting down. For example, tap(240, 200) sends x = 0.5
    // and y = 1 - 200/272 ≈ 0.26.
    void tap(float x, float y) {
        SDL_TouchFingerEvent e{};
        e.type = SDL_FINGERDOWN;
        e.x = x / 480.0f;
        e.y = 1.0f - y / 272.0f;
        handle_finger_down(game, modes, e);
    }
    // A left click at a point of the logical screen, in a window of the starting size.
    void click(float x, float y) {
        // The resize goes through handle_event first, so the mouse is scaled against a window of
        // the starting size. The point then gets the same y flip as tap.
        SDL_Event resize = {};
        resize.type = SDL_WINDOWEVENT;
        resize.window.event = SDL_WINDOWEVENT_RESIZED;
        resize.window.data1 = INITIAL_WINDOW_WIDTH;
        resize.window.data2 = INITIAL_WINDOW_HEIGHT;
        handle_event(game, modes, resize);
        SDL_MouseButtonEvent e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button = SDL_BUTTON_LEFT;
        e.x = (Sint32)(x * INITIAL_WINDOW_WIDTH / 480.0f);
        e.y = (Sint32)((272.0f - y) * INITIAL_WINDOW_HEIGHT / 272.0f);
        handle_mouse_button_down(game, modes, e);
    }
};

TEST_F(controls_page, a_chosen_key_is_bound_and_saved) {
    // SetUp leaves the cursor on the first cell.
    ASSERT_EQ(cursor(), OPTION_CONTROLS_FIRST);
    // DOWN moves one seat row, so from the first cell it reaches seat 2's left.
    keys({SDLK_DOWN, SDLK_RETURN});
    EXPECT_EQ(page().waiting, BIND_SEAT2_LEFT);
    key(SDLK_k);
    EXPECT_EQ(page().waiting, -1);
    EXPECT_EQ(page().message, "SEAT 2 LEFT: K");
    EXPECT_FALSE(page().refused);
    EXPECT_EQ(game->keys.key(BIND_SEAT2_LEFT), SDLK_k);
    // A successful bind is written to the save file at once.
    EXPECT_TRUE(saved() == game->keys);
    // The cursor value is OPTION_CONTROLS_FIRST plus the binding id.
    EXPECT_EQ(cursor(), OPTION_CONTROLS_FIRST + BIND_SEAT2_LEFT) << "the cursor stays on the cell";
}

TEST_F(controls_page, keys_in_use_or_kept_are_refused_and_nothing_changes) {
    struct row { std::initializer_list<SDL_Keycode> walk; SDL_Keycode key; const char* message; };
    // The walks start from the first cell. UP three times wraps past the two word rows to the one
    // player's row. LEFT from its first column wraps to the view cell.
    const row rows[] = {
        {{SDLK_DOWN, SDLK_RIGHT}, SDLK_j, "KEY IN USE: SEAT 3 LEFT"},     // seat 2 right
        {{SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT}, SDLK_s, "KEY RESERVED: S"}, // seat 2 join
        {{SDLK_UP, SDLK_UP, SDLK_UP}, SDLK_d, "KEY IN USE: 1 PLAYER RIGHT"}, // one player left
        {{SDLK_UP, SDLK_UP, SDLK_UP, SDLK_LEFT}, SDLK_1, "KEY RESERVED: 1"},   // one player view
    };
    for (const row& r : rows) {
        // Each row resets the cursor because a refusal leaves it on the refused cell.
        cursor() = OPTION_CONTROLS_FIRST;
        for (SDL_Keycode k : r.walk) key(k);
        keys({SDLK_RETURN, r.key});
        EXPECT_EQ(page().message, r.message);
        EXPECT_TRUE(page().refused) << r.message;
        EXPECT_EQ(page().waiting, -1) << r.message;
        // Since a refusal changes nothing, every row also starts from the defaults.
        EXPECT_TRUE(game->keys == key_bindings()) << r.message;
        EXPECT_EQ(cursor() >= OPTION_CONTROLS_FIRST && cursor() <= OPTION_CONTROLS_LAST, true) << r.message;
    }
    EXPECT_TRUE(saved() == key_bindings()) << "a refusal saves nothing";
}

TEST_F(controls_page, escape_takes_the_wait_back_then_leaves_the_page) {
    // Return begins the wait on the first cell, and Escape ends it without binding.
    keys({SDLK_RETURN, SDLK_ESCAPE});
    EXPECT_EQ(page().waiting, -1);
    EXPECT_EQ(cursor(), OPTION_CONTROLS_FIRST) << "the first Escape only ends the wait";
    EXPECT_TRUE(game->keys == key_bindings());
    // a key that means something elsewhere is the binding's while it waits
    keys({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN, SDLK_1});
    EXPECT_EQ(game->keys.key(BIND_SEAT3_LEFT), SDLK_1);
    EXPECT_EQ(game->status, STATUS_MENU);
    // Without a wait, Escape leaves the page for the setup row and clears the message. A second
    // Escape reaches the main menu while the program keeps running.
    key(SDLK_ESCAPE);
    EXPECT_EQ(cursor(), OPTION_SETUP_CONTROLS);
    EXPECT_TRUE(page().message.empty());
    key(SDLK_ESCAPE);
    EXPECT_EQ(cursor(), OPTION_MAIN_FIRST);
    EXPECT_TRUE(modes.keeps_running());
}

// The confirm key that chose the entry, held down, repeats: the repeats bind nothing.
TEST_F(controls_page, a_held_confirm_key_does_not_bind_itself) {
    // Events go through handle_event here, not handle_key_down, because only an SDL_KEYDOWN event
    // carries the repeat flag.
    auto event = [&](SDL_Keycode k, bool repeat) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.repeat = repeat ? 1 : 0;
        handle_event(game, modes, e);
    };
    keys({SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT}); // seat 2 join, whose W a held Space would become
    event(SDLK_SPACE, false);
    // These repeats arrive during the wait that the first Space opened. Taking them as keys would
    // bind Space to seat 2's join or refuse it with a message.
    event(SDLK_SPACE, true);
    event(SDLK_SPACE, true);
    EXPECT_EQ(page().waiting, BIND_SEAT2_JOIN);
    EXPECT_TRUE(page().message.empty());
    event(SDLK_b, false);
    EXPECT_EQ(game->keys.key(BIND_SEAT2_JOIN), SDLK_b);
}

TEST_F(controls_page, reset_and_back_rows) {
    // Return and K bind seat 1's left. Five DOWNs then pass seats 2, 3 and 4 and the one player's
    // row to land on the reset row.
    keys({SDLK_RETURN, SDLK_k, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN});
    ASSERT_EQ(cursor(), OPTION_CONTROLS_RESET);
    ASSERT_EQ(game->keys.key(BIND_SEAT1_LEFT), SDLK_k);
    // Space on the reset row restores every default, saves them and sets the message.
    key(SDLK_SPACE);
    EXPECT_TRUE(game->keys == key_bindings());
    EXPECT_TRUE(saved() == key_bindings());
    EXPECT_EQ(page().message, "EVERY KEY BACK TO ITS DEFAULT");
    keys({SDLK_DOWN, SDLK_RETURN});
    EXPECT_EQ(cursor(), OPTION_SETUP_CONTROLS);
    // the setup page opens the controls page afresh
    key(SDLK_RETURN);
    EXPECT_EQ(cursor(), OPTION_CONTROLS_FIRST);
    EXPECT_TRUE(page().message.empty());
}

TEST_F(controls_page, taps_and_clicks_choose_the_cell_under_them) {
    // a tap on seat 3's join cell waits for its key, a tap anywhere takes the wait back
    tap(CONTROLS_COLUMN_X[2] + 10, CONTROLS_ROW_Y[2] - 2);
    EXPECT_EQ(page().waiting, BIND_SEAT3_JOIN);
    EXPECT_EQ(cursor(), OPTION_CONTROLS_FIRST) << "a tap leaves the cursor";
    tap(240, 200);
    EXPECT_EQ(page().waiting, -1);
    // a click lands the cursor as well, and the key that follows is bound
    click(CONTROLS_COLUMN_X[1] + 5, CONTROLS_ROW_Y[4] - 3);
    EXPECT_EQ(page().waiting, BIND_SOLO_RIGHT);
    EXPECT_EQ(cursor(), OPTION_CONTROLS_FIRST + BIND_SOLO_RIGHT);
    key(SDLK_m);
    EXPECT_EQ(game->keys.key(BIND_SOLO_RIGHT), SDLK_m);
    // outside the cells nothing happens; the two rows of words work as confirm would
    tap(20, CONTROLS_ROW_Y[0]);
    tap(240, CONTROLS_SOLO_HEADER_Y);
    EXPECT_EQ(page().waiting, -1);
    // Row 5 is the reset row, and tapping it undoes the M bound above. Row 6 is the back row, and
    // tapping it returns to the setup page.
    tap(300, CONTROLS_ROW_Y[5] - 3);
    EXPECT_TRUE(game->keys == key_bindings());
    tap(300, CONTROLS_ROW_Y[6] - 3);
    EXPECT_EQ(cursor(), OPTION_SETUP_CONTROLS);
    // the setup page's fourth row opens the page
    tap(240, OPTION_PAGE_ROWS.line(3));
    EXPECT_EQ(cursor(), OPTION_CONTROLS_FIRST);
}

TEST(controls_page_layout, every_cell_is_found_where_it_is_drawn) {
    for (int r = 0; r < CONTROLS_PAGE_ROWS; ++r) {
        // Row y is where the text is drawn, and the cell test uses the middle of the text, 2.5
        // scaled units below that.
        const float y = CONTROLS_ROW_Y[r] - 2.5f * CONTROLS_SCALE; // the middle of the text
        if (r < CONTROLS_KEY_ROWS) {
            for (int c = 0; c < KEY_COLUMNS; ++c) {
                EXPECT_EQ(controls_entry_at(CONTROLS_COLUMN_X[c] + 1, y), binding_id(r, c));
                // A cell also covers the cursor gap to the left of its text, so a tap there finds
                // the same binding.
                EXPECT_EQ(controls_entry_at(CONTROLS_COLUMN_X[c] - CONTROLS_CURSOR_GAP, y), binding_id(r, c));
            }
            EXPECT_EQ(controls_entry_at(CONTROLS_LABEL_X, y), -1);
        } else {
            // The word rows after the key rows give ids from BIND_COUNT upward. The first word row
            // (reset) is BIND_COUNT and the next is BIND_COUNT + 1.
            EXPECT_EQ(controls_entry_at(240, y), BIND_COUNT + r - CONTROLS_KEY_ROWS);
        }
    }
    EXPECT_EQ(controls_entry_at(240, CONTROLS_SEAT_HEADER_Y), -1);
    EXPECT_EQ(controls_entry_at(240, CONTROLS_SOLO_HEADER_Y), -1);
    EXPECT_EQ(controls_entry_at(240, CONTROLS_MESSAGE_Y - 3), -1);
}

class controls_page_pad : public virtual_pad_test {
protected:
    brelion* game = nullptr;
    // When the base fixture skips, SetUp returns before creating the game, and the test body does
    // not run. The cursor is placed on the first cell directly rather than by opening the page.
    void SetUp() override {
        virtual_pad_test::SetUp();
        if (IsSkipped()) return;
        game = new brelion(0, 0, 1, false, 50, false);
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_MENU;
        game->interface->actual_option = OPTION_CONTROLS_FIRST;
    }
    void TearDown() override {
        delete game;
        virtual_pad_test::TearDown();
    }
};

// A controller walks the page and chooses a cell; only a key binds it, the pad takes the wait back.
TEST_F(controls_page_pad, a_controller_walks_the_page_and_cannot_bind) {
    SDL_JoystickID pad = attach();
    auto press = [&](int b) { handle_controller_button_down(game, modes, button(pad, b)); };
    // DPAD right moves from the first cell to seat 1's right, and A begins the wait there.
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game->interface->controls.waiting, BIND_SEAT1_RIGHT);
    // A second A takes the wait back without binding, so no controller button can become a key.
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game->interface->controls.waiting, -1);
    EXPECT_TRUE(game->keys == key_bindings());
    press(SDL_CONTROLLER_BUTTON_A);
    // After A begins the wait again, only a keyboard key completes the bind.
    handle_key_down(game, modes, SDLK_g);
    EXPECT_EQ(game->keys.key(BIND_SEAT1_RIGHT), SDLK_g);
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(game->interface->actual_option, OPTION_SETUP_CONTROLS);
}

// ---------------------------------------------------------------------------
// The chosen keys at play

class chosen_keys_at_play : public split_game_test {
protected:
    void key(SDL_Keycode k) { handle_key_down(game, modes, k); }
    // Reads the newest turn queued for the slot, at index waiting - 1. The tests read -1 as no
    // turn queued.
    int waiting_turn(int slot) const {
        const turn_queue& q = modes.match.waiting_turns();
        return q.turn_at(slot, q.waiting(slot) - 1);
    }
};

TEST_F(chosen_keys_at_play, seats_join_and_steer_with_their_chosen_keys) {
    ASSERT_EQ(game->keys.bind(BIND_SEAT2_LEFT, SDLK_k), BIND_DONE);
    ASSERT_EQ(game->keys.bind(BIND_SEAT2_JOIN, SDLK_g), BIND_DONE);
    // Return joins the first slot, as seat_joined_by's confirm keys show. W was seat 2's default
    // join but is no longer bound to it.
    key(SDLK_RETURN);
    key(SDLK_w);
    EXPECT_EQ(modes.menu.slot_input_source(1), split_screen_menu::SOURCE_EMPTY) << "W joins no seat now";
    key(SDLK_g);
    // The source still names A D even though the caption below shows the rebound keys, K D.
    ASSERT_EQ(modes.menu.slot_input_source(1), split_screen_menu::SOURCE_KEYS_AD);
    char line[48];
    modes.menu.slot_caption(1, line, sizeof line, game->keys);
    EXPECT_STREQ(line, "SLOT 2: KEYBOARD - K D");
    // Two keyboard slots mean the first seat is not alone, so each seat steers only with its own
    // pair.
    modes.match.start_match(game, modes.menu.sources(), 0);
    count_out();
    key(SDLK_a);
    EXPECT_EQ(waiting_turn(1), -1) << "A steers no seat now";
    key(SDLK_k);
    EXPECT_EQ(waiting_turn(1), TURN_LEFT);
    key(SDLK_LEFT);
    EXPECT_EQ(waiting_turn(0), TURN_LEFT);
}

TEST_F(chosen_keys_at_play, the_arrow_seat_alone_takes_the_one_players_keys) {
    ASSERT_EQ(game->keys.bind(BIND_SOLO_LEFT, SDLK_k), BIND_DONE);
    key(SDLK_RETURN);
    // The controller takes another slot. That leaves the first seat as the only keyboard seat, so
    // it takes the one player's pair and Q E as well.
    SDL_JoystickID pad = attach();
    handle_controller_button_down(game, modes, button(pad, SDL_CONTROLLER_BUTTON_A));
    char line[48];
    modes.menu.slot_caption(0, line, sizeof line, game->keys);
    EXPECT_STREQ(line, "SLOT 1: KEYBOARD - ARROWS K D Q E");
    modes.match.start_match(game, modes.menu.sources(), 0);
    count_out();
    // A was the one player's default left and now turns nothing. K replaces it, and E is one of
    // the fixed Q E pair.
    key(SDLK_a);
    EXPECT_EQ(waiting_turn(0), -1);
    key(SDLK_k);
    EXPECT_EQ(waiting_turn(0), TURN_LEFT);
    key(SDLK_e);
    EXPECT_EQ(waiting_turn(0), TURN_RIGHT);
}

// The one player's chosen keys turn the light-cycle and switch the view in a round.
TEST(chosen_keys_in_a_round, the_one_players_keys_turn_and_view) {
    brelion game(0, 0, 1, false, 50, false);
    shell_modes modes;
    ASSERT_EQ(game.keys.bind(BIND_SOLO_LEFT, SDLK_k), BIND_DONE);
    ASSERT_EQ(game.keys.bind(BIND_SOLO_VIEW, SDLK_b), BIND_DONE);
    // ACTION_CONTINUE must create the light-cycle, and the status is then forced to PLAYING so
    // that keys steer it.
    game.execute_action(ACTION_CONTINUE);
    ASSERT_NE(game.proton, nullptr);
    game.status = STATUS_PLAYING;
    struct row { SDL_Keycode key; int turn; };
    for (const row& r : {row{SDLK_k, TURN_LEFT}, row{SDLK_a, -1}, row{SDLK_d, TURN_RIGHT}}) {
        const int heading = game.proton->heading;
        // The expected heading is worked out from the heading before the press. A key that should
        // not turn (turn -1) must leave it unchanged.
        const int want = r.turn < 0 ? heading : turned_heading(game.proton->orientation, heading, r.turn);
        handle_key_down(&game, modes, r.key);
        EXPECT_EQ(game.proton->heading, want) << key_name(r.key);
    }
    // V, the old view key, leaves the view at VIEW_CHASE. B, the chosen view key, switches it to
    // VIEW_OVERVIEW.
    handle_key_down(&game, modes, SDLK_v);
    EXPECT_EQ(game.view_mode, VIEW_CHASE);
    handle_key_down(&game, modes, SDLK_b);
    EXPECT_EQ(game.view_mode, VIEW_OVERVIEW);
}

} // namespace
