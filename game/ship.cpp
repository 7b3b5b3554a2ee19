// ship.cpp - light-cycle movement over the faces of the field and its route finder.
#include "ship.h"

int heading_to_travel(int) { return 0; }
int travel_to_heading(int) { return 0; }
int orientation_normal(int) { return 0; }
bool heading_allowed(int, int) { return false; }
int turned_heading(int, int heading, int) { return heading; }
int right_side(int, int) { return 0; }
int edge_slot(int, int) { return -1; }
int slot_heading(int, int) { return 0; }
int plane_cost(plane**, int, int, int depth) { return depth; }

ship::ship()
    : x(0), y(0), z(0), ahead_x(0), ahead_y(0), ahead_z(0), cube_size(0.3f), color{0, 100, 250, 200},
      chase_camera(nullptr), gl(nullptr), direction(1), last_direction(1), heading(1), orientation(1),
      face(0), last_face(0), trail_count(0), route_face(0), ship_id(0), route_found(false),
      state(SHIP_ACTIVE), draw_size(0.3f), draw_alpha(200.0f) {}
ship::~ship() {}
void ship::set_position(float px, float py, float pz) { x = px; y = py; z = pz; }
void ship::change_direction(int) {}
void ship::arrange_direction_to(int) {}
void ship::do_step(plane**) {}
void ship::init(plane**) {}
void ship::init_pos(int, int, int) {}
int ship::tell_me_the_cost(float, float, float, plane**, int, int, int, int, int) { return 0; }
int ship::where_is(float, float, float, plane**, int) { return 0; }
bool ship::look_for_pos(float, float, float, plane**, int) { return false; }
int ship::find_path(int, int, int, int, int) { return 0; }
int ship::go_to(float, float, float, plane**, int) { return 0; }
