// stage_interface.h - every 2D screen laid over the scene, the 40 buttons and the menu cursor.
#pragma once

#include <string>

#include "game_codes.h"
#include "hud_layout.h"
#include "key_bindings.h"

class glinterface;
class button;
struct custom_stage_slot;

constexpr int INTERFACE_BUTTONS = 40;
constexpr int INTRO_POINTS = 94;
constexpr int OPTION_PLANES = 12;
constexpr int CREDIT_LINES = 14;
constexpr int CREDIT_PAGES = 7;

// Buttons the screens print; the game object rewrites their texts.
constexpr int BUTTON_SCORE = 1;
constexpr int BUTTON_ENEMIES = 3;
constexpr int BUTTON_MESSAGE = 6;
constexpr int BUTTON_DIFFICULTY = 23;
constexpr int BUTTON_SOUND = 25;
constexpr int BUTTON_RETRY = 26;
constexpr int BUTTON_BROWSER_PLAY = 29;
constexpr int BUTTON_BROWSER_HINT = 30;
constexpr int BUTTON_CREDIT_ROLE = 38;
constexpr int BUTTON_CREDIT_NAME = 39;

// Ranges of actual_option: which page the menu shows.
constexpr int OPTION_MAIN_FIRST = 0;
constexpr int OPTION_MAIN_LAST = 6;
constexpr int OPTION_SETUP_FIRST = 10;
constexpr int OPTION_SETUP_CONTROLS = 13;  // the setup page's row that opens the controls page
constexpr int OPTION_SETUP_LAST = 14;
constexpr int OPTION_GRAPHICS_FIRST = 30;
constexpr int OPTION_GRAPHICS_LAST = 33;
// The controls page: its fifteen key cells in binding-id order, then reset and back.
constexpr int OPTION_CONTROLS_FIRST = 40;
constexpr int OPTION_CONTROLS_RESET = OPTION_CONTROLS_FIRST + BIND_COUNT;
constexpr int OPTION_CONTROLS_BACK = OPTION_CONTROLS_RESET + 1;
constexpr int OPTION_CONTROLS_LAST = OPTION_CONTROLS_BACK;

// The intro title: x 0..22, y 0..10, then two unused values; in writing order.
extern const int INTRO_DATA[INTRO_POINTS][4];
// The intro camera stands 10 units in front of z = 0, where a 45 degree view
// shows only the middle of the 23 x 11 grid; the title is written this much
// farther back (z = -8) so that all of it is on screen.
constexpr float INTRO_TITLE_DEPTH = 8.0f;

// Name of player colour 0, 1, 2 on the setup page, "?" for any other index.
const char* color_name(int index);
// Name on the HUD's stage line: catalogue, custom stage, or "GRID".
const char* stage_display_name(const custom_stage_slot& custom, int stage);

// Where a round's message line and the count before a round are drawn: the
// line centred under the HUD's top row, the count in the middle of the screen.
constexpr float MESSAGE_LINE_Y = 238.0f;
constexpr float MESSAGE_LINE_SIZE = 1.4f;
constexpr float COUNT_X = 232.0f;
constexpr float COUNT_Y = 175.0f;
constexpr float COUNT_SCALE = 4.0f;
constexpr float COUNT_HALF = 2.5f * COUNT_SCALE; // from the digit's top-left cell to its middle
constexpr int COUNTDOWN_STEPS = 3;   // the count shows 3, 2, 1
constexpr int COUNTDOWN_TICKS = 25;  // ticks of the countdown the count spreads over

// Where a caption drawn at this scale starts so that it is centred on the screen.
constexpr float hud_centred_x(const char* text, float scale) {
    return 240.0f - 0.5f * 5.5f * scale * (float)std::char_traits<char>::length(text);
}

// The tutorial's lines, centred: what the step says under the title, the "next"
// key (a tap there is "next" too) and the keys at the bottom.
constexpr float TUTORIAL_LINE_Y = 232.0f;
constexpr float TUTORIAL_LINE_SCALE = 1.4f;
constexpr const char* TUTORIAL_NEXT_TEXT = "[ENTER] NEXT";
constexpr float TUTORIAL_NEXT_SCALE = 1.4f;
constexpr float TUTORIAL_NEXT_Y = 60.0f;
constexpr float TUTORIAL_NEXT_X = hud_centred_x(TUTORIAL_NEXT_TEXT, TUTORIAL_NEXT_SCALE);
// A tap on the "next" line, with a margin round it for a finger.
constexpr hud_rect TUTORIAL_NEXT_AREA = {TUTORIAL_NEXT_X - 10.0f, 480.0f - TUTORIAL_NEXT_X + 10.0f,
                                         TUTORIAL_NEXT_Y - 12.0f, TUTORIAL_NEXT_Y + 16.0f};
// The keys line with the default keys; the screen names the player's own, centred alike.
constexpr const char* TUTORIAL_KEYS_TEXT = "[A:D] STEER   [V] VIEW   [ESC] MENU";
constexpr float TUTORIAL_KEYS_SCALE = 1.3f;
constexpr float TUTORIAL_KEYS_X = hud_centred_x(TUTORIAL_KEYS_TEXT, TUTORIAL_KEYS_SCALE);

// The lost round's keys, centred under its "try again" button.
constexpr const char* LOSS_KEYS_TEXT = "[ENTER] TRY AGAIN   [ESC] MENU";
constexpr float LOSS_KEYS_X = hud_centred_x(LOSS_KEYS_TEXT, 1.5f);

// The main menu's question after a first Escape, centred where the key hints stand.
constexpr const char* QUIT_PROMPT_TEXT = "PRESS ESC AGAIN TO QUIT";
constexpr float QUIT_PROMPT_SCALE = 1.6f;
constexpr float QUIT_PROMPT_X = hud_centred_x(QUIT_PROMPT_TEXT, QUIT_PROMPT_SCALE);
constexpr int QUIT_PROMPT_MS = 3000;  // how long a second Escape still quits

// The browser's line for the selected stage's record, under its name; text hangs down from it.
constexpr float BROWSER_RECORD_Y = 207.0f;

// The number the count shows with this many ticks left of a count `total_ticks` long:
// 3, 2, 1 in equal thirds.
int countdown_number(int ticks_left, int total_ticks = COUNTDOWN_TICKS);
// The count's number for ticks_left of total_ticks, big and white, centred on (x, y) of
// the 2D overlay; the round's count and the split-screen match's share it.
void draw_count(int ticks_left, int total_ticks, float x, float y);

class stage_interface {
public:
    glinterface* gl = nullptr;                  // owned, made by the constructor; draws the intro title
    button* buttons[INTERFACE_BUTTONS] = {};    // owned, all made by the constructor; texts, colours and bindings
    int intro_data[INTRO_POINTS][4];            // copy of INTRO_DATA
    int option_planes[OPTION_PLANES] = {0, 2, 3, 5, 10, 11, 12, 13, 6, 7, 8, 9}; // menu-field face per cursor position
    int actual_option = 0;                      // menu cursor; written by the input and menu code
    int stage_total = 25;                       // shown by the browser; 26 with a custom stage
    const char* credit_lines[CREDIT_LINES];     // role captions 0..6, name lines 7..13
    int credits_page = 0;                       // advanced by the credits screen's tick
    const key_bindings* keys = nullptr;         // the game's, which the screens name; null: the default keys
    controls_page_state controls;               // the controls page's wait and word; written by the input code

    // Only the difficulty and sound flags are used: they pick two button texts.
    stage_interface(int color, int difficulty, int highest_stage, bool sound);
    ~stage_interface();
    stage_interface(const stage_interface&) = delete;
    stage_interface& operator=(const stage_interface&) = delete;

    // Dims and disables every action button, then shows and enables the listed ones.
    void activate_buttons(const int* list, int count);

    void print_menu_interface(int stage, int difficulty, bool sound, int color, int volume, bool fullscreen,
                              bool quit_prompt = false) const;
    // custom: the custom stage, whose name stage 26 shows; countdown: ticks left before the round
    // starts while the status is STATUS_COUNTDOWN; replay: confirming the result screen plays the
    // same stage again.
    void print_game_interface(int stage, const custom_stage_slot& custom, game_status status, int round_result,
                              bool new_high_score, bool paused, int countdown = 0, bool replay = false) const;
    void print_train_interface(int stage, bool paused, game_status status = STATUS_PLAYING, int countdown = 0) const;
    // takes_next: the step goes on with "next", and the screen says so.
    void print_tutorial_interface(int stage, bool tutorial_active, int tutorial_step, bool takes_next) const;
    // best_score: the selected stage's record, kNoBestScore when it has none.
    void print_solo_interface(int stage, int best_score) const;
    void print_staff(int stage) const;
    void print_intro(int counter) const;

    // The keys the screens name: the game's, or the defaults without a game.
    const key_bindings& bindings() const;
};
