// terrain.cpp - field assembly, face unions, trails and the skeleton drawing.
#include "terrain.h"

#include <GL/gl.h>

#include "glinterface.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "state_hash.h"

namespace {

constexpr int kFieldFaceSize = 20;

// Side visiting order of the skeleton, by axis: it runs around the face.
constexpr int skel_union_order[4][4] = {
    {0, 0, 0, 0},
    {3, 2, 0, 1}, // x-faces: smallest y, largest z, largest y, smallest z
    {1, 3, 2, 0}, // y-faces: smallest x, largest z, largest x, smallest z
    {1, 0, 2, 3}, // z-faces: smallest x, largest y, largest x, smallest y
};

// The corner edge lying along each side, by axis.
constexpr int skel_edge_of_union[4][4] = {
    {0, 0, 0, 0},
    {3, 1, 2, 0},
    {1, 0, 3, 2},
    {2, 0, 3, 1},
};

// Where the middle cell of each side sits, as offsets along the face's u and v
// (0, half the size, or the last cell), by axis; sides as in union_slot_of_side.
enum { OFF_ZERO, OFF_HALF, OFF_LAST };
constexpr int kSideOffsets[4][4][2] = {
    {{OFF_HALF, OFF_LAST}, {OFF_ZERO, OFF_HALF}, {OFF_LAST, OFF_HALF}, {OFF_HALF, OFF_ZERO}}, // other axes: as z
    {{OFF_LAST, OFF_HALF}, {OFF_HALF, OFF_ZERO}, {OFF_HALF, OFF_LAST}, {OFF_ZERO, OFF_HALF}}, // x: +y, -z, +z, -y
    {{OFF_HALF, OFF_ZERO}, {OFF_ZERO, OFF_HALF}, {OFF_LAST, OFF_HALF}, {OFF_HALF, OFF_LAST}}, // y: -z, -x, +x, +z
    {{OFF_HALF, OFF_LAST}, {OFF_ZERO, OFF_HALF}, {OFF_LAST, OFF_HALF}, {OFF_HALF, OFF_ZERO}}, // z: +y, -x, +x, -y
};

// Orientation of the face that folds back across each side, by face kind.
constexpr int kPreferredX[4] = {2, 1, 4, 5};
constexpr int kPreferredY[4] = {1, 3, 6, 4};
constexpr int kPreferredZ[4] = {2, 3, 6, 5};

int side_offset(int code, int n)
{
    switch (code) {
    case OFF_HALF: return n / 2;
    case OFF_LAST: return n - 1;
    default: return 0;
    }
}

bool same_point(const int a[3], const int b[3])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

int axis_row(int axis)
{
    return axis >= AXIS_X && axis <= AXIS_Z ? axis : 0;
}

void skel_draw_edge(glinterface* gl, const plane* face, int e, const int color[4])
{
    int from = 2, to = 3;
    switch (e) {
    case 0: from = 0; to = 1; break;
    case 1: from = 0; to = 2; break;
    case 2: from = 1; to = 3; break;
    default: break;
    }
    const int* p = face->corners[from];
    const int* q = face->corners[to];
    gl->line(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
             static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), color);
}

void skel_draw_quad(const plane* face, const int color[4])
{
    // Without depth writes the fill never hides cells or ships drawn after it.
    glDepthMask(GL_FALSE);
    glColor4ub(static_cast<GLubyte>(color[0]), static_cast<GLubyte>(color[1]),
               static_cast<GLubyte>(color[2]), static_cast<GLubyte>(color[3]));
    glBegin(GL_QUADS);
    const int order[4] = {0, 1, 3, 2};
    for (int q : order)
        glVertex3f(static_cast<float>(face->corners[q][0]), static_cast<float>(face->corners[q][1]),
                   static_cast<float>(face->corners[q][2]));
    glEnd();
    glDepthMask(GL_TRUE);
}

} // namespace

int union_slot_of_side(int side)
{
    switch (side) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 3;
    default: return 2;
    }
}

int preferred_neighbour_orientation(int orientation, int side)
{
    const int s = side >= 0 && side <= 2 ? side : 3;
    switch (orientation) {
    case ORIENTATION_PLUS_X:
    case ORIENTATION_MINUS_X:
        return kPreferredX[s];
    case ORIENTATION_MINUS_Y:
    case ORIENTATION_PLUS_Y:
        return kPreferredY[s];
    case ORIENTATION_PLUS_Z:
    case ORIENTATION_MINUS_Z:
        return kPreferredZ[s];
    default:
        return 0;
    }
}

bool skel_is_fold(plane* const* faces, int count, const plane* face, int side)
{
    if (!face)
        return false;
    const int nb = face->unions[union_slot_of_side(side)];
    if (nb < 0 || nb >= count || nb >= kMaxFaces || !faces || !faces[nb])
        return true;
    return faces[nb]->axis != face->axis;
}

terrain::terrain()
    : count(0), planes{}, gl(new glinterface()), color{255, 255, 255, 255},
      face_color{190, 190, 200, 25}, side_midpoints{}, reveal{},
      build_step(0), build_face(0), skeleton_mode(0), start_face(-1), extent_max{0, 0, 0}, clock_ms(0)
{
}

terrain::~terrain()
{
    delete gl;
    gl = nullptr;
    for (int f = 0; f < kMaxFaces; ++f) {
        delete planes[f];
        planes[f] = nullptr;
    }
}

void terrain::store_faces(plane** made, int made_count)
{
    for (int f = 0; f < kMaxFaces; ++f) {
        delete planes[f];
        planes[f] = nullptr;
    }
    count = 0;
    for (int k = 0; k < made_count; ++k) {
        if (!made[k])
            continue;
        // Faces beyond the capacity are left out; the rest of the field stays
        // whole and the sides that lost their neighbour simply end there.
        if (count < kMaxFaces)
            planes[count++] = made[k];
        else
            delete made[k];
        made[k] = nullptr;
    }
}

void terrain::create_from_miniature(const miniature* m)
{
    if (!m || m->cube_count <= 0) {
        store_faces(nullptr, 0);
        return;
    }
    plane* made[kMaxFaces] = {};
    const int cubes = m->kept_cubes();
    int made_count = 0;
    for (int c = 0; c < cubes; ++c)
        for (int t = 1; t <= 6; ++t) {
            const int number = 6 * c + t - 1;
            made[number] = m->convert_to_plane(c, t, number, kFieldFaceSize);
            made_count = number + 1;
        }

    // A face is hidden when a face of another orientation lies on the same
    // square: the two cubes touch there. Decide for all faces before dropping any.
    bool hidden[kMaxFaces] = {};
    for (int a = 0; a < made_count; ++a)
        for (int b = 0; b < made_count && !hidden[a]; ++b) {
            if (a == b || !made[a] || !made[b])
                continue;
            const plane* p = made[a];
            const plane* q = made[b];
            if (p->origin_u == q->origin_u && p->origin_v == q->origin_v && p->axis == q->axis &&
                p->level == q->level && p->orientation != q->orientation)
                hidden[a] = true;
        }
    for (int a = 0; a < made_count; ++a)
        if (hidden[a]) {
            delete made[a];
            made[a] = nullptr;
        }
    store_faces(made, made_count);

    if (start_face == -1) {
        for (int f = 0; f < count; ++f)
            if (planes[f]->orientation == ORIENTATION_MINUS_Z) {
                start_face = f;
                break;
            }
        if (start_face == -1)
            start_face = 0;
    }
}

void terrain::create_from_array(int n, const int (*records)[7])
{
    if (!records || n < 0)
        n = 0;
    if (n > kMaxFaces)
        n = kMaxFaces;
    plane* made[kMaxFaces] = {};
    for (int r = 0; r < n; ++r) {
        plane* p = new plane();
        p->index = r;
        p->origin_u = records[r][0];
        p->origin_v = records[r][1];
        const int sz = records[r][2];
        p->size = sz < 0 ? 0 : (sz > kMaxFaceSize ? kMaxFaceSize : sz);
        p->axis = records[r][3];
        p->level = records[r][4];
        p->orientation = records[r][5];
        p->normal_sign = records[r][6];
        made[r] = p;
    }
    store_faces(made, n);
    if (start_face == -1)
        start_face = 0;
}

void terrain::init(int a, int b, int c, int d)
{
    const int used = faces_in_use();
    for (int f = 0; f < used; ++f) {
        plane* p = planes[f];
        if (!p)
            continue;
        p->index = f;
        p->generate_positions(a, b, c, d);
        for (int e = 0; e < 3; ++e)
            if (p->extent_max[e] > extent_max[e])
                extent_max[e] = p->extent_max[e];
    }
    create_unions();
    for (int f = 0; f < used; ++f)
        set_unions_of_plane(f);
}

void terrain::create_unions()
{
    const int used = faces_in_use();
    for (int f = 0; f < used; ++f) {
        const plane* p = planes[f];
        if (!p || p->size <= 0 || !p->pieces[0])
            continue;
        const int n = p->size;
        int lv, u0, v0;
        world_to_face(p->axis, static_cast<int>(p->pieces[0]->x), static_cast<int>(p->pieces[0]->y),
                      static_cast<int>(p->pieces[0]->z), lv, u0, v0);
        const int row = axis_row(p->axis);
        for (int s = 0; s < 4; ++s) {
            const int du = side_offset(kSideOffsets[row][s][0], n);
            const int dv = side_offset(kSideOffsets[row][s][1], n);
            face_to_world(p->axis, lv, u0 + du, v0 + dv, side_midpoints[f][s][0], side_midpoints[f][s][1],
                          side_midpoints[f][s][2]);
        }
    }
}

void terrain::set_unions_of_plane(int f)
{
    const int used = faces_in_use();
    if (f < 0 || f >= used || !planes[f])
        return;
    // A face without cells has no sides to cross.
    if (!planes[f]->pieces[0])
        return;
    int cand[4][4];
    int found[4] = {0, 0, 0, 0};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k)
            cand[s][k] = -1;
    for (int l = 0; l < used; ++l) {
        if (l == f || !planes[l] || !planes[l]->pieces[0])
            continue;
        // A second copy of this very face (a cube listed twice) shares all four midpoints but
        // lies on top of it, not beyond a side: a light-cycle sent there would leave the cells.
        const plane* a = planes[f];
        const plane* b = planes[l];
        if (a->axis == b->axis && a->level == b->level && a->origin_u == b->origin_u && a->origin_v == b->origin_v &&
            a->size == b->size)
            continue;
        for (int s = 0; s < 4; ++s) {
            bool touches = false;
            for (int t = 0; t < 4 && !touches; ++t)
                touches = same_point(side_midpoints[f][s], side_midpoints[l][t]);
            if (touches && found[s] <= 3)
                cand[s][found[s]++] = l;
        }
    }
    for (int s = 0; s < 4; ++s) {
        const int nb = found[s] == 1 ? cand[s][0] : wich_union(cand[s][0], cand[s][1], cand[s][2], f, s);
        planes[f]->unions[union_slot_of_side(s)] = nb;
    }
}

int terrain::wich_union(int c0, int c1, int c2, int f, int side) const
{
    const int used = faces_in_use();
    auto valid = [this, used](int c) { return c >= 0 && c < used && planes[c]; };
    if (!valid(f))
        return c0;
    const int preferred = preferred_neighbour_orientation(planes[f]->orientation, side);
    const int cands[3] = {c0, c1, c2};
    for (int c : cands)
        if (valid(c) && planes[c]->orientation == preferred)
            return c;
    for (int c : cands)
        if (valid(c) && c != f)
            return c;
    return c0;
}

namespace {

// Calls fn on every existing cell of every existing face.
template <typename Fn>
void for_each_cell(plane* const* planes, int used, Fn fn)
{
    for (int f = 0; f < used; ++f) {
        plane* p = planes[f];
        if (!p)
            continue;
        const int n = p->cell_count();
        for (int k = 0; k < n; ++k)
            if (p->pieces[k])
                fn(*p->pieces[k]);
    }
}

// Bursts and expiring trails age each tick: have the ager look at every face again.
void wake_ageing(plane* const* planes, int used)
{
    for (int f = 0; f < used; ++f)
        if (planes[f])
            planes[f]->may_age = true;
}

} // namespace

void terrain::fire_up_cue(int owner)
{
    wake_ageing(planes, faces_in_use());
    const unsigned ends = clock_ms + PIECE_BURST_MS;
    const int used = faces_in_use();
    for (int f = 0; f < used; ++f) {
        plane* p = planes[f];
        if (!p)
            continue;
        const int n = p->cell_count();
        for (int k = 0; k < n; ++k) {
            piece* c = p->pieces[k];
            if (!c || c->owner != owner)
                continue;
            c->start_burst(ends);
            // every burst lasts as long, so the face's earliest end is its oldest burst's
            if (!p->bursting) {
                p->bursting = true;
                p->burst_end_ms = ends;
            }
        }
    }
}

void terrain::age_trails(int elapsed_ms)
{
    clock_ms += static_cast<unsigned>(elapsed_ms);
    const int used = faces_in_use();
    for (int f = 0; f < used; ++f) {
        plane* p = planes[f];
        // most faces hold no running tail, and no burst that ends now; both flags come back
        // with the next one
        if (!p || (!p->may_age && !(p->bursting && clock_reached(clock_ms, p->burst_end_ms))))
            continue;
        bool ageing = false;
        bool bursting = false;
        unsigned next_end = 0;
        const int n = p->cell_count();
        for (int k = 0; k < n; ++k) {
            piece* c = p->pieces[k];
            if (!c)
                continue;
            if (c->ages() && c->age_tick())
                ageing = true;
            if (c->phase != PIECE_PHASE_BURSTING)
                continue;
            // a burst in an expiring trail ends with its expiry, one in a lasting trail on time
            if (c->lasting_burst() && clock_reached(clock_ms, c->burst_end_ms)) {
                c->restart();
            } else if (!bursting || !clock_reached(c->burst_end_ms, next_end)) {
                bursting = true;
                next_end = c->burst_end_ms;
            }
        }
        p->may_age = ageing;
        p->bursting = bursting;
        p->burst_end_ms = next_end;
    }
}

void terrain::restart()
{
    for_each_cell(planes, faces_in_use(), [](piece& c) {
        c.expiring = true;
        c.state = PIECE_STATE_EMPTY;
        c.taken = false;
        c.phase = PIECE_PHASE_IDLE;
    });
}

void terrain::combat_mode()
{
    for_each_cell(planes, faces_in_use(), [](piece& c) {
        c.owner = PIECE_NO_OWNER;
        c.taken = false;
        c.expiring = false;
        c.age = 0;
    });
}

void terrain::navigation_mode()
{
    for_each_cell(planes, faces_in_use(), [](piece& c) {
        c.owner = PIECE_NO_OWNER;
        c.taken = false;
        c.age = 0;
        if (c.phase != PIECE_PHASE_BURSTING)
            c.expiring = true;
    });
}

void terrain::change_color(int r, int g, int b, int a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void terrain::animate()
{
    if (skeleton_mode == SKELETON_BUILDING)
        build_skeleton(true);
    else if (skeleton_mode == SKELETON_UNBUILDING)
        build_skeleton(false);
    const int used = faces_in_use();
    for (int f = 0; f < used; ++f) {
        plane* p = planes[f];
        if (!p || !p->bursting)
            continue;
        const int n = p->cell_count();
        for (int k = 0; k < n; ++k)
            if (p->pieces[k] && p->pieces[k]->phase == PIECE_PHASE_BURSTING)
                p->pieces[k]->animate();
    }
}

int terrain::print(bool skeleton, int, bool opaque) const
{
    const int used = faces_in_use();
    if (skeleton) {
        if (skeleton_mode == SKELETON_BUILDING || skeleton_mode == SKELETON_UNBUILDING) {
            if (count > 0)
                draw_skeleton(true);
        } else {
            print_skeleton();
        }
    }
    int drawn = 0;
    glinterface::begin_culling();
    glinterface::begin_cube_batch();
    for (int f = 0; f < used; ++f)
        if (planes[f])
            drawn += planes[f]->print(opaque);
    glinterface::end_cube_batch();
    glinterface::end_culling();
    return drawn;
}

void terrain::print_skeleton() const
{
    draw_skeleton(false);
}

void terrain::build_skeleton(bool on)
{
    // The game object may restart the walk anywhere; keep it on the table.
    if (build_face < 0)
        build_face = 0;
    if (build_step < 0)
        build_step = 0;
    if (build_face < faces_in_use()) {
        if (build_step > 4) {
            build_step = 0;
            ++build_face;
        } else {
            reveal[build_face][build_step] = on;
            ++build_step;
        }
    } else {
        skeleton_mode = SKELETON_STATIC;
        build_step = 0;
        build_face = 0;
    }
}

void terrain::draw_skeleton(bool revealed_only) const
{
    const int used = faces_in_use();
    if (!gl)
        return;
    // once for all faces: every state change costs the software rasteriser a revalidation
    glLineWidth(2.5f);
    for (int f = 0; f < used; ++f) {
        const plane* p = planes[f];
        if (!p || p->axis < AXIS_X || p->axis > AXIS_Z)
            continue;
        for (int k = 0; k < 4; ++k) {
            if (revealed_only && !reveal[f][k])
                continue;
            const int s = skel_union_order[p->axis][k];
            if (skel_is_fold(planes, count, p, s))
                skel_draw_edge(gl, p, skel_edge_of_union[p->axis][s], color);
        }
        skel_draw_quad(p, face_color);
    }
}

void terrain::hash_trails(uint32_t& h, bool with_state) const {
    for (int f = 0; f < faces_in_use(); ++f) {
        const plane* face = planes[f];
        if (!face) continue;
        const int cells = face->cell_count();
        for (int c = 0; c < cells; ++c) {
            const piece* cell = face->pieces[c];
            if (!cell || !cell->taken) continue;
            hash_word(h, (uint32_t)(f * 4096 + c));
            hash_word(h, (uint32_t)cell->owner);
            if (with_state) hash_word(h, (uint32_t)cell->state);
        }
    }
}
