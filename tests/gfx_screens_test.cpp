// The stage interface: its button lookups and every 2D screen, drawn and read back.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "button.h"
#include "game_data.h"
#include "gfx_gl_fixture.h"
#include "glinterface.h"
#include "miniature.h"
#include "split_screen_menu.h"
#include "stage_interface.h"

namespace {

// Reference colours for count_color, which counts read-back pixels that match one of them; YELLOW
// marks the highlighted menu row and the controls cursor.
const rgba YELLOW = {255, 255, 0, 255};
const rgba MENU_WHITE = {220, 220, 220, 255}; // white at alpha 220 over black
const rgba LOSE_RED = {255, 50, 50, 255};
const rgba INTRO_GREEN = {0, 150, 0, 255};    // green at alpha 150 over black
const rgba WHITE = {255, 255, 255, 255};
// Value-initialised, so present is false and count is zero; with it, stages past the built-in ones
// fall back to the name GRID, as stage 27 does in the HUD.
const custom_stage_slot NO_CUSTOM_STAGE = {};

} // namespace

// The constructor's second argument picks the difficulty text and its fourth the sound text: zero
// reads easy, while 1 and the out-of-range 7 both read hard.
TEST(stage_interface, settings_choose_two_texts) {
    struct row {
        int difficulty;
        bool sound;
        const char* level;
        const char* sound_text;
    };
    const row rows[] = {{0, false, "easy", "off"}, {1, true, "hard", "on"}, {7, true, "hard", "on"}};
    for (const row& r : rows) {
        stage_interface si(0, r.difficulty, 1, r.sound);
        // Reference buttons loaded with the expected words give the glyphs that the interface's
        // own buttons must hold.
        button expected_level, expected_sound;
        expected_level.load_text(r.level, -1);
        expected_sound.load_text(r.sound_text, -1);
        // Eight glyph slots cover the longest word here, four letters, plus the slots after it, so
        // a letter left over from a longer text would also fail.
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(si.buttons[BUTTON_DIFFICULTY]->glyphs[i], expected_level.glyphs[i]);
            EXPECT_EQ(si.buttons[BUTTON_SOUND]->glyphs[i], expected_sound.glyphs[i]);
        }
    }
}

// Each INTRO_DATA entry is a grid point followed by two fixed fields, 0 and 255; every point must
// lie in columns 0 to 22 and rows 0 to 10.
TEST(stage_interface, intro_points_write_two_lines_on_the_grid) {
    std::set<std::pair<int, int>> seen;
    int top = 0, bottom = 0;
    for (int i = 0; i < INTRO_POINTS; i++) {
        const int x = INTRO_DATA[i][0], y = INTRO_DATA[i][1];
        SCOPED_TRACE(i);
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 22);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 10);
        EXPECT_EQ(INTRO_DATA[i][2], 0);
        EXPECT_EQ(INTRO_DATA[i][3], 255);
        // set::insert reports false in .second when the pair is already present, so a repeated
        // point fails here.
        EXPECT_TRUE(seen.insert({x, y}).second) << "point written twice";
        EXPECT_NE(y, 5) << "the row between the lines stays empty";
        (y > 5 ? top : bottom)++;
    }
    // the top line is finished before the bottom one starts
    for (int i = 1; i < INTRO_POINTS; i++) EXPECT_FALSE(INTRO_DATA[i - 1][1] < 5 && INTRO_DATA[i][1] > 5) << i;
    // Rows above 5 count toward the top line and rows below toward the bottom; each line needs at
    // least one point.
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);
    // both lines span their rows and the grid's full width is used
    std::set<int> columns, rows;
    for (const auto& p : seen) { columns.insert(p.first); rows.insert(p.second); }
    EXPECT_EQ(*columns.begin(), 0);
    EXPECT_EQ(*columns.rbegin(), 22);
    // Eleven rows, 0 to 10, minus the empty row 5 leave 10, so every other row holds at least one
    // point.
    EXPECT_EQ(rows.size(), 10u);
}

// Each call to activate_buttons replaces the previous raise: buttons 7 to 10 from the first list
// end up hidden and dimmed, and of the second list only 29 and 1 end up visible and active, while
// -1 and 40 raise nothing visible.
TEST(stage_interface, activate_buttons_dims_then_raises_the_listed) {
    stage_interface si(0, 0, 1, true);
    const int first[] = {7, 8, 9, 10};
    si.activate_buttons(first, 4);
    const int second[] = {29, 40, -1, 1};
    si.activate_buttons(second, 4);
    for (int i = 0; i < INTERFACE_BUTTONS; i++) {
        SCOPED_TRACE(i);
        const button* b = si.buttons[i];
        // Listed buttons come back fully opaque.
        if (i == 29 || i == 1) {
            EXPECT_TRUE(b->visible && b->active);
            EXPECT_EQ(b->color[3], 255);
        } else if (i == BUTTON_BROWSER_HINT) {
            EXPECT_FALSE(b->active);
            EXPECT_EQ(b->color[3], 255); // raised along with the play button
        } else if (b->action != NO_ACTION) {
            // Every other button with an action is hidden, inactive and dimmed to alpha 40.
            EXPECT_FALSE(b->visible || b->active);
            EXPECT_EQ(b->color[3], 40);
        } else {
            EXPECT_FALSE(b->visible || b->active); // labels keep their own alpha
        }
    }
    // Labels such as button 0 and button 31 keep their own alphas, 255 and 25, through both calls.
    EXPECT_EQ(si.buttons[0]->color[3], 255);
    EXPECT_EQ(si.buttons[31]->color[3], 25);

    // without the play button the hint drops back to 150
    si.activate_buttons(nullptr, 3);
    EXPECT_EQ(si.buttons[BUTTON_BROWSER_HINT]->color[3], 150);
    // After the null list neither the play button nor button 7 is active, even though a count of 3
    // was passed.
    EXPECT_FALSE(si.buttons[29]->active);
    EXPECT_FALSE(si.buttons[7]->active);
}

// color_name answers three colour indices and gives ? for anything else, negatives included;
// stage_display_name gives the built-in names for stages 1 to 25, and GRID for 0, negatives and
// anything past them unless a custom slot covers the stage.
TEST(stage_interface, names_for_colours_and_stages) {
    EXPECT_STREQ(color_name(0), "CYAN");
    EXPECT_STREQ(color_name(1), "MAGENTA");
    EXPECT_STREQ(color_name(2), "GREEN");
    EXPECT_STREQ(color_name(3), "?");
    EXPECT_STREQ(color_name(-1), "?");

    custom_stage_slot custom = {};
    for (int stage : {0, -1, 26, 27, 1000, 2000}) EXPECT_STREQ(stage_display_name(custom, stage), "GRID") << stage;
    EXPECT_STREQ(stage_display_name(custom, 1), "cube");
    EXPECT_STREQ(stage_display_name(custom, 25), "helix");
    // With present set and count 1, only stage 26 takes the custom name; stage 27 still reads
    // GRID.
    custom.present = true;
    custom.count = 1;
    std::strcpy(custom.name, "my tower");
    EXPECT_STREQ(stage_display_name(custom, 26), "my tower");
    EXPECT_STREQ(stage_display_name(custom, 27), "GRID");
}

using screens_gl = gl_test;

// Seven main-menu rows sit 19 units apart from y 190 downward; for each cursor value only the row
// it names turns yellow with a > at x 115, and values of 7 and above (15, 34, 57) leave every row
// white.
TEST_F(screens_gl, main_menu_highlights_the_cursor_row) {
    stage_interface si(0, 0, 1, true);
    for (int option : {0, 1, 2, 3, 4, 5, 6, 7, 15, 34, 57}) {
        SCOPED_TRACE(option);
        clear();
        si.actual_option = option;
        si.print_menu_interface(1000, 0, true, 0, 80, false);
        for (int row = 0; row < 7; row++) {
            // Worked example: row 3 sits at y 133, so its box spans y 125 to 134 from x 110 to
            // 300.
            const float y = 190.0f - 19.0f * row;
            const int yellow = count_color(110, y - 8, 300, y + 1, YELLOW);
            const int white = count_color(110, y - 8, 300, y + 1, MENU_WHITE);
            if (row == option) {
                EXPECT_GT(yellow, 0) << row;
                EXPECT_EQ(white, 0) << row;
                EXPECT_EQ(read_text(115, y, 1.6f, 1), ">") << "cursor of row " << row;
            } else {
                EXPECT_EQ(yellow, 0) << row;
                EXPECT_GT(white, 0) << row;
            }
        }
    }
    clear();
    si.actual_option = 3;
    si.print_menu_interface(1000, 0, true, 0, 80, false);
    EXPECT_EQ(read_text(175, 255, 2.5f, 7), "BRELION");
    // Row 3's label starts at x 135, to the right of the cursor column read above.
    EXPECT_EQ(read_text(135, 190 - 19 * 3, 1.6f, 15), "4. SELECT STAGE");
    // After the menu is drawn, depth testing is enabled again.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

// The option's tens pick the page, the 10s for the setup page and the 30s for graphics and sound,
// and its units pick the highlighted line; lines are drawn 24 units apart from y 170 downward.
TEST_F(screens_gl, option_pages_show_their_settings) {
    stage_interface si(0, 0, 1, true);
    struct row {
        int option;
        int difficulty;
        bool sound;
        int color;
        int volume;
        bool fullscreen;
        int line;
        const char* want;
    };
    // Colour 3 has no name and prints ?; the volume is printed with a percent sign, 0 included.
    const row rows[] = {
        {10, 0, true, 3, 50, false, 1, "2. PLAYER COLOR: ?"},
        {11, 0, true, 1, 50, false, 1, "2. PLAYER COLOR: MAGENTA"},
        {12, 1, true, 0, 50, false, 2, "3. DIFFICULTY: HARD"},
        {13, 0, true, 0, 50, false, 2, "3. DIFFICULTY: EASY"},
        {30, 0, false, 0, 100, true, 0, "1. SOUND: OFF"},
        {31, 0, false, 0, 100, true, 1, "2. VOLUME: 100%"},
        {32, 0, false, 0, 100, true, 2, "3. FULLSCREEN: ON"},
        {33, 0, false, 0, 0, true, 1, "2. VOLUME: 0%"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.want);
        clear();
        si.actual_option = r.option;
        si.print_menu_interface(1000, r.difficulty, r.sound, r.color, r.volume, r.fullscreen);
        const float y = 170.0f - 24.0f * r.line;
        EXPECT_EQ(read_text(135, y, 1.5f, 28), as_read(r.want));
        const int highlighted = r.option % 10;
        EXPECT_GT(count_color(130, 170.0f - 24.0f * highlighted - 9, 300, 170.0f - 24.0f * highlighted + 1, YELLOW), 0);
    }
    // The heading read here belongs to the graphics and sound page, which is the page of the last
    // row drawn.
    EXPECT_EQ(read_text(150, 205, 1.6f, 14), "GRAPHICS,SOUND");
    clear();
    si.actual_option = OPTION_SETUP_CONTROLS;
    si.print_menu_interface(1000, 0, true, 0, 50, false);
    // OPTION_SETUP_CONTROLS puts the cursor on the setup page's fourth line, the controls row, and
    // the way back sits on the fifth line.
    EXPECT_EQ(read_text(135, OPTION_PAGE_ROWS.line(3), 1.5f, 12), "4. CONTROLS");
    EXPECT_EQ(read_text(135, OPTION_PAGE_ROWS.line(4), 1.5f, 22), "5. BACK TO MAIN MENU");
    EXPECT_GT(count_color(130, OPTION_PAGE_ROWS.line(3) - 9, 300, OPTION_PAGE_ROWS.line(3) + 1, YELLOW), 0);
}

// The controls page names every binding's key where the taps find it, shows the wait and the
// last word; the other screens name the keys chosen.
TEST_F(screens_gl, controls_page_and_the_keys_chosen) {
    // Seat 2's left and the solo bindings are moved to other keys; each bind must report
    // BIND_DONE, and the screens drawn later must show the new keys.
    key_bindings keys;
    ASSERT_EQ(keys.bind(BIND_SEAT2_LEFT, SDLK_k), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SOLO_LEFT, SDLK_LSHIFT), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SOLO_RIGHT, SDLK_RSHIFT), BIND_DONE);
    ASSERT_EQ(keys.bind(BIND_SOLO_VIEW, SDLK_b), BIND_DONE);
    stage_interface si(0, 0, 1, true);
    // The interface reads key names through this pointer to a local, so keys must outlive every
    // draw below.
    si.keys = &keys;
    // The cursor sits on BIND_SEAT3_RIGHT, whose cell is column 1 of row 2 in the cursor checks
    // below.
    si.actual_option = OPTION_CONTROLS_FIRST + BIND_SEAT3_RIGHT;
    si.print_menu_interface(1000, 0, true, 0, 50, false);
    const float s = CONTROLS_SCALE;
    EXPECT_EQ(read_text(195, 205, 1.6f, 8), "CONTROLS");
    for (int id = 0; id < BIND_COUNT; ++id) {
        const char* name = key_name(keys.key(id));
        // Bindings fill the grid row by row: id % KEY_COLUMNS picks the column and id /
        // KEY_COLUMNS the row.
        const float x = CONTROLS_COLUMN_X[id % KEY_COLUMNS], y = CONTROLS_ROW_Y[id / KEY_COLUMNS];
        EXPECT_EQ(read_text(x, y, s, (int)std::strlen(name)), name) << binding_label(id);
        // controls_entry_at is the tap lookup: a point 2 units right of the cell's anchor and 2.5
        // scaled units below it must map back to the same binding.
        EXPECT_EQ(controls_entry_at(x + 2, y - 2.5f * s), id) << binding_label(id);
    }
    const float cursor_y = CONTROLS_ROW_Y[2];
    // The cursor > is drawn CONTROLS_CURSOR_GAP to the left of its cell, and that cell's text is
    // yellow.
    EXPECT_EQ(read_text(CONTROLS_COLUMN_X[1] - CONTROLS_CURSOR_GAP, cursor_y, s, 1), ">");
    EXPECT_GT(count_color(CONTROLS_COLUMN_X[1], cursor_y - 6, CONTROLS_COLUMN_X[1] + 10, cursor_y + 1, YELLOW), 0);
    // The two extra entries take rows 5 and 6 of the first column.
    EXPECT_EQ(read_text(CONTROLS_COLUMN_X[0], CONTROLS_ROW_Y[5], s, 17), "RESET TO DEFAULTS");
    EXPECT_EQ(read_text(CONTROLS_COLUMN_X[0], CONTROLS_ROW_Y[6], s, 4), "BACK");
    // The footer names the solo keys that were just bound.
    EXPECT_EQ(read_text(40, 25, 1.2f, 66), "IN GAME: <LEFT SHIFT:RIGHT SHIFT> STEER   <B> VIEW   <ESC> MENU");

    const std::string refusal = "KEY IN USE: SEAT 3 LEFT";
    // A refusal message is stored while waiting is set to BIND_SEAT4_JOIN; the wait takes the
    // message line, so the refusal must not show.
    si.controls.message = refusal;
    si.controls.refused = true;
    si.controls.waiting = BIND_SEAT4_JOIN;
    clear();
    si.print_menu_interface(1000, 0, true, 0, 50, false);
    // BIND_SEAT4_JOIN's cell, column 2 of row 3, shows the prompt in place of its key.
    EXPECT_EQ(read_text(CONTROLS_COLUMN_X[2], CONTROLS_ROW_Y[3], s, 11), "PRESS A KEY");
    const std::string wait = "PRESS A KEY FOR SEAT 4 JOIN   [ESC] CANCEL";
    // The line is centred on x 240 with 5.5 units per character at scale 1.1: the 42 characters
    // span 254.1 units, so the line starts at about 112.95.
    EXPECT_EQ(read_text(240 - 0.5f * 5.5f * 1.1f * wait.size(), CONTROLS_MESSAGE_Y, 1.1f, 44), as_read(wait));
    // With nothing awaited, the stored refusal takes the message line: 23 characters, 139.15 units
    // wide, starting at about 170.4.
    si.controls.waiting = -1;
    clear();
    si.print_menu_interface(1000, 0, true, 0, 50, false);
    EXPECT_EQ(read_text(240 - 0.5f * 5.5f * 1.1f * refusal.size(), CONTROLS_MESSAGE_Y, 1.1f, 24), refusal);

    clear();
    // The round's footer uses the solo bindings, here both shift keys and B.
    si.print_game_interface(1, NO_CUSTOM_STAGE, STATUS_PLAYING, 0, false, false);
    EXPECT_EQ(read_text(85, 18, 1.2f, 56), "<LEFT SHIFT:RIGHT SHIFT> STEER   <B> VIEW   <ESC> MENU");
    clear();
    si.print_train_interface(2000, false);
    // too long for its place, the line moves left to end at the margin
    const std::string train = "[ENTER] SPAWN ENEMY   [LEFT SHIFT:RIGHT SHIFT] STEER   [ESC] MENU";
    // 65 characters at 5.5 units each and scale 1.3 span 464.75 units, so the line starts at about
    // 10.25 and ends at x 475.
    EXPECT_EQ(read_text(475 - 5.5f * 1.3f * train.size(), 25, 1.3f, 66), as_read(train));
    clear();
    si.print_tutorial_interface(1, true, 5, true);
    const std::string tutorial = "[LEFT SHIFT:RIGHT SHIFT] STEER   [B] VIEW   [ESC] MENU";
    // The tutorial's 54-character line is centred: 386.1 units wide, starting at about 46.95.
    EXPECT_EQ(read_text(240 - 0.5f * 5.5f * 1.3f * tutorial.size(), 25, 1.3f, 56), as_read(tutorial));
}

// The HUD's top line shows the stage number padded to two digits with the stage's name, then the
// score and enemy texts as loaded into their buttons; the digit fields are read with DIGIT_ADVANCE
// spacing.
TEST_F(screens_gl, hud_shows_stage_score_and_enemies) {
    stage_interface si(0, 0, 1, true);
    si.buttons[BUTTON_SCORE]->load_text("001234", -1);
    si.buttons[BUTTON_ENEMIES]->load_text("07", -1);
    si.print_game_interface(3, NO_CUSTOM_STAGE, STATUS_PLAYING, 0, false, false);
    EXPECT_EQ(read_text(15, 260, 1.3f, 20), "STAGE 03: STAIRS");
    EXPECT_EQ(read_text(210, 260, 1.3f, 6), "SCORE:");
    EXPECT_EQ(read_text(275, 260, 1.3f, 6, DIGIT_ADVANCE), "001234");
    EXPECT_EQ(read_text(370, 260, 1.3f, 8), "ENEMIES:");
    EXPECT_EQ(read_text(445, 260, 1.3f, 2, DIGIT_ADVANCE), "07");
    EXPECT_EQ(count_color(100, 60, 400, 200, WHITE), 0) << "no message while racing";

    clear();
    // Stage 27 lies past the built-in stages, and with no custom slot it is named GRID.
    si.print_game_interface(27, NO_CUSTOM_STAGE, STATUS_PLAYING, 0, false, false);
    EXPECT_EQ(read_text(15, 260, 1.3f, 20), "STAGE 27: GRID");
    // Both matrix stacks are back at depth 1, so every push made while drawing the HUD has been
    // popped.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

// The score keeps its anchor at (275, 260) and reads digit by digit: a dark
// column of the window's pixels separates every two neighbouring digits, and
// the last digit ends well before "ENEMIES:".
TEST_F(screens_gl, hud_score_digits_stand_apart) {
    stage_interface si(0, 0, 1, true);
    // The enemies text is empty, so the score's six digits are the only value drawn between the
    // two labels.
    si.buttons[BUTTON_SCORE]->load_text("004000", -1);
    si.buttons[BUTTON_ENEMIES]->load_text("", -1);
    si.print_game_interface(1, NO_CUSTOM_STAGE, STATUS_PLAYING, 0, false, false);
    // pitch is the distance between the starts of two neighbouring digits.
    const float size = 1.3f, pitch = DIGIT_ADVANCE * size;
    EXPECT_EQ(read_text(275, 260, size, 6, DIGIT_ADVANCE), "004000");
    EXPECT_TRUE(lit(overlay_pixel(275, 260))) << "first digit's top-left cell";
    // The box runs from half a scaled unit above the anchor to 4.5 below it: y 260.65 down to
    // 254.15.
    const float top = 260 + 0.5f * size, bottom = 260 - 4.5f * size;
    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE("after digit " + std::to_string(k));
        // For k 0 the gap is at x 281.5, 6.5 units after the first digit's anchor, and each later
        // gap sits one pitch further right.
        const float gap = 275 + k * pitch + 5 * size; // the sixth, dark column
        // Only a slim strip 0.3 scaled units on either side of the gap is checked.
        EXPECT_EQ(count_color(gap - 0.3f * size, bottom, gap + 0.3f * size, top, WHITE, 100), 0);
    }
    // x 321 to 369 is the space after the six digits and before the ENEMIES: label at 370.
    EXPECT_EQ(count_color(321, bottom, 369, top, WHITE, 100), 0) << "room left before ENEMIES:";
}

// Messages in order of precedence: paused wins over any status, a round_result of 1 gives the red
// YOU LOSE even with a high score, then a high score gives NEW HIGH SCORE!, and otherwise STAGE
// CLEAR! is shown.
TEST_F(screens_gl, hud_message_is_the_first_that_applies) {
    stage_interface si(0, 0, 1, true);
    // The retry button is loaded and made opaque so its text can be read after the crash below.
    si.buttons[BUTTON_RETRY]->load_text("try again", -1);
    si.buttons[BUTTON_RETRY]->color[3] = 255;
    struct row {
        game_status status;
        int round_result;
        bool high, paused;
        float x, y, scale;
        const char* want;
        bool lose_red;
    };
    const row rows[] = {
        {STATUS_CRASHED, 1, false, true, 195, 160, 2.5f, "PAUSED", false},
        {STATUS_STAGE_OVER, 0, true, true, 195, 160, 2.5f, "PAUSED", false},
        {STATUS_CRASHED, 1, false, false, 180, 160, 2.5f, "YOU LOSE", true},
        {STATUS_STAGE_OVER, 1, true, false, 180, 160, 2.5f, "YOU LOSE", true},
        {STATUS_STAGE_OVER, 0, false, false, 160, 165, 2.5f, "STAGE CLEAR!", false},
        {STATUS_STAGE_OVER, 0, true, false, 150, 165, 2.5f, "NEW HIGH SCORE!", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.want);
        clear();
        si.print_game_interface(1, NO_CUSTOM_STAGE, r.status, r.round_result, r.high, r.paused);
        EXPECT_EQ(read_text(r.x, r.y, r.scale, 16), r.want);
        // Red shows in the message box only for the loss.
        EXPECT_EQ(count_color(150, 148, 340, 164, LOSE_RED) > 0, r.lose_red);
    }
    clear();
    si.print_game_interface(1, NO_CUSTOM_STAGE, STATUS_CRASHED, 1, false, false);
    // the button's text is centred, and the line under it names both keys
    const float retry_x = 240 - 0.5f * 9 * 4.5f * 1.6f;
    // Worked example: 9 characters at 4.5 units each and scale 1.6 are 64.8 units wide, so the
    // text starts at 207.6.
    EXPECT_EQ(read_text(retry_x, 125, 1.6f, 9, 4.5f), "TRY AGAIN");
    EXPECT_EQ(read_text(LOSS_KEYS_X, 90, 1.5f, 30), "<ENTER> TRY AGAIN   <ESC> MENU");
    // LOSS_KEYS_X centres the 30-character key line: it is 247.5 units wide, so it must start at
    // about 116.25.
    EXPECT_NEAR(LOSS_KEYS_X + 0.5f * 30 * 5.5f * 1.5f, 240.0f, 0.01f);
}

// The training arena shows its title, and PAUSED only when its second argument is true; the
// tutorial shows its message centred, and <ENTER> NEXT only when its last argument is true.
TEST_F(screens_gl, training_and_tutorial_overlays) {
    stage_interface si(0, 0, 1, true);
    si.print_train_interface(2000, false);
    EXPECT_EQ(read_text(165, 255, 1.6f, 14), "TRAINING ARENA");
    // An empty string means nothing readable at the place of the pause message.
    EXPECT_EQ(read_text(195, 160, 2.5f, 6), "");
    clear();
    si.print_train_interface(2000, true);
    EXPECT_EQ(read_text(195, 160, 2.5f, 6), "PAUSED");

    si.buttons[BUTTON_MESSAGE]->load_text("turn left", -1);
    for (bool takes_next : {true, false}) {
        SCOPED_TRACE(takes_next);
        clear();
        si.print_tutorial_interface(1, true, 5, takes_next);
        EXPECT_EQ(read_text(195, 255, 1.6f, 8), "TUTORIAL");
        // every line is centred, and none crosses the middle of the screen where the player's cube stands
        const float line_x = 240 - 0.5f * 9 * 4.5f * TUTORIAL_LINE_SCALE;
        // The message's 9 characters are read with a 4.5-unit advance, centred on x 240 at
        // TUTORIAL_LINE_SCALE.
        EXPECT_EQ(read_text(line_x, TUTORIAL_LINE_Y, TUTORIAL_LINE_SCALE, 9, 4.5f), "TURN LEFT");
        EXPECT_EQ(read_text(TUTORIAL_NEXT_X, TUTORIAL_NEXT_Y, TUTORIAL_NEXT_SCALE, 12), takes_next ? "<ENTER> NEXT" : "");
        // This interface was given no key bindings, so the footer names A, D and V.
        EXPECT_EQ(read_text(TUTORIAL_KEYS_X, 25, 1.3f, 35), "<A:D> STEER   <V> VIEW   <ESC> MENU");
        // No white or yellow pixel may appear across the full width between y 90 and 200.
        EXPECT_EQ(count_color(0, 90, 480, 200, WHITE, 60) + count_color(0, 90, 480, 200, YELLOW, 60), 0);
    }
}

// stage_total feeds the level count in the caption and the message button gives the selected
// stage's name; the best score is printed as six padded digits, or as NO RECORD YET for
// kNoBestScore.
TEST_F(screens_gl, browser_caption_counts_the_stages_and_shows_the_record) {
    stage_interface si(0, 0, 1, true);
    si.buttons[BUTTON_MESSAGE]->load_text("keops", -1);
    const struct {
        int total, best;
        const char* record;
    } cases[] = {{25, kNoBestScore, "NO RECORD YET"}, {26, 4520, "004520"}, {25, 0, "000000"}};
    for (const auto& c : cases) {
        clear();
        si.stage_total = c.total;
        si.print_solo_interface(3000, c.best);
        EXPECT_EQ(read_text(115, 255, 1.6f, 24), as_read("SELECT STAGE (" + std::to_string(c.total) + " LEVELS)"));
        EXPECT_EQ(read_text(240, 225, 1.4f, 5, 4.5f), "KEOPS");
        EXPECT_EQ(read_text(130, BROWSER_RECORD_Y, 1.4f, 11), as_read("BEST SCORE:"));
        EXPECT_EQ(read_text(240, BROWSER_RECORD_Y, 1.4f, 13), as_read(c.record));
    }
}

TEST_F(screens_gl, credits_pages) {
    stage_interface si(0, 0, 1, true);
    // Pages 0 to 5 each share the title, a yellowish line near y 155 and a cyan line near y 115.
    for (int page = 0; page < 6; page++) {
        SCOPED_TRACE(page);
        clear();
        si.credits_page = page;
        si.print_staff(1000);
        EXPECT_EQ(read_text(160, 240, 1.8f, 15), "BRELION CREDITS");
        EXPECT_GT(count_color(80, 148, 400, 162, {255, 255, 100, 255}, 20), 0);
        EXPECT_GT(count_color(80, 108, 400, 122, {100, 255, 255, 255}), 0);
    }
    si.credits_page = 0;
    clear();
    si.print_staff(1000);
    // Page 0's first line is read from x 80 and starts with nine blank cells before ORIGINAL IDEA.
    EXPECT_EQ(read_text(80, 160, 1.5f, 33), "         ORIGINAL IDEA");
    for (int page : {6, 7, -1}) {
        SCOPED_TRACE(page);
        clear();
        si.credits_page = page;
        si.print_staff(1000);
        // Fewer dark pixels than GFX_WINDOW_W times 280 in the band between title and footer means
        // something is lit there; only page 6 draws there, while pages 7 and -1 leave the band
        // dark.
        const int dark = count_color(0, 60, 480, 200, {0, 0, 0, 255}, 0);
        EXPECT_EQ(dark < GFX_WINDOW_W * 280, page == 6) << "text between title and footer";
        // Every page keeps the footer, including the pages with no text.
        EXPECT_EQ(read_text(100, 30, 1.3f, 31), "PRESS <ESC> OR <ENTER> FOR MENU");
    }
}

TEST_F(screens_gl, intro_writes_the_title_point_by_point) {
    stage_interface si(0, 0, 1, true);
    glLoadIdentity();
    // The camera looks straight down -z at (11, 5), the middle of the grid, from 10 units away, so
    // each point can be projected to its pixel.
    gluLookAt(11, 5, 10, 11, 5, 0, 0, 1, 0);
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    // point_pixel projects point i at depth -INTRO_TITLE_DEPTH through the matrices read above and
    // samples the pixel there.
    auto point_pixel = [&](int i) {
        GLdouble wx, wy, wz;
        gluProject(si.intro_data[i][0], si.intro_data[i][1], -INTRO_TITLE_DEPTH, model, proj, view, &wx, &wy, &wz);
        return pixel((int)wx, (int)wy);
    };
    // Colours match within 12 per channel; alpha is ignored.
    auto is = [](rgba p, rgba want) { return std::abs(p.r - want.r) < 12 && std::abs(p.g - want.g) < 12 && std::abs(p.b - want.b) < 12; };

    struct row {
        int counter;
        int drawn;    // points 0 .. drawn - 1 are on screen
        int green[2]; // points drawn green (-1: none)
    };
    // Counter n draws points 0 to n, with point n green; -1 draws nothing, and any counter past 93
    // holds at 94 points with point 93 green.
    const row rows[] = {{-1, 0, {-1, -1}}, {0, 1, {0, -1}}, {50, 51, {50, -1}}, {93, 94, {93, -1}}, {200, 94, {93, -1}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.counter);
        clear();
        si.print_intro(r.counter);
        for (int i = 0; i < INTRO_POINTS; i++) {
            const rgba p = point_pixel(i);
            // In this final state every point must land inside the window.
            if (r.counter == 200) {
                GLdouble wx, wy, wz;
                gluProject(si.intro_data[i][0], si.intro_data[i][1], -INTRO_TITLE_DEPTH, model, proj, view, &wx, &wy, &wz);
                EXPECT_TRUE(wx > 0 && wx < GFX_WINDOW_W && wy > 0 && wy < GFX_WINDOW_H) << "point " << i << " off screen";
            }
            if (i >= r.drawn) {
                EXPECT_FALSE(lit(p)) << i;
            } else if (i == r.green[0] || i == r.green[1]) {
                EXPECT_TRUE(is(p, INTRO_GREEN)) << i << ": " << p.r << "," << p.g << "," << p.b;
            } else {
                EXPECT_TRUE(is(p, WHITE)) << i;
            }
        }
    }
}

// A trail of the menu battle can run behind any line of a menu screen: every line
// must still read, so inside each line's box a pixel is either the text itself or
// darkened well below it, whatever colour the trail has.
TEST_F(screens_gl, menu_text_reads_over_a_trail_behind_it) {
    stage_interface si(0, 0, 1, true);
    // The join screen is drawn from a default-built split_screen_menu::menu.
    const split_screen_menu::menu join; // every slot empty
    struct screen {
        const char* name;
        int option;            // -1: the split-screen join screen
        bool quit_prompt;
        std::vector<std::pair<float, float>> rows;  // y of each line checked, and its scale
    };
    // Main rows are 19 units apart from 190, plus the quit prompt at 48; option rows are 24 apart
    // from 170, plus a line at 65; join rows are 30 apart from 185.
    std::vector<std::pair<float, float>> main_rows, option_rows, join_rows;
    for (int i = 0; i < 7; i++) main_rows.push_back({190.0f - 19.0f * i, 1.6f});
    main_rows.push_back({48.0f, QUIT_PROMPT_SCALE});
    for (int i = 0; i < 4; i++) option_rows.push_back({170.0f - 24.0f * i, 1.5f});
    option_rows.push_back({65.0f, 1.3f});
    for (int i = 0; i < 4; i++) join_rows.push_back({185.0f - 30.0f * i, 1.5f});
    const screen screens[] = {
        {"main page", 0, true, main_rows},
        {"graphics and sound", 31, false, option_rows},
        {"join screen", -1, false, join_rows},
    };
    // Trails in red, white and cyan, each at full alpha.
    const rgba trails[] = {{255, 40, 40, 255}, {255, 255, 255, 255}, {0, 255, 255, 255}};
    for (const screen& s : screens) {
        for (const rgba& trail : trails) {
            SCOPED_TRACE(std::string(s.name) + ", trail " + std::to_string(trail.r) + "," + std::to_string(trail.g) +
                         "," + std::to_string(trail.b));
            clear();
            // the trail fills the whole screen, so it stands behind every line
            begin_2d();
            glColor4ub((GLubyte)trail.r, (GLubyte)trail.g, (GLubyte)trail.b, 255);
            glBegin(GL_QUADS);
            glVertex2f(0, 0);
            glVertex2f(480, 0);
            glVertex2f(480, 272);
            glVertex2f(0, 272);
            glEnd();
            end_2d();
            si.actual_option = s.option < 0 ? 0 : s.option;
            if (s.option < 0)
                join.print_join_screen(false, key_bindings());
            else
                si.print_menu_interface(1000, 0, true, 0, 100, false, s.quit_prompt);
            for (const auto& row : s.rows) {
                SCOPED_TRACE("line at y " + std::to_string(row.first));
                // A line's box runs from 0.4 scaled units above its y to 5.4 below it: row 0 of
                // the main page, at y 190 and scale 1.6, spans 181.36 to 190.64.
                const float top = row.first + 0.4f * row.second, bottom = row.first - 5.4f * row.second;
                // inside every checked line, whose backdrop reaches at least from x 130 to 200
                const int px0 = 140 * GFX_WINDOW_W / 480, px1 = 190 * GFX_WINDOW_W / 480;
                // Units map to pixels by GFX_WINDOW_H / 272 vertically and GFX_WINDOW_W / 480
                // horizontally; adding 1 moves the bottom edge up one pixel into the box.
                const int py0 = (int)(bottom * GFX_WINDOW_H / 272.0f) + 1, py1 = (int)(top * GFX_WINDOW_H / 272.0f);
                std::vector<unsigned char> buf((size_t)(px1 - px0) * (py1 - py0) * 4);
                // Rows are packed with no padding, so the size of buf matches the read exactly.
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(px0, py0, px1 - px0, py1 - py0, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
                int text = 0, muddy = 0;
                for (size_t i = 0; i < buf.size(); i += 4) {
                    // Each pixel is classed by its brightest channel: 100 or more counts as text,
                    // 81 to 99 as muddy, and 80 or less as dark background.
                    const int hi = std::max(buf[i], std::max(buf[i + 1], buf[i + 2]));
                    if (hi >= 100) text++;  // an empty slot's grey is the dimmest text
                    else if (hi > 80) muddy++;
                }
                EXPECT_GT(text, 0) << "no text";
                EXPECT_EQ(muddy, 0) << "background pixels too bright to read the text over";
                // and the trail itself is not left at full strength anywhere in the line
                int bright_trail = 0;
                // A pixel whose summed channel difference from the trail colour is under 20 means
                // the trail shows through at full strength.
                for (size_t i = 0; i < buf.size(); i += 4)
                    if (std::abs(buf[i] - trail.r) + std::abs(buf[i + 1] - trail.g) + std::abs(buf[i + 2] - trail.b) < 20)
                        bright_trail++;
                EXPECT_EQ(bright_trail, 0);
            }
        }
    }
}
