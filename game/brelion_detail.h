// brelion_detail.h - what the game object's files share: layout and pacing constants and small lookups.
#pragma once

#include <cassert>
#include <cstdio>

#include "brelion.h"
#include "button.h"
#include "plane.h"
#include "piece.h"
#include "player.h"
#include "ship.h"
#include "sound_mixer.h"
#include "stage_interface.h"
#include "terrain.h"

namespace brelion_detail {

// Eye height of the browser view of each row of five miniatures; the rows are
// not evenly spaced, and the custom stage sits below them all.
const int BROWSER_ROW_EYE_HEIGHT[5] = {4, -12, -28, -42, -56};
constexpr int CUSTOM_MINIATURE_EYE_HEIGHT = -70;
constexpr int MINIATURE_ROW_STEP = 16;
constexpr int CUSTOM_MINIATURE_Y = -80;

// The custom stage has the row below the wall to itself. However its cubes are
// spread, it is shown like a catalogue stage: turning about (0, -80, 0), shrunk
// until no box reaches further than this from there, and seen from 12 in front.
// The reach keeps the whole model between the browser's captions and its key hints.
constexpr float CUSTOM_PREVIEW_REACH = 2.8f;
constexpr int CUSTOM_VIEW_DISTANCE = 12;

// The browser camera glides at two tenths of a unit per tick on each axis, so
// from one miniature to its neighbour in 80 ticks. A glide onto the custom stage,
// or off it, takes no longer than that, however far apart the two stand.
constexpr int BROWSER_GLIDE_SPEED = 2;
constexpr int NEIGHBOUR_GLIDE_TICKS = MINIATURE_ROW_STEP * 10 / BROWSER_GLIDE_SPEED;

// The stage start leaves the countdown at this many ticks before play.
constexpr int START_COUNTDOWN = 25;
constexpr int COUNTDOWN_RESET = 10;
constexpr int INTRO_LAST_POINT = 93;
constexpr int CREDITS_PAGE_TICKS = 100;

constexpr float TICK_MENU = 30.0f;
constexpr float TICK_EASY = 75.0f;
constexpr float TICK_HARD = 55.0f;

// The fly-in eye starts this far out along the diagonal and comes in to the
// chase position in three legs, each ending the tick it arrives.
constexpr float FLY_IN_START = 8.0f;
const float FLY_IN_LEGS[3] = {3.76f, 1.04f, 0.0f};
constexpr float APPEAR_SIZE = 3.0f;
// The shell that shrinks onto the ship as the count starts begins half
// see-through: at full alpha its first frames cover the middle of the view,
// the count's digit with it, in one white block.
constexpr float APPEAR_ALPHA = 128.0f;
constexpr float OUTRO_PARK = -20.0f;

// The message line of a round stays this long, then fades out over the second span.
constexpr int MESSAGE_HOLD_MS = 3000;
constexpr int MESSAGE_FADE_MS = 600;
const char* const LOSS_TEXT = "you lose";

const int MENU_BUTTONS[4] = {7, 8, 9, 10};
const int LOSS_BUTTONS[2] = {BUTTON_RETRY, 13};
const int CLEAR_BUTTONS[2] = {16, 13};

inline void show_text(stage_interface* ui, int index, const char* text, int fade) {
    assert(ui);
    assert(index >= 0 && index < INTERFACE_BUTTONS && ui->buttons[index]);
    ui->buttons[index]->load_text(text, fade);
}

inline void play(sound_mixer* mixer, int effect) {
    assert(mixer);
    mixer->play_effect(effect);
}

inline plane* face_at(terrain* field, int index) {
    if (!field || index < 0 || index >= field->count || index >= kMaxFaces) return nullptr;
    return field->planes[index];
}

inline piece* cell_at(plane* face, int number) {
    if (!face || number < 0 || number >= kMaxFaceCells) return nullptr;
    return face->pieces[number];
}

inline float tick_for(int difficulty) { return difficulty == 1 ? TICK_HARD : TICK_EASY; }

// A bent crossing changes both the face and the travel direction in one step.
inline bool crossed_bent_edge(const ship* s) {
    return s->face != s->last_face && s->direction != s->last_direction;
}

// A dormant enemy waiting on the face the player has just reached joins the fight.
inline bool meets_player(const ship* e, const ship* p) {
    return e && p && e->face == p->face && e->state == SHIP_DORMANT;
}

// Effect 7 and the stereo sweep after the player crossed a bent edge.
inline void corner_sound(sound_mixer* mixer, const player* p, bool warp) {
    assert(mixer);
    if (!crossed_bent_edge(p)) return;
    mixer->play_effect(EFFECT_CORNER);
    if (warp) mixer->trigger_corner_warp(p->direction < 0 ? -1 : 1);
}

// The HUD's count of enemies left follows eletrons_left.
inline void show_enemies_left(brelion* game) {
    snprintf(game->eletrons_left_text, sizeof game->eletrons_left_text, "%02d", game->eletrons_left);
    show_text(game->interface, BUTTON_ENEMIES, game->eletrons_left_text, -1);
}

} // namespace brelion_detail

