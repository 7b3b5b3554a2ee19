// game_invariants.h - what must hold of the game object after every tick; shared by the fuzzers and random play.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "brelion.h"
#include "button.h"
#include "camera.h"
#include "enemy.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "sound_mixer.h"
#include "split_screen_match.h"
#include "stage_interface.h"
#include "terrain.h"

namespace reliability {

// Every status is named, so -Wswitch tells when a new one is missing here.
inline bool known_status(game_status s) {
    switch (s) {
    case STATUS_PLAYING: case STATUS_CRASHED: case STATUS_COUNTDOWN: case STATUS_FLY_IN:
    case STATUS_MENU: case STATUS_STAGE_OVER: case STATUS_BROWSER: case STATUS_TUTORIAL:
    case STATUS_MENU_RETURN: case STATUS_IDLE: case STATUS_CREDITS: case STATUS_SPLIT_JOIN:
    case STATUS_SPLIT_MAP: case STATUS_SPLIT_MATCH: case STATUS_SPLIT_OVER: case STATUS_INTRO:
        return true;
    case STATUS_COUNT:
        return false;
    }
    return false; // a number no status has
}

inline bool known_stage(const brelion& g, int stage) {
    return (stage >= 1 && stage <= g.stage_count()) || stage == STAGE_MENU || stage == STAGE_TRAINING ||
           stage == STAGE_BROWSER || stage == STAGE_SPLIT;
}

// "" when the ship stands exactly on a cell of its current face. A field without
// faces has no cells, so nobody can stand anywhere on it.
inline std::string ship_on_field(const terrain* field, const ship* s, const std::string& who) {
    if (!s || !field || field->faces_in_use() == 0) return "";
    if (s->face < 0 || s->face >= field->faces_in_use())
        return who + " on face " + std::to_string(s->face) + " of " + std::to_string(field->count);
    const plane* f = field->planes[s->face];
    if (!f) return who + " on a missing face " + std::to_string(s->face);
    int k = f->find_piece_index(s->x, s->y, s->z);
    const piece* c = (k >= 0 && k < kMaxFaceCells) ? f->pieces[k] : nullptr;
    if (!c || c->x != s->x || c->y != s->y || c->z != s->z) {
        char where[96];
        std::snprintf(where, sizeof where, " at (%g, %g, %g) is on no cell of face %d", s->x, s->y, s->z, s->face);
        return who + where;
    }
    return "";
}

// Touches every object a pointer slot names, so that a slot left pointing at a
// deleted object shows up under AddressSanitizer at the tick that left it.
inline int touch_slots(const brelion& g, const split_screen_match::match* match) {
    int sum = 0;
    if (g.scene_camera) sum += (int)g.scene_camera->eye[0];
    if (g.interface) {
        sum += g.interface->actual_option;
        for (const button* b : g.interface->buttons)
            if (b) sum += b->glyphs[0];
    }
    if (g.mixer) sum += g.mixer->volume;
    for (const miniature* m : g.miniatures)
        if (m) sum += m->cube_count;
    if (g.stage_terrain) {
        for (int i = 0; i < g.stage_terrain->faces_in_use(); ++i)
            if (g.stage_terrain->planes[i]) sum += g.stage_terrain->planes[i]->orientation;
    }
    if (g.proton) sum += g.proton->state;
    for (const enemy* e : g.eletrons)
        if (e) sum += e->state;
    for (int slot = 0; slot < split_screen_menu::SLOT_COUNT && match; ++slot)
        if (const player* p = match->player_at_slot(slot)) sum += p->state;
    return sum;
}

// "" when every invariant of the game object, and of the split-screen match beside it when
// there is one, holds; else the first broken one.
inline std::string check_game(const brelion& g, const split_screen_match::match* match = nullptr) {
    (void)touch_slots(g, match);
    if (!known_status(g.status)) return "status " + std::to_string(g.status) + " is not a known status";
    if (!known_stage(g, g.actual_stage)) return "actual_stage " + std::to_string(g.actual_stage) + " is not a known stage";
    if (g.ship_count < 1 || g.ship_count > MAX_SHIPS)
        return "ship_count " + std::to_string(g.ship_count) + " outside 1.." + std::to_string(MAX_SHIPS);

    std::string bad = ship_on_field(g.stage_terrain, g.proton, "proton");
    if (!bad.empty()) return bad;
    int in_use = g.ship_count - 1;
    int racing = 0;
    for (int j = 0; j < MAX_SHIPS; ++j) {
        const enemy* e = g.eletrons[j];
        if (j >= in_use) {
            if (e) return "enemy slot " + std::to_string(j) + " filled beyond ship_count " + std::to_string(g.ship_count);
            continue;
        }
        if (!e) return "enemy slot " + std::to_string(j) + " empty below ship_count " + std::to_string(g.ship_count);
        bad = ship_on_field(g.stage_terrain, e, "enemy " + std::to_string(j));
        if (!bad.empty()) return bad;
        if (e->state != SHIP_EXPLODING && e->state != SHIP_STOPPED) ++racing;
    }
    // In a round the HUD counter is the number of enemies still in play. The menu battle
    // respawns its bots and keeps no count, and the browser and the map screen show the
    // miniatures in front of whatever field was loaded before.
    bool round = (g.actual_stage >= 1 && g.actual_stage <= g.stage_count()) || g.actual_stage == STAGE_TRAINING;
    if (round) {
        if (g.eletrons_left != racing)
            return "eletrons_left " + std::to_string(g.eletrons_left) + " but " + std::to_string(racing) +
                   " enemies in play";
        if (std::atoi(g.eletrons_left_text) != g.eletrons_left)
            return std::string("enemy counter shows ") + g.eletrons_left_text + " for " + std::to_string(g.eletrons_left);
    }
    for (int slot = 0; slot < split_screen_menu::SLOT_COUNT && match; ++slot) {
        const player* p = match->player_at_slot(slot);
        if (!p || g.status != STATUS_SPLIT_MATCH) continue;
        bad = ship_on_field(g.stage_terrain, p, "split-screen slot " + std::to_string(slot));
        if (!bad.empty()) return bad;
    }
    return "";
}

} // namespace reliability
