// brelion_tutorial.cpp - the game object's tutorial.
#include "brelion.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_opengl.h>

#include "button.h"
#include "camera.h"
#include "custom_stage.h"
#include "enemy.h"
#include "game_data.h"
#include "glinterface.h"
#include "menu_battle.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "save_data.h"
#include "sound_mixer.h"
#include "stage_interface.h"
#include "terrain.h"
#include "text_backdrop.h"
#include "brelion_detail.h"

using namespace brelion_detail;

// ---------------------------------------------------------------------------
// Tutorial

namespace {

// What each step says: the keyboard's words, and a touch screen's where the
// two differ. Null = the step shows nothing new.
struct tutorial_line {
    // The keyboard text, and the one the step shows when it is not touch-specific.
    const char* keys;
    // When this is null, touch input falls back to keys.
    const char* touch;
};

// Indexed by tutorial step. Step 17's words come from tutorial_text according to how the fight
// ended.
const tutorial_line TUTORIAL_LINES[20] = {
    {nullptr, nullptr},                                                  // 0: the fly-in welcomed
    {"you are this blinking cube", nullptr},                             // 1
    {"look, you have a tail", nullptr},                                  // 2
    {"and these colored squares are your guides", nullptr},              // 3
    {"red ones point left, blue ones point right", nullptr},             // 4
    {"press <a> or the left arrow to turn left", "tap the left part of the screen to turn left"}, // 5
    {"now press <d> or the right arrow to turn right", "now tap the right part to turn right"},   // 6
    {"ok, good. practice a bit ...", nullptr},                           // 7
    {"navigation mode done, let's see combat mode", nullptr},            // 8
    {"now i will load an enemy. press <enter> to do it", "now i will load an enemy. tap next to do it"}, // 9
    {"drive onto the colored face, the enemy waits there", nullptr},     // 10
    {"there it is, he also has a tail ...", nullptr},                    // 11
    {"his tail is growing, and so is yours ...", nullptr},               // 12
    {nullptr, nullptr},                                                  // 13: never shown
    {"your mission: don't crash into any tail", nullptr},                // 14
    {"press <enter> when ready to fight", "tap next when ready to fight"}, // 15
    {"combat mode", nullptr},                                            // 16
    {nullptr, nullptr},                                                  // 17: by the fight's end
    {"remember, left and right are relative to you ...", nullptr},       // 18
    {nullptr, nullptr},                                                  // 19: the stage starts
};

} // namespace

// Steps 5 and 6 wait for the turn they ask for, 10 for the enemy's face, 16 for the fight's end.
bool tutorial_takes_next(int step) {
    // False only for the four steps that move on by themselves.
    return step != TUTORIAL_STEP_TURN_LEFT && step != TUTORIAL_STEP_TURN_RIGHT && step != TUTORIAL_STEP_MEET_ENEMY &&
           step != TUTORIAL_STEP_FIGHT;
}

// A turn advances the tutorial only when it is the one the current step asks for.
void brelion::tutorial_turned(int turn) {
    if ((tutorial_step == TUTORIAL_STEP_TURN_LEFT && turn == TURN_LEFT) ||
        (tutorial_step == TUTORIAL_STEP_TURN_RIGHT && turn == TURN_RIGHT))
        step_tutorial();
}

const char* tutorial_text(int step, int round_result, bool touch) {
    // Step 17 is answered before the range check, and its text is chosen by the round result.
    if (step == 17) return round_result == ROUND_LOST ? "you lose, better luck next time" : "you win, congratulations";
    if (step < 0 || step >= 20) return nullptr;
    const tutorial_line& line = TUTORIAL_LINES[step];
    // Touch input uses the touch text where a step has one, and the keyboard text otherwise.
    return touch && line.touch ? line.touch : line.keys;
}

namespace {

// "<a>" for the key A: how the tutorial's lines name a key.
std::string tutorial_key(int key) {
    // The key name is lowercased inside angle brackets. A null name gives "<?>".
    const char* name = key_name(key);
    std::string text = "<";
    for (const char* p = name ? name : "?"; *p; ++p) text += (char)std::tolower((unsigned char)*p);
    return text + ">";
}

} // namespace

// The first mention of each default turn key is replaced by the key the player has bound. A null
// text gives an empty string.
std::string tutorial_text(int step, int round_result, bool touch, const key_bindings& keys) {
    const char* words = tutorial_text(step, round_result, touch);
    if (!words) return std::string();
    std::string text = words;
    // Only the first occurrence of each key name in the text is replaced.
    for (int id : {BIND_SOLO_LEFT, BIND_SOLO_RIGHT}) {
        const std::string from = tutorial_key(key_bindings::default_key(id));
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), tutorial_key(keys.key(id)));
    }
    return text;
}


void brelion::step_tutorial() {
    tutorial_timer = 0;
    // Step 12 jumps straight to 14, so step 13 never shows.
    if (tutorial_step == 12) {
        tutorial_step = 14;
        show_message(tutorial_text(14, round_result, touch_last, keys).c_str(), 255);
        return;
    }
    tutorial_step += 1;
    switch (tutorial_step) {
    case 1:
        // The player starts appearing from its cube size at alpha 0.
        if (proton) proton->begin_appear(proton->cube_size, 0.0f);
        break;
    case TUTORIAL_STEP_MEET_ENEMY:
        // The view in use is kept so that meeting the enemy can bring it back.
        load_new_enemy();
        // the enemy's face is out of sight behind the chase camera: the overview shows where it is
        tutorial_view_before = view_mode;
        view_mode = VIEW_OVERVIEW;
        break;
    // Step 18 restarts.
    case 18: restart(); break;
    // Step 19 ends the tutorial and enters the stage that change_stage(1, true) yields. Returning
    // here keeps step -1's empty text off the message line.
    case 19:
        tutorial_active = false;
        tutorial_step = -1;
        enter_status(change_stage(1, true));
        return;
    default: break;
    }
    const std::string text = tutorial_text(tutorial_step, round_result, touch_last, keys);
    // A step with no text leaves the current message in place.
    if (!text.empty()) show_message(text.c_str(), 255);
}

// Runs each tick and drives the player only on the steps that need it.
void brelion::tutorial() {
    tick_interval = TICK_MENU;
    if (!proton || !stage_terrain) return;
    plane** faces = stage_terrain->planes;
    switch (tutorial_step) {
    // These steps hold still until the player moves the tutorial on.
    case 0: case 1: case 11: case 14: case 15: case 17: case 18: return;
    case TUTORIAL_STEP_FIGHT: {
        tick_interval = tick_for(user_difficulty);
        int r = proton->move(faces, play_mode);
        corner_sound(mixer, proton, false);
        enemy* e = eletrons[0];
        // Either crash ends the fight and moves on to step 17. The round result chooses that
        // step's text.
        if (r != 0) {
            crash_ship(proton, EFFECT_SHIP_DESTROYED);
            round_result = ROUND_LOST;
            step_tutorial();
        } else if (e && e->move(faces, proton->orientation) != 0) {
            crash_ship(e, EFFECT_SHIP_DESTROYED);
            round_result = ROUND_TRAINING_WON;
            step_tutorial();
        }
        return;
    }
    default: break;
    }
    // the driving steps, and the self-advancing 10 and 12 on top of them
    tick_interval = tick_for(user_difficulty);
    proton->move(faces, play_mode);
    corner_sound(mixer, proton, false);
    enemy* e = eletrons[0];
    // On step 10, meeting the enemy starts the fight and brings the saved view back. The step
    // advances after the active enemy has moved on two ticks.
    if (tutorial_step == TUTORIAL_STEP_MEET_ENEMY && e) {
        if (meets_player(e, proton)) {
            engage_enemy(0, true);
            view_mode = tutorial_view_before;
        }
        if (e->state == SHIP_ACTIVE) {
            e->move(faces, proton->orientation);
            tutorial_timer += 1;
        }
        if (tutorial_timer >= 2) step_tutorial();
    } else if (tutorial_step == 12 && e && e->state == SHIP_ACTIVE) {
        if (tutorial_timer == 0) e->change_direction(TURN_RIGHT);
        e->move(faces, proton->orientation);
        tutorial_timer += 1;
        if (tutorial_timer >= 2) step_tutorial();
    }
}
