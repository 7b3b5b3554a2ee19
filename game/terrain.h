// terrain.h - the playing field of one stage: its faces, their neighbours and trails.
#pragma once

#include <cstdint>

#include "game_data.h"

class glinterface;
class plane;
class miniature;

// Faces a field stores: every face of the most cubes a stage may have, even when no two touch,
// so any stage the editor can save plays whole. Later faces of a bigger face list are left out.
constexpr int kMaxFaces = kMaxStageCubes * 6;

// Skeleton animation modes (`skeleton_mode`); any other value draws the full skeleton.
constexpr int SKELETON_STATIC = 1;
constexpr int SKELETON_BUILDING = 4;
constexpr int SKELETON_UNBUILDING = 5;

// Union slot that holds the neighbour of side number s (sides as in side_midpoints).
int union_slot_of_side(int side);
// The orientation of the neighbour that folds back across side s of a face of
// the given orientation (the inner corner); 0 for an invalid orientation.
int preferred_neighbour_orientation(int orientation, int side);
// Whether side s of a face is outlined: it has no neighbour or the neighbour
// lies in another plane direction. Flat continuations are not outlined.
bool skel_is_fold(plane* const* faces, int count, const plane* face, int side);

class terrain {
public:
    int count;                          // faces in use, 0..kMaxFaces
    plane* planes[kMaxFaces];           // owned, 0..count-1
    glinterface* gl;                    // owned
    int color[4];                       // skeleton edge colour; set by change_color
    int face_color[4];                  // translucent face fill
    int side_midpoints[kMaxFaces][4][3];// per face and side: the cell in the middle of that side
    bool reveal[kMaxFaces][5];          // per face: edges the build animation has shown
    int build_step, build_face;         // progress of the build animation; stepped by animate
    int skeleton_mode;                  // SKELETON_BUILDING, SKELETON_UNBUILDING, or static
    int start_face;                     // face the player starts on; -1 until assembled
    int extent_max[3];                  // largest x, y, z of any cell; frames the overview camera
    unsigned clock_ms;                  // ms of ticks the field has run, wrapping; advanced by age_trails

    terrain();
    ~terrain();
    terrain(const terrain&) = delete;
    terrain& operator=(const terrain&) = delete;

    // Builders: call one, then init(0, 0, 0, 20).
    void create_from_miniature(const miniature* m);
    void create_from_array(int n, const int (*records)[7]);
    void init(int a, int b, int c, int d);
    // Side midpoints of every face (it sets no unions).
    void create_unions();
    // Finds and stores the four neighbours of one face.
    void set_unions_of_plane(int face);
    // Chooses among the candidate neighbours of side `side` of face `face`.
    int wich_union(int c0, int c1, int c2, int face, int side) const;

    // Trails: burst, and the field-wide modes.
    void fire_up_cue(int owner);
    // The tick's part of the trails, elapsed_ms after the last tick: expiring trails age and
    // free themselves, and a lasting trail's burst ends PIECE_BURST_MS after it began. Faces
    // whose cells need none of it now are passed by.
    void age_trails(int elapsed_ms);
    void restart();
    void combat_mode();
    void navigation_mode();
    void change_color(int r, int g, int b, int a);

    // One frame of what is only seen: a step of the skeleton's build or unbuild, and
    // of every burst's picture.
    void animate();
    // Draws the skeleton (when asked; while it builds, the sides shown so far) and then
    // the trail cells; returns the cells drawn. Changes nothing. The int is unused.
    int print(bool skeleton, int current_face, bool opaque) const;
    void print_skeleton() const;
    // One step of the build (on) or unbuild (off) animation; animate takes one a frame.
    void build_skeleton(bool on);

    // `count` held to the capacity, for loops that index `planes`.
    int faces_in_use() const { return count < 0 ? 0 : (count > kMaxFaces ? kMaxFaces : count); }
    // Every trail cell into a state checksum (state_hash.h): where it lies and who laid it, and
    // its state too when with_state.
    void hash_trails(uint32_t& h, bool with_state) const;

private:
    // Replaces the face list by the non-null faces given, up to kMaxFaces.
    void store_faces(plane** made, int made_count);
    // Edges and fills of every face; with revealed_only, only the sides the build animation has shown.
    void draw_skeleton(bool revealed_only) const;
};
