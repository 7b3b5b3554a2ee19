// plane.h - one face of the field: a square grid of cells, its place in space and its neighbours.
#pragma once

class piece;

constexpr int kMaxFaceSize = 20;                            // cells per side a face has room for
constexpr int kMaxFaceCells = kMaxFaceSize * kMaxFaceSize;  // 400

// Face orientation codes; o and o + 3 are opposite faces.
constexpr int ORIENTATION_PLUS_Z = 1;
constexpr int ORIENTATION_MINUS_Y = 2;
constexpr int ORIENTATION_PLUS_X = 3;
constexpr int ORIENTATION_MINUS_Z = 4;
constexpr int ORIENTATION_PLUS_Y = 5;
constexpr int ORIENTATION_MINUS_X = 6;

// Normal axis of a face (`axis`); 0 is no valid face.
constexpr int AXIS_NONE = 0;
constexpr int AXIS_X = 1;
constexpr int AXIS_Y = 2;
constexpr int AXIS_Z = 3;

// Step codes of step_coords and of the light-cycles' travel directions.
constexpr int STEP_PLUS_X = 1;
constexpr int STEP_MINUS_X = -1;
constexpr int STEP_PLUS_Y = 2;
constexpr int STEP_MINUS_Y = -2;
constexpr int STEP_PLUS_Z = 3;
constexpr int STEP_MINUS_Z = -3;

// Normal axis of an orientation code (AXIS_NONE for an invalid code).
int orientation_axis(int orientation);
// +1 or -1: direction of the outward normal of an orientation (+1 for an invalid code).
int orientation_sign(int orientation);
// True for the six step codes that move.
bool is_step_code(int code);
// Cross product of two step codes as a step code; 0 when they are parallel or invalid.
int cross_step(int a, int b);

// The one mapping between world coordinates and a face's own: the level along
// its axis, u along the grid's i and v along its j. x-faces run i along y and
// j along z; y-faces i along x, j along z; z-faces (and any other axis) i along
// x, j along y.
void face_to_world(int axis, int level, int u, int v, int& x, int& y, int& z);
void world_to_face(int axis, int x, int y, int z, int& level, int& u, int& v);

// Applies one step code to three coordinates in place; other codes change nothing.
void step_coords(int code, int& x, int& y, int& z);

class plane {
public:
    int index;                          // position in the field's face list
    int origin_u, origin_v;             // in-plane coordinates of cell (0, 0)
    int size;                           // cells per side, at most kMaxFaceSize
    int axis;                           // AXIS_*: normal axis
    int level;                          // coordinate along the axis
    int orientation;                    // ORIENTATION_*
    int normal_sign;                    // +1 or -1 along the axis
    int unions[4];                      // face beyond each side, -1 none; written by the field
    bool visited;                       // scratch mark of the route finder
    int camera_spots[kMaxFaceCells][3]; // per cell: where a chasing camera stands
    int corners[4][3];                  // cells (0,0), (0,n-1), (n-1,0), (n-1,n-1)
    int extent_max[3];                  // largest x, y, z of any cell, never below 0
    piece* pieces[kMaxFaceCells];       // owned, by cell number
    int cell_index[kMaxFaceSize][kMaxFaceSize]; // cell number by grid position
    // Whether a cell here may hold an expiring trail or burst that ages each
    // tick. Set by whatever lays a trail, starts a burst or makes a trail
    // expire; cleared only by the ager once it finds none, so a clear flag
    // lets the ager pass the face by.
    bool may_age;
    // Whether a cell here may hold a burst, and the field clock (terrain::clock_ms) at which
    // the earliest of them ends. Set by the field as a burst starts, cleared by the ager once
    // none is left; until then the ager passes the face by, and the frames look only here.
    bool bursting;
    unsigned burst_end_ms;

    plane();
    ~plane();
    plane(const plane&) = delete;
    plane& operator=(const plane&) = delete;

    // Creates the cells with their positions, camera spots, corners and extent;
    // (a, b, c) shifts every cell and d is the camera distance.
    void generate_positions(int a, int b, int c, int d);
    // Cell number at a point, or -1. Only the flattened 20 * i + j is range
    // checked, so a point one past the end of a row finds the next row's first cell.
    int find_piece_index(float px, float py, float pz) const;
    // Whether a cell lies exactly at the point.
    bool has_piece(float px, float py, float pz) const;
    // Draws the taken and bursting cells; returns how many were drawn. Changes nothing.
    int print(bool opaque) const;

    // Which way a computer-driven ship at (x, y, z) travelling in `direction` may
    // turn on this face: 1 right, 0 left, 2 either, -1 neither.
    int available_ways(int px, int py, int pz, int direction) const;
    // Compares the free runs from (x, y, z) along the step codes `right` and
    // `left`: 1 right is longer, 0 left is longer, 2 equal.
    int longest_way(int px, int py, int pz, int right, int left) const;
    // Free cells in a row from (x, y, z) along the step code, the start included.
    int free_run(int px, int py, int pz, int code) const;
    // Cell numbers in use: min(size, kMaxFaceSize) squared, 0 for an empty face.
    int cell_count() const;

private:
    piece* cell_block = nullptr;        // the cells of the last generate_positions, in one allocation
    int cell_block_cells = 0;           // how many cells that block holds

    // Frees every cell: the block, and any cell put into `pieces` from elsewhere.
    void free_cells();
};
