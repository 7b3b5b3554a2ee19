// brelion_rounds.cpp - the game object's rounds: the player and enemies placed, navigation, combat and the stage's end.
#include "brelion.h"

#include <cassert>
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
#include "state_hash.h"
#include "stage_interface.h"
#include "terrain.h"
#include "text_backdrop.h"
#include "brelion_detail.h"

using namespace brelion_detail;

// ---------------------------------------------------------------------------
// Rounds

void brelion::load_proton(bool) {
    // Without a terrain nothing changes. Otherwise the old player is deleted before a new one
    // takes its place, and it shares the game's random source.
    if (!stage_terrain) return;
    delete proton;
    proton = new player();
    proton->random = &random;
    proton->change_color(user_color);
    int s = stage_terrain->start_face;
    // A start face outside 0..count-1 falls back to face 0.
    if (s < 0 || s >= stage_terrain->count) s = 0;
    plane* f = face_at(stage_terrain, s);
    // A missing face leaves the start position unset. The player is only restarted and never given
    // the planes through init.
    if (!f) {
        proton->restart();
        return;
    }
    proton->start_face = s;
    proton->face = s;
    proton->start_orientation = f->orientation;
    // The menu turns the start heading one step past the face's orientation; every other stage
    // turns it two steps back. For example, orientation 3 gives 4 on the menu and 1 elsewhere.
    proton->start_heading = actual_stage == STAGE_MENU ? f->orientation + 1 : f->orientation - 2;
    // The start point is the face's centre. For a face of size 8, h is 4, so the world point comes
    // from origin_u + 4 and origin_v + 4 on that face's axis and level.
    int h = f->size / 2;
    face_to_world(f->axis, f->level, f->origin_u + h, f->origin_v + h, proton->start_x, proton->start_y,
                  proton->start_z);
    // restart runs only after every start value is set, and init then gets the terrain's planes.
    proton->restart();
    proton->init(stage_terrain->planes);
}

// A null enemy or a missing face leaves everything untouched.
void brelion::place_enemy(enemy* e, int face_index) {
    plane* f = face_at(stage_terrain, face_index);
    if (!e || !f) return;
    e->random = &random;
    int o = f->orientation;
    e->start_orientation = e->orientation = o;
    // Orientations up to 5 give a heading one step past the orientation; larger ones all give 5.
    // For example, 2 gives 3 and 6 gives 5.
    e->start_heading = e->heading = o <= 5 ? o + 1 : 5;
    e->start_face = e->face = face_index;
    // The enemy starts on the cell at index size*size/2, for example cell 32 on a face of size 8.
    piece* start = cell_at(f, f->size * f->size / 2);
    float px, py, pz;
    if (start) {
        px = start->x;
        py = start->y;
        pz = start->z;
    } else {
        piece* first = cell_at(f, 0);
        float half = f->size * 0.5f;
        px = (first ? first->x : 0.0f) + half;
        py = (first ? first->y : 0.0f) + half;
        pz = (first ? first->z : 0.0f) + half;
        float level = static_cast<float>(f->level);
        if (f->axis == AXIS_X) px = level;
        else if (f->axis == AXIS_Y) py = level;
        else pz = level;
    }
    e->set_position(px, py, pz);
    // The start coordinates keep only the truncated integer part of the position.
    e->start_x = static_cast<int>(px);
    e->start_y = static_cast<int>(py);
    e->start_z = static_cast<int>(pz);
    // The piece under the enemy's position is restarted along with it.
    piece* under = cell_at(f, f->find_piece_index(px, py, pz));
    if (under) under->restart();
    e->restart();
    e->init(stage_terrain->planes);
}

// The enemy kind by stage and difficulty: the menu field and anything beyond
// the catalogue fall into the last range.
static int draw_enemy_kind(int stage, int difficulty, game_random& random) {
    // Training always yields kind 0. Difficulty 1 draws from kinds 0-2 up to stage 9 and 0-3
    // after. Otherwise stages up to 2 give 0, up to 9 give 0-1, up to 14 give 0-2, and later ones
    // 0-3. For example, stage 12 at another difficulty takes next() % 3.
    if (stage == STAGE_TRAINING) return 0;
    if (difficulty == 1) return stage <= 9 ? random.next() % 3 : random.next() % 4;
    if (stage <= 2) return 0;
    if (stage <= 9) return random.next() % 2;
    if (stage <= 14) return random.next() % 3;
    return random.next() % 4;
}

void brelion::autoload_eletrons(int n) {
    if (!stage_terrain || stage_terrain->count <= 0) return;
    int count = stage_terrain->count;
    int p = proton ? proton->face : 0;
    int made = 0;
    // At most n attempts are made, and at most MAX_SHIPS - 1 enemies, so that ship_count (enemies
    // plus the player) never passes MAX_SHIPS.
    for (int attempt = 0; attempt < n && made < MAX_SHIPS - 1; ++attempt) {
        int f = random.next() % count;
        // When there is more than one face, a draw of the player's face moves to the next one,
        // wrapping around. With 5 faces and the player on 4, a draw of 4 becomes 0.
        if (count > 1 && f == p) f = (f + 1) % count;
        // A drawn face that doesn't exist falls back to face 0 if that isn't the player's face,
        // and otherwise to the first existing face from 1 up that isn't the player's. When neither
        // is found the attempt is skipped, so fewer than n enemies can be made.
        if (!face_at(stage_terrain, f)) {
            if (p != 0 && face_at(stage_terrain, 0)) {
                f = 0;
            } else {
                f = -1;
                for (int k = 1; k < count; ++k)
                    if (k != p && face_at(stage_terrain, k)) {
                        f = k;
                        break;
                    }
            }
            if (f < 0) continue;
        }
        enemy* e = new enemy();
        // Ship ids count from 1 in slot order. crash_ship hands this id to the terrain's cue.
        e->ship_id = made + 1;
        e->kind = draw_enemy_kind(actual_stage, user_difficulty, random);
        // Kinds 0 to 2 have fixed colours. Any higher kind draws each channel from 0 to 199.
        switch (e->kind) {
        case 0: e->color[0] = 100; e->color[1] = 0; e->color[2] = 0; break;
        case 1: e->color[0] = 220; e->color[1] = 90; e->color[2] = 5; break;
        case 2: e->color[0] = 120; e->color[1] = 0; e->color[2] = 0; break;
        default:
            e->color[0] = random.next() % 200;
            e->color[1] = random.next() % 200;
            e->color[2] = random.next() % 200;
            break;
        }
        e->color[3] = 255;
        place_enemy(e, f);
        // Enemies start dormant; engage_enemy makes them active.
        e->state = SHIP_DORMANT;
        delete eletrons[made];  // callers clear the slots; never leak one that was left
        eletrons[made] = e;
        ++made;
    }
    // The count covers the player as well. Three enemies made gives ship_count 4 and eletrons_left
    // 3.
    ship_count = made + 1;
    eletrons_left = made;
    destroyed_count = 0;
    engaged_count = 0;
    show_enemies_left(this);
}

// During combat a new enemy is never loaded.
void brelion::load_new_enemy() {
    if (play_mode == PLAY_COMBAT) return;
    for (enemy*& e : eletrons) {
        delete e;
        e = nullptr;
    }
    // autoload_eletrons overwrites ship_count with made + 1. If its single attempt finds no face,
    // ship_count ends at 1.
    ship_count = 2;
    autoload_eletrons(1);
    play_mode = PLAY_NAVIGATION;
    show_message("navigation mode", 255);
    round_result = ROUND_RUNNING;
    engaged_count = 0;
    engaged_index = 0;
    destroyed_count = 0;
    if (proton) {
        // The player is set active again at draw size 0 and alpha 100.
        proton->state = SHIP_ACTIVE;
        proton->draw_size = 0.0f;
        proton->draw_alpha = 100.0f;
    }
}

// Trails, the player and every enemy are all moved forward by the same elapsed time.
void brelion::advance_clocks(int elapsed_ms) {
    if (stage_terrain) stage_terrain->age_trails(elapsed_ms);
    if (proton) proton->advance(elapsed_ms);
    for (enemy* e : eletrons)
        if (e) e->advance(elapsed_ms);
}

void brelion::crash_ship(ship* s, int effect) {
    assert(s);
    s->explode();
    if (stage_terrain) stage_terrain->fire_up_cue(s->ship_id);
    play(mixer, effect);
}

// Coming from navigation, the field switches to combat and takes the enemy's colour. Coming from
// combat, the enemy only joins. engaged_count grows with each call, and engaged_index keeps the
// latest enemy.
void brelion::engage_enemy(int index, bool from_navigation) {
    assert(index >= 0 && index < MAX_SHIPS && eletrons[index] && stage_terrain);
    enemy* e = eletrons[index];
    if (from_navigation) {
        play_mode = PLAY_COMBAT;
        // the tutorial's own words keep the message line
        if (status != STATUS_TUTORIAL) show_message("combat mode", 255);
        stage_terrain->combat_mode();
        stage_terrain->change_color(e->color[0], e->color[1], e->color[2], 255);
    }
    e->state = SHIP_ACTIVE;
    engaged_count += 1;
    engaged_index = index;
    play(mixer, EFFECT_COMBAT_BEGIN);
}

// Every dormant enemy on the player's face joins the fight; met in navigation, each one
// turns the field to combat in its colour.
static void engage_enemies_met(brelion* game, bool from_navigation) {
    // Only the slots in use are visited: ship_count 4 gives j from 0 to 2.
    for (int j = 0; j <= game->ship_count - 2 && j < MAX_SHIPS; ++j)
        if (meets_player(game->eletrons[j], game->proton)) game->engage_enemy(j, from_navigation);
}

// Each call takes one point. The score is shown zero-padded to six digits, so 1234 shows as
// "001234".
void brelion::decrement_score() {
    score -= 1;
    snprintf(score_text, sizeof score_text, "%06d", score);
    show_text(interface, BUTTON_SCORE, score_text, -1);
}

// The explosion sound is placed by the camera eye as listener and the ship's position as source.
static void explosion_at(sound_mixer* mixer, const camera* listener, const ship* s) {
    assert(mixer && listener);
    mixer->play_explosion(listener->eye[0], listener->eye[1], listener->eye[2], s->x, s->y, s->z);
}

game_status brelion::navigate() {
    // While the player is appearing, the round waits and the status stays as it is.
    if (!proton || !stage_terrain || proton->state == SHIP_APPEARING) return status;
    // A lost round stops the player and keeps the loss text on the message line.
    if (round_result == ROUND_LOST) {
        proton->state = SHIP_STOPPED;
        show_message(LOSS_TEXT, -1, true);
        return STATUS_CRASHED;
    }
    proton->move(stage_terrain->planes, play_mode);
    corner_sound(mixer, proton, true);
    // true here means the first enemy met switches the field to combat.
    engage_enemies_met(this, true);
    return status;
}

game_status brelion::combat() {
    if (!proton || !stage_terrain) return status;
    if (round_result == ROUND_LOST) {
        proton->state = SHIP_STOPPED;
        show_message(LOSS_TEXT, -1, true);
        return STATUS_CRASHED;
    }
    // A nonzero result from move means the player crashed, and the round is lost.
    int r = proton->move(stage_terrain->planes, play_mode);
    corner_sound(mixer, proton, true);
    if (r != 0) {
        crash_ship(proton, EFFECT_PLAYER_CRASH);
        round_result = ROUND_LOST;
        over_buttons_shown = false;
        show_message(LOSS_TEXT, -1, true);
        explosion_at(mixer, scene_camera, proton);
        return STATUS_CRASHED;
    }
    // Each tick survived in combat costs one point.
    decrement_score();
    engage_enemies_met(this, false);
    // With no enemy slots in use there is nothing to move.
    if (ship_count <= 1) return status;
    enemy* last = nullptr;
    for (int j = 0; j <= ship_count - 2 && j < MAX_SHIPS; ++j) {
        enemy* e = eletrons[j];
        if (!e || e->state != SHIP_ACTIVE) continue;
        // Only active enemies move. A nonzero result means that enemy crashed.
        if (e->move(stage_terrain->planes, proton->orientation) == 0) continue;
        crash_ship(e, EFFECT_SHIP_DESTROYED);
        destroyed_count += 1;
        eletrons_left = eletrons_left > 0 ? eletrons_left - 1 : 0;
        show_enemies_left(this);
        explosion_at(mixer, scene_camera, e);
        // Once every enemy made is destroyed, the last one is kept for the outro. With ship_count
        // 4, that happens at the third destruction.
        if (destroyed_count >= ship_count - 1) {
            last = e;
            break;
        }
        // When no active enemy is left but dormant ones remain, the field goes back to navigation
        // in the terrain's own colour.
        bool fighting = false;
        for (int k = 0; k <= ship_count - 2 && k < MAX_SHIPS; ++k)
            if (eletrons[k] && eletrons[k]->state == SHIP_ACTIVE) fighting = true;
        if (!fighting) {
            play_mode = PLAY_NAVIGATION;
            stage_terrain->navigation_mode();
            stage_terrain->change_color(stage_terrain->color[0], stage_terrain->color[1], stage_terrain->color[2], 255);
            show_message("navigation mode", 255);
        }
    }
    if (!last) return status;
    // A won training round ends in STATUS_CRASHED with "you win"; stage_over then returns training
    // to play.
    if (actual_stage == STAGE_TRAINING) {
        round_result = ROUND_TRAINING_WON;
        show_message("you win", 255);
        request_status(STATUS_CRASHED);
        return STATUS_CRASHED;
    }
    // Any other won stage turns the field white and moves to the clear.
    stage_terrain->change_color(255, 255, 255, 255);
    tick_interval = TICK_MENU;
    if (status != STATUS_STAGE_OVER) level_complete(last);
    return status;
}

void brelion::level_complete(enemy* last) {
    if (status == STATUS_STAGE_OVER) {
        tick_interval = TICK_MENU;
        return;
    }
    new_high_score = false;
    // Stage n keeps its record in miniature n - 1.
    int i = actual_stage - 1;
    miniature* m = i >= 0 && i < stage_count() && i < MINIATURE_SLOTS ? miniatures[i] : nullptr;
    // The first clear sets the record: a plain "stage clear", there was nothing to beat.
    // Only a later clear that beats it is a new high score.
    const bool first = m && m->best_score == kNoBestScore;
    // A replay never changes the record. Progress is saved only when the record changes: a best of
    // 500 beaten by 620 is a new high score, while a first clear records the score as plain "stage
    // clear".
    if (m && !replaying && (first || m->best_score < score)) {
        m->best_score = score;
        new_high_score = !first;
        save_progress();
    }
    show_message(new_high_score ? "new high score" : "stage clear", 255);
    play(mixer, new_high_score ? EFFECT_NEW_HIGH_SCORE : EFFECT_STAGE_CLEAR);
    request_status(STATUS_STAGE_OVER);
    // The outro starts again from its first leg, and the buttons are to be shown anew.
    outro_step = 0;
    over_buttons_shown = false;
    // The chase camera turns to the last enemy destroyed, and that position becomes the outro's
    // target.
    if (proton && proton->chase_camera && last) {
        outro_target[0] = last->x;
        outro_target[1] = last->y;
        outro_target[2] = last->z;
        camera* cam = proton->chase_camera;
        cam->set_coordinates(cam->eye[0], cam->eye[1], cam->eye[2], last->x, last->y, last->z);
    }
}

// Runs each tick.
void brelion::stage_over() {
    tick_interval = TICK_MENU;
    // Training waits until the explosion ends (the player's after a loss, enemy 0's after a win).
    // It then removes the enemies, returns the field to navigation and goes back to play.
    if (actual_stage == STAGE_TRAINING) {
        if (round_result == ROUND_LOST && proton && proton->state == SHIP_EXPLODING) return;
        if (round_result == ROUND_TRAINING_WON && eletrons[0] && eletrons[0]->state == SHIP_EXPLODING) return;
        remove_enemies();
        if (stage_terrain) {
            stage_terrain->navigation_mode();
            stage_terrain->change_color(stage_terrain->color[0], stage_terrain->color[1], stage_terrain->color[2], 255);
        }
        play_mode = PLAY_NAVIGATION;
        request_status(STATUS_PLAYING);
        return;
    }
    camera* cam = proton ? proton->chase_camera : nullptr;
    request_status(STATUS_STAGE_OVER);
    if (round_result == ROUND_LOST) {
        // The camera eases one step per tick toward the park point. move_camera is true on
        // arrival, and with no camera it goes straight on.
        if (cam && !move_camera(cam, OUTRO_PARK, OUTRO_PARK, OUTRO_PARK, 1)) return;
        // The loss buttons appear only once per stage end.
        if (over_buttons_shown) return;
        over_buttons_shown = true;
        assert(interface && interface->buttons[BUTTON_RETRY]);
        interface->activate_buttons(LOSS_BUTTONS, 2);
        button* retry = interface->buttons[BUTTON_RETRY];
        retry->visible = true;
        retry->active = true;
        show_text(interface, BUTTON_RETRY, "try again", -1);
        play(mixer, EFFECT_PLAYER_CRASH);
        return;
    }
    if (cam) {
        // A won stage's outro has two legs. First the camera goes to an offset of (-3, +2, -3)
        // from the target, so a target of (10, 5, 10) gives an eye at (7, 7, 7). Then it goes to
        // the park point.
        if (outro_step == 0) {
            if (move_camera(cam, outro_target[0] - 3, outro_target[1] + 2, outro_target[2] - 3, 1)) outro_step = 1;
            return;
        }
        if (!move_camera(cam, OUTRO_PARK, OUTRO_PARK, OUTRO_PARK, 1)) return;
    }
    // The clear buttons appear only once per stage end.
    if (over_buttons_shown) return;
    over_buttons_shown = true;
    assert(interface);
    interface->activate_buttons(CLEAR_BUTTONS, 2);
}

namespace {

// A presence flag comes first, so a missing ship still adds one word. The position enters as
// truncated integers.
void mix_ship(uint32_t& h, const ship* s) {
    hash_word(h, s ? 1u : 0u);
    if (!s) return;
    hash_word(h, (uint32_t)(int)s->x);
    hash_word(h, (uint32_t)(int)s->y);
    hash_word(h, (uint32_t)(int)s->z);
    hash_word(h, (uint32_t)s->heading);
    hash_word(h, (uint32_t)s->face);
    hash_word(h, (uint32_t)s->state);
}

} // namespace

// The words are mixed in a fixed order, and any change to that order gives different checksums for
// the same state.
uint32_t brelion::round_checksum() const {
    uint32_t h = STATE_HASH_START;
    hash_word(h, (uint32_t)status);
    hash_word(h, (uint32_t)actual_stage);
    hash_word(h, (uint32_t)score);
    hash_word(h, (uint32_t)round_result);
    hash_word(h, (uint32_t)play_mode);
    // An inactive tutorial is hashed as step -1.
    hash_word(h, (uint32_t)(tutorial_active ? tutorial_step : -1));
    hash_word(h, (uint32_t)ship_count);
    mix_ship(h, proton);
    // Each enemy slot in use adds its ship state and, when present, its kind.
    for (int i = 0; i < ship_count - 1 && i < MAX_SHIPS; ++i) {
        mix_ship(h, eletrons[i]);
        if (eletrons[i]) hash_word(h, (uint32_t)eletrons[i]->kind);
    }
    // The terrain's trails go into the checksum as well.
    if (stage_terrain) stage_terrain->hash_trails(h, true);
    return h;
}
