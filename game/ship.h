// ship.h - a light-cycle on the field: heading, turns, edge crossings and the route finder.
#pragma once

#include "plane.h"
#include "terrain.h"

class camera;
class game_random;
class glinterface;
class piece;

// Ship states, shared by the player and the enemies.
constexpr int SHIP_DORMANT = 0;   // an enemy waiting on its face
constexpr int SHIP_ACTIVE = 1;    // moving
constexpr int SHIP_STOPPED = 2;   // out of play
constexpr int SHIP_APPEARING = 3; // the player's appear animation is running; the tick ends it
constexpr int SHIP_EXPLODING = 6; // crashed; the explosion animation is running; the tick ends it

// Headings use the face orientation codes; heading o points into a face of orientation o.
constexpr int HEADING_MINUS_Z = 1;
constexpr int HEADING_PLUS_Y = 2;
constexpr int HEADING_MINUS_X = 3;
constexpr int HEADING_PLUS_Z = 4;
constexpr int HEADING_MINUS_Y = 5;
constexpr int HEADING_PLUS_X = 6;

// Turn arguments of change_direction; any value other than left turns right.
constexpr int TURN_LEFT = 0;
constexpr int TURN_RIGHT = 1;

// The cost the route finder gives a face it cannot reach without revisiting one.
constexpr int ROUTE_DEAD_END = 90;

// Heading h (1..6) as a step code: 1 -> -3, 2 -> +2, 3 -> -1, 4 -> +3, 5 -> -2, 6 -> +1; 0 for anything else.
int heading_to_travel(int heading);
// Step code (+-1..3) back to its heading; 0 for anything else.
int travel_to_heading(int travel);
// Step code of the outward normal of a face orientation (1 -> +3, 2 -> -2, 3 -> +1, ...); 0 when invalid.
int orientation_normal(int orientation);
// Whether a heading lies in a face of the orientation.
bool heading_allowed(int orientation, int heading);
// Heading after one turn (TURN_LEFT or right) on a face; the heading itself when the turn is impossible.
int turned_heading(int orientation, int heading, int turn);
// Step code of the side a right turn goes to (d x N) for travel d on a face; 0 when d is not in the face.
int right_side(int orientation, int travel);
// unions slot of the edge a heading runs into on a face; -1 when the heading is not in the face.
int edge_slot(int orientation, int heading);
// Heading that runs into the given unions slot on a face; 0 when invalid.
int slot_heading(int orientation, int slot);

// One of three coordinates by axis code: 1 x, 2 y, anything else z.
inline float& coord_on_axis(float& px, float& py, float& pz, int axis) {
    return axis == AXIS_X ? px : axis == AXIS_Y ? py : pz;
}

// Milliseconds of ticks an appear lasts from a shell of `size` and `alpha` onto a cube of
// `cube_size` and `final_alpha`: as long as its picture takes at 60 frames a second.
int appear_length_ms(float size, float alpha, float cube_size, int final_alpha);
// Milliseconds of ticks an explosion lasts from a shell of `alpha`: until its picture has faded
// out at 60 frames a second.
int explosion_length_ms(float alpha);

// Crossings on the shortest chain of faces from `from` to `to`, plus depth; ROUTE_DEAD_END when the
// chain search only finds dead ends. A union slot without a face counts as a dead end.
int plane_cost(plane** faces, int from, int to, int depth);

// Where a light-cycle stands and where it goes next: all one step reads and changes. The
// computer players step copies of it to look ahead without moving anything.
struct ship_pose {
    float x = 0.0f, y = 0.0f, z = 0.0f; // the cell; whole numbers
    int face = 0;                       // index of the face it is on
    int heading = 1;                    // heading of the next step
    int orientation = 1;                // orientation of that face
    int direction = 1;                  // step code of the last step
};

// One step along the heading, across an edge onto the face beyond when the cell is the
// last of its row: the face rises as a wall, continues flat or falls away. At a dead edge
// (no face beyond) and on a heading off the face nothing moves.
void step_pose(plane** faces, ship_pose& pose);

class ship {
public:
    float x, y, z;                      // cell the ship stands on; whole numbers
    float ahead_x, ahead_y, ahead_z;    // the cell ahead, from the enemy's look-ahead and restart
    float cube_size;                    // half-edge of the drawn ship cube
    int color[4];                       // ship and trail colour; the subclasses set it
    camera* chase_camera;               // owned; follows the ship from cell to cell
    glinterface* gl;                    // owned
    int direction;                      // step code of the last step
    int last_direction;                 // direction before the last step
    int heading;                        // heading of the next step
    int orientation;                    // orientation of the face the ship is on
    int face;                           // index of the current face
    int last_face;                      // face before the last step
    int trail_count;                    // trail cells laid in combat
    int route_face;                     // next face of the route; -1 once the target is reached
    int ship_id;                        // owner id written into the trail cells
    bool route_found;                   // aligned on the current face, no more steering needed
    int state;                          // SHIP_* code
    float draw_size;                    // half-edge of the appear and explosion shell; stepped by animate
    float draw_alpha;                   // alpha of the same shell; stepped by animate
    int animation_ms;                   // ms of ticks the appear or explosion still runs; set as it
                                        // begins, run down by advance
    bool shell_shown;                   // the appear's first picture is on screen; animate's own mark
    game_random* random;                // the owner's sequence for random turns; set by whoever puts
                                        // the ship on its field, never owned

    ship();
    virtual ~ship();
    ship(const ship&) = delete;
    ship& operator=(const ship&) = delete;

    // The appear: a white shell of `size` and `alpha` shrinks and fades in onto the ship.
    void begin_appear(float size, float alpha);
    // The explosion: the shell grows and fades out from the ship, which races no more.
    void explode();
    // The tick, elapsed_ms after the last one: an appear or explosion whose time is up ends,
    // the ship active or stopped.
    void advance(int elapsed_ms);
    // One frame of the shell's picture; nothing the rules read changes.
    void animate();
    // Whether the shell shows at all: once faded out it is left out, since its depth
    // would hide what is drawn behind it later.
    bool shell_visible() const { return static_cast<int>(draw_alpha) > 0; }

    void set_position(float x, float y, float z);
    // The ship's place and headings as a pose, and back.
    ship_pose pose() const;
    void set_pose(const ship_pose& p);
    void change_direction(int turn);
    void do_step(plane** faces);
    void init(plane** faces);

    // Shared by the player and the enemies: the cell under the ship (null when the face
    // list, the face, its first cell or the cell is missing) and its number in `cell`.
    piece* cell_under(plane** faces, int& cell) const;
    // do_step, then the chase camera looks at the new position from the spot of the cell left.
    void step_and_follow(plane** faces, int cell);
    // Back onto a start cell: position and the cell ahead, face, heading and orientation,
    // no combat trail, and the animations reset to the resting cube.
    void place_at_start(int sx, int sy, int sz, int start_face, int start_heading, int start_orientation);

    int where_is(float x, float y, float z, plane** faces, int count);
    bool look_for_pos(float x, float y, float z, plane** faces, int count);
    int find_path(int x, int y, int z, int axis, int normal_sign);
    int go_to(float x, float y, float z, plane** faces, int count);
};
