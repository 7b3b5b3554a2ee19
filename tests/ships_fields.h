// ships_fields.h - fields for the light-cycle tests: catalogue stages and small hand-made shapes.
#pragma once
#include <memory>

#include "camera.h"
#include "game_data.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "ship.h"
#include "terrain.h"

// A field built the way stage loading builds it.
inline std::unique_ptr<terrain> ships_field_from_cubes(const int (*cubes)[3], int count) {
    miniature m(cubes, count, 0, 0, 0, "test");
    std::unique_ptr<terrain> t(new terrain());
    t->create_from_miniature(&m);
    t->init(0, 0, 0, 20);
    return t;
}

inline std::unique_ptr<terrain> ships_stage_field(int stage_index) {
    const stage_entry& e = LEVEL_TABLE[stage_index];
    return ships_field_from_cubes(e.cubes, e.cube_count);
}

// Index of the first face of an orientation whose cells cover the point; -1 if none.
inline int ships_face_at(const terrain& t, int orientation, float x, float y, float z) {
    for (int i = 0; i < t.count; ++i)
        if (t.planes[i]->orientation == orientation && t.planes[i]->has_piece(x, y, z)) return i;
    return -1;
}

// Puts a ship on a face at a point with a heading.
inline void ships_place(ship& s, const terrain& t, int face, float x, float y, float z, int heading) {
    s.face = s.last_face = face;
    s.orientation = t.planes[face]->orientation;
    s.heading = heading;
    s.set_position(x, y, z);
}

// The cell the ship stands on, or null.
inline piece* ships_cell_under(const ship& s, const terrain& t) {
    if (s.face < 0 || s.face >= t.count) return nullptr;
    const plane* f = t.planes[s.face];
    const int k = f->find_piece_index(s.x, s.y, s.z);
    return k < 0 ? nullptr : f->pieces[k];
}
