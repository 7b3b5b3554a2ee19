// stage_interface.cpp - the menus, HUD, overlays, credits and intro title, and the button table.
#include "stage_interface.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

#include <GL/gl.h>

#include "button.h"
#include "game_data.h"
#include "glinterface.h"
#include "hud_layout.h"
#include "miniature.h"
#include "text_backdrop.h"

// The title written point by point: "BRE" centred on the top line, "LION"
// filling the bottom one, each letter stroke by stroke as a pen would.
const int INTRO_DATA[INTRO_POINTS][4] = {
    // B: stem down, upper bowl into the bar, lower bowl
    {3, 10, 0, 255}, {3, 9, 0, 255}, {3, 8, 0, 255}, {3, 7, 0, 255}, {3, 6, 0, 255},
    {4, 10, 0, 255}, {5, 10, 0, 255}, {6, 10, 0, 255}, {7, 9, 0, 255},
    {7, 8, 0, 255}, {6, 8, 0, 255}, {5, 8, 0, 255}, {4, 8, 0, 255},
    {4, 6, 0, 255}, {5, 6, 0, 255}, {6, 6, 0, 255}, {7, 7, 0, 255},
    // R: stem down, bowl, leg
    {9, 10, 0, 255}, {9, 9, 0, 255}, {9, 8, 0, 255}, {9, 7, 0, 255}, {9, 6, 0, 255},
    {10, 10, 0, 255}, {11, 10, 0, 255}, {12, 10, 0, 255}, {13, 9, 0, 255},
    {12, 8, 0, 255}, {11, 8, 0, 255}, {10, 8, 0, 255},
    {12, 7, 0, 255}, {13, 6, 0, 255},
    // E: top bar leftward, stem down, bottom bar, middle bar
    {19, 10, 0, 255}, {18, 10, 0, 255}, {17, 10, 0, 255}, {16, 10, 0, 255}, {15, 10, 0, 255},
    {15, 9, 0, 255}, {15, 8, 0, 255}, {15, 7, 0, 255}, {15, 6, 0, 255},
    {16, 6, 0, 255}, {17, 6, 0, 255}, {18, 6, 0, 255}, {19, 6, 0, 255},
    {16, 8, 0, 255}, {17, 8, 0, 255}, {18, 8, 0, 255},
    // L: stem down, foot
    {0, 4, 0, 255}, {0, 3, 0, 255}, {0, 2, 0, 255}, {0, 1, 0, 255}, {0, 0, 0, 255},
    {1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 255},
    // I: top bar, stem, bottom bar
    {6, 4, 0, 255}, {7, 4, 0, 255}, {8, 4, 0, 255}, {9, 4, 0, 255}, {10, 4, 0, 255},
    {8, 3, 0, 255}, {8, 2, 0, 255}, {8, 1, 0, 255},
    {6, 0, 0, 255}, {7, 0, 0, 255}, {8, 0, 0, 255}, {9, 0, 0, 255}, {10, 0, 0, 255},
    // O: one stroke round, counter-clockwise from the top
    {15, 4, 0, 255}, {14, 4, 0, 255}, {13, 4, 0, 255}, {12, 3, 0, 255}, {12, 2, 0, 255}, {12, 1, 0, 255},
    {13, 0, 0, 255}, {14, 0, 0, 255}, {15, 0, 0, 255}, {16, 1, 0, 255}, {16, 2, 0, 255}, {16, 3, 0, 255},
    // N: left stem up, diagonal down, right stem up
    {18, 0, 0, 255}, {18, 1, 0, 255}, {18, 2, 0, 255}, {18, 3, 0, 255}, {18, 4, 0, 255},
    {19, 3, 0, 255}, {20, 2, 0, 255}, {21, 1, 0, 255},
    {22, 0, 0, 255}, {22, 1, 0, 255}, {22, 2, 0, 255}, {22, 3, 0, 255}, {22, 4, 0, 255},
};

namespace {

// The stage line shares the HUD's top row with "SCORE:" at x 210: a line that
// would run into it (a long custom stage name) is drawn smaller to fit.
constexpr float HUD_STAGE_LINE_X = 15.0f;
constexpr float HUD_STAGE_LINE_END = 205.0f;
constexpr float HUD_STAGE_LINE_SCALE = 1.3f;

// One row per button: its text, its execute_action code (-1 for a label) and the alpha
// it starts with. A null text is chosen by the constructor from the settings.
struct button_row {
    const char* text;
    int action;
    int alpha;
};

const button_row BUTTON_TABLE[INTERFACE_BUTTONS] = {
    {"  score:", -1, 255},                  // 0
    {"000000", -1, 255},                    // 1 score digits
    {"enemies:", -1, 255},                  // 2
    {"00", -1, 255},                        // 3 enemies left
    {"<", 0, 0},                            // 4 turn left
    {">", 1, 0},                            // 5 turn right
    {"", -1, 255},                          // 6 message line
    {"game", 2, 255},                       // 7 new game
    {"setup", 3, 25},                       // 8 menu enter
    {"staff", 27, 25},                      // 9 credits
    {"train", 5, 25},                       // 10 training
    {"", 6, 255},                           // 11 menu up
    {"", 7, 255},                           // 12 menu down
    {"exit", 8, 255},                       // 13 quit to menu
    {"load enemy", 9, 255},                 // 14 load enemy
    {"new", 10, 25},                        // 15 new game
    {"next", 11, 25},                       // 16 continue
    {"play", 12, 25},                       // 17 browser
    {"back", 13, 25},                       // 18 menu back
    {"", 1, 255},                           // 19 turn right
    {"", 0, 255},                           // 20 turn left
    {"sound", 17, 25},                      // 21 toggle sound
    {"color", 15, 25},                      // 22 cycle colour
    {nullptr, 16, 25},                      // 23 difficulty
    {"back", 14, 25},                       // 24 menu back
    {nullptr, -1, 25},                      // 25 sound on/off
    {"try again", 18, 25},                  // 26 retry
    {"", 19, 255},                          // 27 browser previous
    {"", 20, 255},                          // 28 browser next
    {"play", 21, 255},                      // 29 browser play
    {"tap to select or drag to move", 22, 150}, // 30 unlock all
    {"stage", -1, 25},                      // 31
    {"game", -1, 25},                       // 32
    {"one", -1, 25},                        // 33
    {"", 23, 255},                          // 34
    {"", 24, 255},                          // 35
    {" yes ", 25, 255},                     // 36 to the menu
    {" no ", 26, 255},                      // 37 resume
    {nullptr, -1, 200},                     // 38 credit role
    {nullptr, -1, 200},                     // 39 credit name
};

// Roles 0..5 are centred in 33 columns; 6 is the closing caption, 7..13 the
// names that go with roles 0..6, padded to sit under the role.
const char* const CREDIT_TEXTS[CREDIT_LINES] = {
    "         original idea           ",
    "      designed and coded by      ",
    "            music by             ",
    "           tested by             ",
    "           thanks to             ",
    "          dedicated to           ",
    "      thank you for playing      ",
    "       the Brelion team",
    "       the Brelion team",
    "  our own sound synthesiser",
    "       the Brelion team",
    " the SDL and Mesa developers",
    " everyone who rides the grid",
    "     see you on the grid",
};

// The closing page: text, x, y, scale, colour; leading blanks centre each line.
struct credit_caption {
    const char* text;
    float x, y, scale;
    int r, g, b, a;
};
const credit_caption CLOSING_PAGE[5] = {
    {"           THANK YOU FOR PLAYING", 70, 182, 1.4f, 255, 255, 100, 240},
    {"            BRELION", 100, 157, 1.6f, 100, 255, 255, 255},
    {"            3D LIGHTCYCLE GRID", 85, 134, 1.3f, 100, 255, 255, 255},
    {"            MADE BY THE BRELION TEAM", 75, 112, 1.2f, 100, 255, 255, 255},
    {"        SEE YOU ON THE GRID", 100, 86, 1.4f, 255, 255, 100, 240},
};

const char* const MAIN_ROWS[7] = {
    "1. NEW GAME", "2. CONTINUE GAME", "3. TRAINING MODE", "4. SELECT STAGE",
    "5. SPLIT SCREEN", "6. OPTIONS", "7. CREDITS",
};

const char* const COLOR_NAMES[3] = {"CYAN", "MAGENTA", "GREEN"};

const char* on_off(bool on) { return on ? "ON" : "OFF"; }

void draw_pause_lines() {
    draw_hud_text("PAUSED", 195, 160, 2.5f, 255, 255, 255, 255);
    draw_hud_text("[ENTER:CLICK] RESUME   [ESC] MENU", 90, 110, 1.4f, 200, 200, 200, 220);
}

// A highlighted row is yellow with the cursor before it.
void add_menu_row(backed_text& page, const char* text, float y, float scale, float cursor_scale, bool highlighted) {
    if (highlighted) {
        page.add(">", 115, y, cursor_scale, 255, 255, 0, 255);
        page.add(text, 135, y, scale, 255, 255, 0, 255);
    } else {
        page.add(text, 135, y, scale, 255, 255, 255, 220);
    }
}

// A line whose own keys make it longer than the default keys did keeps its x while it fits,
// else it moves left until it ends at the right margin.
float fitted_x(const std::string& text, float x, float scale) {
    const float right = 475.0f;
    const float width = 5.5f * scale * (float)text.size();
    if (x + width <= right) return x;
    return right - width < 5.0f ? 5.0f : right - width;
}

// The one player's keys line: "[A:D] STEER   [V] VIEW   [ESC] MENU" with the default keys.
std::string steer_view_menu(const key_bindings& keys) {
    return keys.steer_hint() + "   " + keys.view_hint() + "   [ESC] MENU";
}

// The controls page's cell: its key, or the wait for one.
const char* controls_cell_text(const key_bindings& keys, const controls_page_state& state, int id) {
    if (state.waiting == id) return "PRESS A KEY";
    const char* name = key_name(keys.key(id));
    return name ? name : "?";
}

// The controls page: column names, a row of cells for each seat and for the one player, the
// two rows of words, and under them what the last key did or what to do now.
void add_controls_page(backed_text& page, const key_bindings& keys, const controls_page_state& state, int option) {
    const float s = CONTROLS_SCALE;
    page.add("CONTROLS", 195, 205, 1.6f, 255, 255, 255, 255);
    page.next_panel();
    const char* const seat_columns[3] = {"LEFT", "RIGHT", "JOIN"};
    const char* const solo_columns[3] = {"LEFT", "RIGHT", "VIEW"};
    for (int c = 0; c < KEY_COLUMNS; ++c) {
        page.add(seat_columns[c], CONTROLS_COLUMN_X[c], CONTROLS_SEAT_HEADER_Y, 1.1f, 0, 255, 255, 220);
        page.add(solo_columns[c], CONTROLS_COLUMN_X[c], CONTROLS_SOLO_HEADER_Y, 1.1f, 0, 255, 255, 220);
    }
    const char* const labels[KEY_ROWS] = {"SEAT 1", "SEAT 2", "SEAT 3", "SEAT 4", "1 PLAYER"};
    const int cursor = option - OPTION_CONTROLS_FIRST;
    for (int r = 0; r < KEY_ROWS; ++r) {
        const float y = CONTROLS_ROW_Y[r];
        page.add(labels[r], CONTROLS_LABEL_X, y, s, 255, 255, 255, 220);
        for (int c = 0; c < KEY_COLUMNS; ++c) {
            const int id = binding_id(r, c);
            const float x = CONTROLS_COLUMN_X[c];
            const char* text = controls_cell_text(keys, state, id);
            if (state.waiting == id) page.add(text, x, y, s, 255, 140, 0, 255);
            else if (cursor == id) page.add(text, x, y, s, 255, 255, 0, 255);
            else page.add(text, x, y, s, 255, 255, 255, 220);
            if (cursor == id) page.add(">", x - CONTROLS_CURSOR_GAP, y, s, 255, 255, 0, 255);
        }
    }
    const char* const words[2] = {"RESET TO DEFAULTS", "BACK"};
    for (int w = 0; w < 2; ++w) {
        const float y = CONTROLS_ROW_Y[CONTROLS_KEY_ROWS + w];
        const bool chosen = option == OPTION_CONTROLS_RESET + w;
        if (chosen) page.add(">", CONTROLS_COLUMN_X[0] - CONTROLS_CURSOR_GAP, y, s, 255, 255, 0, 255);
        if (chosen) page.add(words[w], CONTROLS_COLUMN_X[0], y, s, 255, 255, 0, 255);
        else page.add(words[w], CONTROLS_COLUMN_X[0], y, s, 255, 255, 255, 220);
    }
    page.next_panel();
    std::string line = state.message;
    if (state.waiting >= 0) line = "PRESS A KEY FOR " + binding_label(state.waiting) + "   [ESC] CANCEL";
    if (line.empty()) return;
    const float x = 240.0f - 0.5f * 5.5f * 1.1f * (float)line.size();
    if (state.waiting >= 0) page.add(line.c_str(), x, CONTROLS_MESSAGE_Y, 1.1f, 255, 140, 0, 255);
    else if (state.refused) page.add(line.c_str(), x, CONTROLS_MESSAGE_Y, 1.1f, 255, 110, 110, 255);
    else page.add(line.c_str(), x, CONTROLS_MESSAGE_Y, 1.1f, 120, 255, 120, 255);
}

void print_button(const button* b, float size, float x, float y) {
    assert(b);
    b->print_2D(x, y, 0.0f, size);
}

// A button's text centred on x = cx.
void print_button_centred(const button* b, float size, float cx, float y) {
    assert(b);
    int glyphs = 0;
    while (glyphs <= BUTTON_TEXT_MAX && b->glyphs[glyphs] >= 0) glyphs++;
    print_button(b, size, cx - 0.5f * glyphs * b->advance * size, y);
}

// A round's message line, centred on the screen; nothing while it is faded out.
void print_message_line(const button* b) {
    assert(b);
    if (b->color[3] <= 0 && !b->fading) return;
    print_button_centred(b, MESSAGE_LINE_SIZE, 240.0f, MESSAGE_LINE_Y);
}

// The count before a round, big in the middle of the screen.
void draw_countdown(game_status status, int ticks_left) {
    if (status != STATUS_COUNTDOWN) return;
    draw_count(ticks_left, COUNTDOWN_TICKS, COUNT_X + COUNT_HALF, COUNT_Y - COUNT_HALF);
}

} // namespace

int countdown_number(int ticks_left, int total_ticks) {
    if (ticks_left <= 0 || total_ticks <= 0) return 1;
    if (ticks_left >= total_ticks) return COUNTDOWN_STEPS;
    return (ticks_left * COUNTDOWN_STEPS + total_ticks - 1) / total_ticks;
}

void draw_count(int ticks_left, int total_ticks, float x, float y) {
    const char digit[2] = {(char)('0' + countdown_number(ticks_left, total_ticks)), 0};
    // A dark copy half a cell down and to the right keeps the digit readable
    // over anything white the scene has under it, such as the appearing ship.
    const float shadow = 0.5f * COUNT_SCALE;
    draw_hud_text(digit, x - COUNT_HALF + shadow, y + COUNT_HALF - shadow, COUNT_SCALE, 0, 0, 0, 200);
    draw_hud_text(digit, x - COUNT_HALF, y + COUNT_HALF, COUNT_SCALE, 255, 255, 255, 255);
}

const char* color_name(int index) {
    if (index < 0 || index > 2) return "?";
    return COLOR_NAMES[index];
}

const char* stage_display_name(const custom_stage_slot& custom, int stage) {
    if (stage < 1 || stage > kCatalogueStages + 1) return ABSENT_CUSTOM_STAGE_NAME;
    return catalogue_stage_name(custom, stage - 1);
}

stage_interface::stage_interface(int color, int difficulty, int highest_stage, bool sound) {
    (void)color;
    (void)highest_stage;
    gl = new glinterface();
    for (int i = 0; i < INTERFACE_BUTTONS; i++) {
        const button_row& row = BUTTON_TABLE[i];
        button* b = new button();
        const char* text = row.text;
        if (i == BUTTON_DIFFICULTY) text = difficulty ? "hard" : "easy";
        if (i == BUTTON_SOUND) text = sound ? "on" : "off";
        if (i == BUTTON_CREDIT_ROLE) text = CREDIT_TEXTS[0];
        if (i == BUTTON_CREDIT_NAME) text = CREDIT_TEXTS[7];
        b->load_text(text, -1);
        // The HUD's counters step the font's full six-cell pitch, so a dark
        // column stays between neighbouring digits.
        if (i == BUTTON_SCORE || i == BUTTON_ENEMIES) b->advance = DIGIT_ADVANCE;
        b->color[3] = row.alpha;
        b->action = row.action;
        buttons[i] = b;
    }
    for (int i = 0; i < INTRO_POINTS; i++)
        for (int k = 0; k < 4; k++) intro_data[i][k] = INTRO_DATA[i][k];
    for (int i = 0; i < CREDIT_LINES; i++) credit_lines[i] = CREDIT_TEXTS[i];
}

stage_interface::~stage_interface() {
    for (int i = 0; i < INTERFACE_BUTTONS; i++) {
        delete buttons[i];
        buttons[i] = nullptr;
    }
    delete gl;
    gl = nullptr;
}

void stage_interface::activate_buttons(const int* list, int count) {
    for (int i = 0; i < INTERFACE_BUTTONS; i++) {
        button* b = buttons[i];
        assert(b);
        if (b->action == NO_ACTION) continue;
        b->color[3] = 40;
        b->visible = false;
        b->active = false;
    }
    buttons[BUTTON_BROWSER_HINT]->color[3] = 150;
    if (!list) return;
    for (int k = 0; k < count; k++) {
        const int i = list[k];
        if (i < 0 || i >= INTERFACE_BUTTONS) continue;
        buttons[i]->visible = true;
        buttons[i]->active = true;
        buttons[i]->color[3] = 255;
        if (i == BUTTON_BROWSER_PLAY) buttons[BUTTON_BROWSER_HINT]->color[3] = 255;
    }
}

void stage_interface::print_menu_interface(int stage, int difficulty, bool sound, int color, int volume, bool fullscreen,
                                           bool quit_prompt) const {
    (void)stage;
    begin_2d();
    // the menu battle runs behind every line of the page
    backed_text page;
    page.add("BRELION", 175, 255, 2.5f, 255, 255, 255, 255);
    page.add("3D LIGHTCYCLE COMBAT", 125, 230, 1.4f, 255, 255, 255, 220);

    const int option = actual_option;
    const bool controls_page = option >= OPTION_CONTROLS_FIRST && option <= OPTION_CONTROLS_LAST;
    if (option >= OPTION_SETUP_FIRST && option <= OPTION_SETUP_LAST) {
        constexpr int rows_n = OPTION_SETUP_LAST - OPTION_SETUP_FIRST + 1;
        char rows[rows_n][32];
        std::snprintf(rows[0], sizeof rows[0], "1. GRAPHICS,SOUND");
        std::snprintf(rows[1], sizeof rows[1], "2. PLAYER COLOR: %s", color_name(color));
        std::snprintf(rows[2], sizeof rows[2], "3. DIFFICULTY: %s", difficulty ? "HARD" : "EASY");
        std::snprintf(rows[3], sizeof rows[3], "4. CONTROLS");
        std::snprintf(rows[4], sizeof rows[4], "5. BACK TO MAIN MENU");
        page.add("SETUP & OPTIONS", 155, 205, 1.6f, 255, 255, 255, 255);
        page.next_panel();
        for (int i = 0; i < rows_n; i++) add_menu_row(page, rows[i], OPTION_PAGE_ROWS.line(i), 1.5f, 1.8f, option - OPTION_SETUP_FIRST == i);
    } else if (option >= OPTION_GRAPHICS_FIRST && option <= OPTION_GRAPHICS_LAST) {
        char rows[4][32];
        std::snprintf(rows[0], sizeof rows[0], "1. SOUND: %s", on_off(sound));
        std::snprintf(rows[1], sizeof rows[1], "2. VOLUME: %d%%", volume);
        std::snprintf(rows[2], sizeof rows[2], "3. FULLSCREEN: %s", on_off(fullscreen));
        std::snprintf(rows[3], sizeof rows[3], "4. BACK");
        page.add("GRAPHICS,SOUND", 150, 205, 1.6f, 255, 255, 255, 255);
        page.next_panel();
        for (int i = 0; i < 4; i++) add_menu_row(page, rows[i], OPTION_PAGE_ROWS.line(i), 1.5f, 1.8f, option - OPTION_GRAPHICS_FIRST == i);
        page.next_panel();
        page.add("[LEFT:RIGHT] ADJUST VOLUME", 110, 65, 1.3f, 200, 200, 200, 200);
    } else if (controls_page) {
        add_controls_page(page, bindings(), controls, option);
    } else {
        page.next_panel();
        for (int i = 0; i < MAIN_PAGE_ROWS.count; i++) add_menu_row(page, MAIN_ROWS[i], MAIN_PAGE_ROWS.line(i), 1.6f, 1.6f, option == i);
        page.next_panel();
    }

    // the first Escape on the main page asks before the game closes
    if (quit_prompt)
        page.add(QUIT_PROMPT_TEXT, QUIT_PROMPT_X, 48, QUIT_PROMPT_SCALE, 255, 80, 80, 255);
    else if (controls_page)
        page.add("[ENTER] CHANGE KEY   [ARROWS] CHOOSE   [ESC] BACK", 70, 48, 1.3f, 255, 255, 255, 220);
    else
        page.add("[ENTER : SPACE] SELECT   [UP:DOWN] NAVIGATE", 55, 48, 1.3f, 255, 255, 255, 220);
    const std::string in_game = "IN GAME: " + steer_view_menu(bindings());
    page.add(in_game.c_str(), fitted_x(in_game, 40, 1.2f), 25, 1.2f, 200, 200, 200, 200);
    page.draw();
    end_2d();
}

void stage_interface::print_game_interface(int stage, const custom_stage_slot& custom, game_status status,
                                           int round_result, bool new_high_score, bool paused, int countdown,
                                           bool replay) const {
    begin_2d();
    char line[64];
    std::snprintf(line, sizeof line, "STAGE %02d: %s", stage, stage_display_name(custom, stage));
    float scale = HUD_STAGE_LINE_SCALE;
    const float room = (HUD_STAGE_LINE_END - HUD_STAGE_LINE_X) / (5.5f * (float)std::strlen(line));
    if (room < scale) scale = room;
    draw_hud_text(line, HUD_STAGE_LINE_X, 260, scale, 0, 255, 255, 240);
    draw_hud_text("SCORE:", 210, 260, 1.3f, 255, 255, 255, 240);
    print_button(buttons[BUTTON_SCORE], 1.3f, 275, 260);
    draw_hud_text("ENEMIES:", 370, 260, 1.3f, 255, 80, 80, 240);
    print_button(buttons[BUTTON_ENEMIES], 1.3f, 445, 260);
    print_message_line(buttons[BUTTON_MESSAGE]);

    if (paused) {
        draw_pause_lines();
    } else if (round_result == 1) {
        draw_hud_text("YOU LOSE", 180, 160, 2.5f, 255, 50, 50, 255);
        print_button_centred(buttons[BUTTON_RETRY], 1.6f, 240, 125);
        draw_hud_text(LOSS_KEYS_TEXT, LOSS_KEYS_X, 90, 1.5f, 200, 200, 200, 220);
    } else if (status == STATUS_STAGE_OVER) {
        if (new_high_score)
            draw_hud_text("NEW HIGH SCORE!", 150, 165, 2.5f, 255, 255, 50, 255);
        else
            draw_hud_text("STAGE CLEAR!", 160, 165, 2.5f, 50, 255, 50, 255);
        // a stage picked in the browser is played again rather than followed by the next
        if (replay)
            draw_hud_text("PRESS [ENTER] TO PLAY AGAIN", 105, 100, 1.6f, 0, 255, 255, 255);
        else
            draw_hud_text("PRESS [ENTER] FOR NEXT STAGE", 100, 100, 1.6f, 0, 255, 255, 255);
    } else {
        draw_countdown(status, countdown);
    }
    const std::string keys_line = steer_view_menu(bindings());
    draw_hud_text(keys_line.c_str(), fitted_x(keys_line, 85, 1.2f), 18, 1.2f, 140, 180, 200, 180);
    end_2d();
}

void stage_interface::print_train_interface(int stage, bool paused, game_status status, int countdown) const {
    (void)stage;
    begin_2d();
    draw_hud_text("TRAINING ARENA", 165, 255, 1.6f, 0, 255, 255, 255);
    print_message_line(buttons[BUTTON_MESSAGE]);
    if (paused) draw_pause_lines();
    else draw_countdown(status, countdown);
    const std::string keys_line = "[ENTER] SPAWN ENEMY   " + bindings().steer_hint() + "   [ESC] MENU";
    draw_hud_text(keys_line.c_str(), fitted_x(keys_line, 40, 1.3f), 25, 1.3f, 255, 255, 0, 220);
    end_2d();
}

void stage_interface::print_tutorial_interface(int stage, bool tutorial_active, int tutorial_step, bool takes_next) const {
    (void)stage;
    (void)tutorial_active;
    (void)tutorial_step;
    begin_2d();
    draw_hud_text("TUTORIAL", 195, 255, 1.6f, 0, 255, 255, 255);
    // centred at the top and the bottom: the player's cube stands in the middle of the screen
    print_button_centred(buttons[BUTTON_MESSAGE], TUTORIAL_LINE_SCALE, 240, TUTORIAL_LINE_Y);
    // the steps that wait for the player to act say nothing about Enter
    if (takes_next) draw_hud_text(TUTORIAL_NEXT_TEXT, TUTORIAL_NEXT_X, TUTORIAL_NEXT_Y, TUTORIAL_NEXT_SCALE, 255, 255, 0, 255);
    const std::string keys_line = steer_view_menu(bindings());
    const float x = 240.0f - 0.5f * 5.5f * TUTORIAL_KEYS_SCALE * (float)keys_line.size();
    draw_hud_text(keys_line.c_str(), x < 5.0f ? 5.0f : x, 25, TUTORIAL_KEYS_SCALE, 200, 200, 200, 220);
    end_2d();
}

void stage_interface::print_solo_interface(int stage, int best_score) const {
    (void)stage;
    begin_2d();
    char title[32];
    std::snprintf(title, sizeof title, "SELECT STAGE (%d LEVELS)", stage_total);
    draw_hud_text(title, 115, 255, 1.6f, 0, 255, 255, 255);
    draw_hud_text("STAGE NAME:", 130, 225, 1.4f, 255, 255, 255, 220);
    print_button(buttons[BUTTON_MESSAGE], 1.4f, 240, 225);
    // the record under the name, in the caption's style
    char best[16];
    if (best_score == kNoBestScore) std::snprintf(best, sizeof best, "NO RECORD YET");
    else std::snprintf(best, sizeof best, "%06d", best_score);
    draw_hud_text("BEST SCORE:", 130, BROWSER_RECORD_Y, 1.4f, 255, 255, 255, 220);
    draw_hud_text(best, 240, BROWSER_RECORD_Y, 1.4f, 255, 255, 255, 255);
    draw_hud_text("[LEFT:RIGHT] BROWSE STAGES", 110, 45, 1.4f, 255, 255, 0, 255);
    draw_hud_text("[ENTER] PLAY STAGE   [ESC] BACK", 100, 22, 1.4f, 200, 200, 200, 220);
    end_2d();
}

void stage_interface::print_staff(int stage) const {
    (void)stage;
    begin_2d();
    backed_text lines;
    lines.add("BRELION CREDITS", 160, 240, 1.8f, 0, 255, 255, 255);
    lines.next_panel();
    const int page = credits_page;
    if (page >= 0 && page <= 5) {
        lines.add(credit_lines[page], 80, 160, 1.5f, 255, 255, 100, 240);
        lines.add(credit_lines[page + 7], 80, 120, 1.6f, 100, 255, 255, 255);
    } else if (page == 6) {
        for (const credit_caption& c : CLOSING_PAGE) lines.add(c.text, c.x, c.y, c.scale, c.r, c.g, c.b, c.a);
    }
    lines.next_panel();
    lines.add("PRESS [ESC] OR [ENTER] FOR MENU", 100, 30, 1.3f, 200, 200, 200, 220);
    lines.draw();
    end_2d();
}

const key_bindings& stage_interface::bindings() const {
    static const key_bindings defaults;
    return keys ? *keys : defaults;
}

void stage_interface::print_intro(int counter) const {
    assert(gl);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -INTRO_TITLE_DEPTH);
    for (int i = 0; i < INTRO_POINTS && i <= counter; i++) {
        const float px = (float)intro_data[i][0];
        const float py = (float)intro_data[i][1];
        if (i == counter || i == INTRO_POINTS - 1)
            gl->square_3D(px, py, 0.0f, 0, 255, 0, 150, 1.0f, 3);
        else
            gl->square_3D(px, py, 0.0f, 255, 255, 255, 255, 0.5f, 3);
    }
    glPopMatrix();
}
