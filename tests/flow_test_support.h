// flow_test_support.h - helpers shared by the game object's tests: a scratch working directory and field access.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "brelion.h"
#include "button.h"
#include "enemy.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "stage_interface.h"
#include "terrain.h"

// The game writes its save file into the working directory: keep the tests out of the source tree.
class flow_scratch_dir : public ::testing::Environment {
public:
    void SetUp() override {
        char name[] = "/tmp/flow_test_XXXXXX";
        if (mkdtemp(name)) {
            dir = name;
            if (chdir(name) != 0) dir.clear();
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    std::string dir;
};

// Whether a HUD button currently holds the given text.
inline bool shows(const brelion& g, int index, const char* text) {
    if (!g.interface || !g.interface->buttons[index]) return false;
    button expected;
    expected.load_text(text, -1);
    const button* b = g.interface->buttons[index];
    for (int i = 0; i < BUTTON_GLYPH_SLOTS; ++i) {
        if (b->glyphs[i] != expected.glyphs[i]) return false;
        if (b->glyphs[i] < 0) break;
    }
    return true;
}

inline plane* face_of(const brelion& g, int face) { return g.stage_terrain->planes[face]; }

// The cell a ship stands on, or null when it is not on a cell of its face.
inline piece* cell_under(const brelion& g, const ship* s) {
    if (!g.stage_terrain || s->face < 0 || s->face >= g.stage_terrain->count) return nullptr;
    plane* f = g.stage_terrain->planes[s->face];
    if (!f) return nullptr;
    int k = f->find_piece_index(s->x, s->y, s->z);
    if (k < 0 || k >= kMaxFaceCells || !f->pieces[k]) return nullptr;
    piece* c = f->pieces[k];
    return (c->x == s->x && c->y == s->y && c->z == s->z) ? c : nullptr;
}

// The cell at a point of a face.
inline piece* cell_at_point(const brelion& g, int face, float x, float y, float z) {
    plane* f = face_of(g, face);
    int k = f->find_piece_index(x, y, z);
    return k >= 0 ? f->pieces[k] : nullptr;
}

// Lays a trail cell under a ship as if another ship had passed there.
inline void block_cell_under(const brelion& g, const ship* s, int state) {
    piece* c = cell_under(g, s);
    ASSERT_NE(c, nullptr);
    c->taken = true;
    c->state = state;
    c->owner = 99;
    c->expiring = false;
}

// Replaces the stage's enemies with n enemies placed on the given faces.
inline void set_enemies(brelion& g, std::initializer_list<int> faces) {
    for (enemy*& e : g.eletrons) {
        delete e;
        e = nullptr;
    }
    int i = 0;
    for (int f : faces) {
        enemy* e = new enemy();
        e->ship_id = i + 1;
        e->color[0] = 100 + i;
        e->color[3] = 255;
        g.place_enemy(e, f);
        g.eletrons[i++] = e;
    }
    g.ship_count = i + 1;
    g.eletrons_left = i;
    g.destroyed_count = 0;
    g.engaged_count = 0;
}

// Puts the game into a running round on a stage with the proton ready to move.
inline void start_round(brelion& g, int stage) {
    g.load_stage(stage);
    g.status = STATUS_PLAYING;
    g.proton->state = SHIP_ACTIVE;
}
