// Light-cycle movement: heading codes, turns, edge crossings and failure rules.
#include <gtest/gtest.h>

#include "ships_fields.h"

namespace {

// A single cube at the origin. With the field size 20 that every test passes to init, its top face
// (orientation 1) holds points such as (5, 5, 19), and its +x side (orientation 3) holds points at
// x 19.
const int LONE_CUBE[1][3] = {{0, 0, 0}};
// Two cubes side by side along x. Their orientation-5 faces lie in one plane, and the coplanar
// test steps from x 19 on the first face to x 20 on the second.
const int SIDE_BY_SIDE[2][3] = {{0, 0, 0}, {2, 0, 0}};
// cube A and, beyond its +x side, a column of two: A's top meets the wall of the upper cube
const int STEP_SHAPE[3][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};

// Requires a cell to be found at the ship's point on its current face, and that cell's coordinates
// to equal the ship's exactly, so a ship that sits off the cell lattice also fails.
bool stands_on_a_cell(const ship& s, const terrain& t) {
    const piece* c = ships_cell_under(s, t);
    return c != nullptr && c->x == s.x && c->y == s.y && c->z == s.z;
}

// A heading is a code from 1 to 6, and its travel code is a signed axis. Travel 2 moves +y (see
// MiddleOfAFaceMovesOneCell), 1 moves +x and -3 moves -z, so heading 1 travels down.
TEST(ShipHeadings, TravelCodesAndAllowedHeadings) {
    const int travel[7] = {0, -3, 2, -1, 3, -2, 1};
    for (int h = 0; h <= 6; ++h) {
        EXPECT_EQ(heading_to_travel(h), travel[h]) << h;
        // Heading 0 maps to travel 0, and the reverse lookup of 0 is not checked. An unknown
        // heading (7) or travel (4) maps to 0.
        if (h > 0) {
            EXPECT_EQ(travel_to_heading(travel[h]), h);
        }
    }
    EXPECT_EQ(heading_to_travel(7), 0);
    EXPECT_EQ(travel_to_heading(4), 0);
    // Each entry is the negated travel of the heading with the same number. For example,
    // orientation 1 has normal +3 (+z, the top face), while heading 1 travels -3.
    const int normals[7] = {0, 3, -2, 1, -3, 2, -1};
    for (int o = 0; o <= 6; ++o) EXPECT_EQ(orientation_normal(o), normals[o]) << o;

    // Each face allows the four headings whose travel is off its normal axis. For orientation 3,
    // whose normal is +x, headings 3 (travel -1) and 6 (travel +1) are excluded, which leaves {1,
    // 2, 4, 5}.
    struct { int orientation; int allowed[4]; } rows[] = {
        {3, {1, 2, 4, 5}}, {6, {1, 2, 4, 5}}, {2, {1, 3, 4, 6}},
        {5, {1, 3, 4, 6}}, {1, {2, 3, 5, 6}}, {4, {2, 3, 5, 6}},
    };
    // Heading 0 and heading 7 never appear in an allowed row, so for every orientation they must
    // come back as not allowed.
    for (const auto& r : rows)
        for (int h = 0; h <= 7; ++h) {
            const bool want = h == r.allowed[0] || h == r.allowed[1] || h == r.allowed[2] || h == r.allowed[3];
            EXPECT_EQ(heading_allowed(r.orientation, h), want) << r.orientation << " " << h;
        }
    // Orientations outside 1 to 6 allow no heading at all.
    EXPECT_FALSE(heading_allowed(0, 2));
    EXPECT_FALSE(heading_allowed(7, 2));
}

TEST(ShipTurns, RightTurnCyclesPerOrientation) {
    // Each row is the order in which right turns visit the four allowed headings. Opposite faces
    // run the cycle the other way: orientation 1 goes 2, 6, 5, 3 while orientation 4 goes 2, 3, 5,
    // 6.
    struct { int orientation; int cycle[4]; } rows[] = {
        {1, {2, 6, 5, 3}}, {4, {2, 3, 5, 6}}, {2, {1, 3, 4, 6}},
        {5, {1, 6, 4, 3}}, {3, {1, 5, 4, 2}}, {6, {1, 2, 4, 5}},
    };
    for (const auto& r : rows)
        for (int i = 0; i < 4; ++i) {
            ship s;
            s.orientation = r.orientation;
            s.heading = r.cycle[i];
            s.change_direction(TURN_RIGHT);
            EXPECT_EQ(s.heading, r.cycle[(i + 1) % 4]) << "o" << r.orientation << " h" << r.cycle[i];
            s.change_direction(TURN_LEFT);
            EXPECT_EQ(s.heading, r.cycle[i]) << "left undoes right";
            // Turn values 2, -1 and 99 all behave as a right turn, so change_direction only
            // singles out the left value.
            for (int turn : {2, -1, 99}) {
                s.heading = r.cycle[i];
                s.change_direction(turn);
                EXPECT_EQ(s.heading, r.cycle[(i + 1) % 4]) << "any nonzero turn is right: " << turn;
            }
            s.heading = r.cycle[i];
            for (int n = 0; n < 4; ++n) s.change_direction(TURN_RIGHT);
            EXPECT_EQ(s.heading, r.cycle[i]) << "four right turns";
            // A fresh ship's direction is 1, and turning leaves it at 1. Direction changes only
            // when do_step moves the ship.
            EXPECT_EQ(s.direction, 1) << "a turn only changes the heading";
        }
}

// Each row is either a heading along the face normal, an orientation outside 1 to 6, or a heading
// outside 1 to 6.
TEST(ShipTurns, ImpossibleTurnsLeaveTheHeading) {
    struct { int orientation, heading; } rows[] = {{1, 1}, {1, 4}, {3, 6}, {2, 5}, {0, 2}, {7, 2}, {1, 0}, {1, 9}};
    for (const auto& r : rows) {
        ship s;
        s.orientation = r.orientation;
        s.heading = r.heading;
        // One right turn and two left turns would end one left turn away from the start. The
        // heading coming back unchanged therefore shows that the calls did not turn it.
        s.change_direction(TURN_RIGHT);
        s.change_direction(TURN_LEFT);
        s.change_direction(TURN_LEFT);
        EXPECT_EQ(s.heading, r.heading) << r.orientation << " " << r.heading;
    }
}

// edge_slot gives the index into a face's unions for the edge a heading drives toward, or -1 when
// that heading is not allowed. slot_heading inverts it, and the concave test relies on slot 3 of
// an orientation-5 face being the neighbour across +x (heading 6).
TEST(ShipEdges, UnionSlotPerHeading) {
    struct { int orientation, heading, slot; } rows[] = {
        {3, 2, 0}, {6, 1, 1}, {3, 5, 2}, {6, 4, 3}, {2, 1, 0}, {5, 3, 1}, {2, 4, 2}, {5, 6, 3},
        {1, 2, 0}, {4, 3, 1}, {1, 5, 2}, {4, 6, 3}, {1, 1, -1}, {0, 2, -1}, {3, 0, -1},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(edge_slot(r.orientation, r.heading), r.slot) << r.orientation << " " << r.heading;
        if (r.slot >= 0) {
            EXPECT_EQ(slot_heading(r.orientation, r.slot), r.heading);
        }
    }
    // A slot outside 0 to 3, or an orientation outside 1 to 6, gives heading 0.
    EXPECT_EQ(slot_heading(1, 4), 0);
    EXPECT_EQ(slot_heading(0, 0), 0);
}

class ShipStep : public ::testing::Test {
protected:
    // Steps the ship the given number of times against the field's face list, with no checks
    // between steps.
    void drive(ship& s, terrain& t, int steps) {
        for (int i = 0; i < steps; ++i) s.do_step(t.planes);
    }
};

// In the middle of a face the step moves one cell along the heading. Direction becomes the travel
// of heading +y (2), and last_direction keeps the previous value, 1.
TEST_F(ShipStep, MiddleOfAFaceMovesOneCell) {
    auto t = ships_field_from_cubes(LONE_CUBE, 1);
    const int top = ships_face_at(*t, 1, 5, 5, 19);
    ASSERT_GE(top, 0);
    ship s;
    ships_place(s, *t, top, 5, 5, 19, HEADING_PLUS_Y);
    s.do_step(t->planes);
    EXPECT_EQ(s.y, 6);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.z, 19);
    EXPECT_EQ(s.direction, 2);
    EXPECT_EQ(s.face, top);
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ(s.last_direction, 1);
}

// x 19 is the last column of the top face. Stepping +x from there folds onto the +x side one cell
// down, at z 18, rather than moving on to x 20. The heading becomes 1, travelling -3 (down the
// side).
TEST_F(ShipStep, ConvexCrossingFromPlusZOntoPlusX) {
    auto t = ships_field_from_cubes(LONE_CUBE, 1);
    const int top = ships_face_at(*t, 1, 19, 7, 19);
    const int side = ships_face_at(*t, 3, 19, 7, 18);
    ASSERT_GE(top, 0);
    ASSERT_GE(side, 0);
    ship s;
    ships_place(s, *t, top, 19, 7, 19, HEADING_PLUS_X);
    // The direction starts at 1, so after the fold it differs from the new travel of -3.
    s.direction = 1;
    s.do_step(t->planes);
    EXPECT_EQ(s.face, side);
    EXPECT_EQ(s.last_face, top);
    EXPECT_EQ(s.heading, 1);
    EXPECT_EQ(s.direction, -3);
    EXPECT_EQ(s.orientation, 3);
    EXPECT_EQ(s.x, 19);
    EXPECT_EQ(s.y, 7);
    EXPECT_EQ(s.z, 18);
    // both changed: the owners answer this with the corner sound
    EXPECT_NE(s.face, s.last_face);
    EXPECT_NE(s.direction, s.last_direction);
}

// Orientation 5 has normal +y, so both cubes' faces sit at y 19. Crossing between them keeps
// orientation, heading and travel, and x simply continues from 19 to 20.
TEST_F(ShipStep, CoplanarCrossingKeepsOrientation) {
    auto t = ships_field_from_cubes(SIDE_BY_SIDE, 2);
    const int left = ships_face_at(*t, 5, 19, 19, 4);
    ASSERT_GE(left, 0);
    ship s;
    ships_place(s, *t, left, 19, 19, 4, HEADING_PLUS_X);
    s.do_step(t->planes);
    EXPECT_NE(s.face, left);
    EXPECT_EQ(t->planes[s.face]->orientation, 5);
    EXPECT_EQ(s.orientation, 5);
    EXPECT_EQ(s.heading, HEADING_PLUS_X);
    EXPECT_EQ(s.direction, 1);
    EXPECT_EQ(s.x, 20);
    EXPECT_EQ(s.y, 19);
    EXPECT_TRUE(stands_on_a_cell(s, *t));
}

// The cell beyond the floor's +x edge would lie inside the upper cube. The ship therefore turns up
// the upper cube's -x wall, and the heading changes from +x to +y while x stays 19.
TEST_F(ShipStep, ConcaveFoldClimbsTheWall) {
    auto t = ships_field_from_cubes(STEP_SHAPE, 3);
    const int floor = ships_face_at(*t, 5, 19, 19, 6);   // top of the lower-left cube
    const int wall = ships_face_at(*t, 6, 19, 20, 6);    // -x side of the upper cube
    ASSERT_GE(floor, 0);
    ASSERT_GE(wall, 0);
    // Checks that the field links the floor's slot-3 edge to the wall, which is the neighbour the
    // step is expected to use.
    ASSERT_EQ(t->planes[floor]->unions[3], wall);
    ship s;
    ships_place(s, *t, floor, 19, 19, 6, HEADING_PLUS_X);
    s.do_step(t->planes);
    EXPECT_EQ(s.face, wall);
    EXPECT_EQ(s.orientation, 6);
    EXPECT_EQ(s.heading, HEADING_PLUS_Y);
    EXPECT_EQ(s.direction, 2);
    EXPECT_EQ(s.x, 19);
    EXPECT_EQ(s.y, 20);
    EXPECT_TRUE(stands_on_a_cell(s, *t));
    drive(s, *t, 18); // up to the wall's top edge, then over onto the upper cube's top
    // Eighteen steps up from y 20 reach y 38. The next step is asserted to fold over onto an
    // orientation-5 face and to turn the heading back to +x.
    EXPECT_EQ(s.y, 38);
    s.do_step(t->planes);
    EXPECT_EQ(s.orientation, 5);
    EXPECT_EQ(s.heading, HEADING_PLUS_X);
    EXPECT_TRUE(stands_on_a_cell(s, *t));
}

// The face is built from one raw record instead of from cubes, so it has no neighbours. Its slot-0
// edge, which faces heading +y, has none either.
TEST_F(ShipStep, DeadEdgeStopsTheShipUntilItTurns) {
    const int record[1][7] = {{0, 0, 20, 3, 0, 1, 1}}; // one lone +z face with no neighbours
    terrain t;
    t.create_from_array(1, record);
    t.init(0, 0, 0, 20);
    ASSERT_EQ(t.planes[0]->unions[0], -1);
    ship s;
    ships_place(s, t, 0, 5, 19, 0, HEADING_PLUS_Y);
    s.direction = 2;
    // Nonsense values, so that the test can see the step overwrite them even though the ship does
    // not move.
    s.last_face = 7;
    s.last_direction = 9;
    // At y 19 the ship cannot go on, so each of the three steps keeps it in place. Each step still
    // sets last_face to the current face and last_direction to the current direction.
    for (int i = 0; i < 3; ++i) s.do_step(t.planes);
    EXPECT_EQ(s.y, 19);
    EXPECT_EQ(s.face, 0);
    EXPECT_EQ(s.heading, HEADING_PLUS_Y);
    EXPECT_EQ(s.last_face, 0);
    EXPECT_EQ(s.last_direction, 2);
    // On orientation 1, a right turn from heading 2 gives heading 6 (travel +1), so the next step
    // moves x from 5 to 6.
    s.change_direction(TURN_RIGHT);
    s.do_step(t.planes);
    EXPECT_EQ(s.x, 6);
    EXPECT_EQ(s.y, 19);
}

// Each row makes one input unusable. do_step must then leave position, face and heading exactly as
// they were.
TEST_F(ShipStep, AbsentPartsLeaveTheShipWhereItIs) {
    auto t = ships_field_from_cubes(LONE_CUBE, 1);
    plane* holes[kMaxFaces] = {};
    // A face with no generated cells, so that even cell 0 cannot be looked up.
    plane empty; // no cells generated
    empty.orientation = 1;
    empty.axis = 3;
    empty.size = 20;
    plane* no_cells[kMaxFaces] = {&empty};
    struct { const char* what; plane** faces; int face; int orientation; int heading; } rows[] = {
        {"null list", nullptr, 0, 1, 2},
        {"missing face", holes, 0, 1, 2},
        {"face beyond the list", t->planes, kMaxFaces, 1, 2},
        {"negative face", t->planes, -1, 1, 2},
        {"no cell 0", no_cells, 0, 1, 2},
        {"heading along the normal", t->planes, 0, 1, 4},
        {"bad orientation", t->planes, 0, 0, 2},
    };
    for (const auto& r : rows) {
        ship s;
        s.face = r.face;
        s.orientation = r.orientation;
        s.heading = r.heading;
        s.set_position(5, 5, 19);
        s.do_step(r.faces);
        EXPECT_EQ(s.x, 5) << r.what;
        EXPECT_EQ(s.y, 5) << r.what;
        EXPECT_EQ(s.z, 19) << r.what;
        EXPECT_EQ(s.face, r.face) << r.what;
        EXPECT_EQ(s.heading, r.heading) << r.what;
        // init is run on the same unusable inputs and only has to return.
        s.init(r.faces); // placing the camera tolerates the same
    }
}

// init moves the chase camera's eye to the stored camera spot of the cell under the ship.
TEST(ShipCamera, InitPlacesTheChaseCamera) {
    auto t = ships_field_from_cubes(LONE_CUBE, 1);
    const int top = ships_face_at(*t, 1, 10, 10, 19);
    ship s;
    ships_place(s, *t, top, 10, 10, 19, HEADING_PLUS_Y);
    s.init(t->planes);
    const int k = t->planes[top]->find_piece_index(10, 10, 19);
    EXPECT_EQ(s.chase_camera->eye[0], t->planes[top]->camera_spots[k][0]);
    EXPECT_EQ(s.chase_camera->eye[2], t->planes[top]->camera_spots[k][2]);
    EXPECT_EQ(s.chase_camera->target[0], 0.0f);
    // After the camera pointer is deleted and cleared, init is run again with no camera set.
    delete s.chase_camera;
    s.chase_camera = nullptr;
    s.init(t->planes);
}

// Every catalogue stage and the menu field, every face, every heading a face allows: 2,000
// steps straight ahead never leave the cells of the current face or the headings it allows.
TEST(ShipStepProperty, StraightDrivingStaysOnTheField) {
    // The loop runs one pass past the catalogue. That last pass builds the menu field from its raw
    // records instead of from cubes.
    for (int stage = 0; stage <= kCatalogueStages; ++stage) {
        std::unique_ptr<terrain> t;
        if (stage < kCatalogueStages) {
            t = ships_stage_field(stage);
        } else {
            t.reset(new terrain());
            t->create_from_array(MENU_FACE_COUNT, MENU_DATA);
            t->init(0, 0, 0, 20);
        }
        const char* name = stage < kCatalogueStages ? LEVEL_TABLE[stage].name : "menu field";
        ASSERT_GT(t->count, 0) << name;
        for (int f = 0; f < t->count; ++f) {
            const plane* start = t->planes[f];
            // Picks the cell at index size*size/2 + size/2, which is 210 for a size-20 face.
            const piece* middle = start->pieces[start->size * start->size / 2 + start->size / 2];
            for (int h = 1; h <= 6; ++h) {
                // ships_place does not check headings, so headings along the face normal are
                // skipped here.
                if (!heading_allowed(start->orientation, h)) continue;
                ship s;
                ships_place(s, *t, f, middle->x, middle->y, middle->z, h);
                for (int step = 0; step < 2000; ++step) {
                    s.do_step(t->planes);
                    const plane* on = t->planes[s.face];
                    const bool ok = stands_on_a_cell(s, *t) && s.orientation == on->orientation &&
                                    heading_allowed(on->orientation, s.heading);
                    // The first failure is reported and the run stops, so one bad path gives one
                    // message instead of up to 2,000.
                    if (!ok) {
                        ADD_FAILURE() << name << " face " << f << " heading " << h
                                      << " step " << step << " at (" << s.x << "," << s.y << "," << s.z
                                      << ") face " << s.face << " heading " << s.heading;
                        break;
                    }
                }
            }
        }
    }
}

// The same with a turn, left or right, on about one step in five.
TEST(ShipStepProperty, TurningDrivingStaysOnTheField) {
    // With a fixed seed the same turns happen on every run, and the seed is printed so that a
    // failure can be replayed.
    const unsigned seed = 4242u;
    srand(seed);
    for (int stage = 0; stage < kCatalogueStages; ++stage) {
        auto t = ships_stage_field(stage);
        for (int f = 0; f < t->count; ++f) {
            const plane* start = t->planes[f];
            const piece* middle = start->pieces[start->size * start->size / 2 + start->size / 2];
            ship s;
            // Uses the face index modulo 4 as a slot, so the faces between them start in all four
            // slots, each with an allowed heading.
            ships_place(s, *t, f, middle->x, middle->y, middle->z, slot_heading(start->orientation, f % 4));
            for (int step = 0; step < 2000; ++step) {
                // rand() % 5 == 0 holds on about one step in five. rand() % 2 passes turn value 0
                // or 1.
                if (rand() % 5 == 0) s.change_direction(rand() % 2);
                s.do_step(t->planes);
                const plane* on = t->planes[s.face];
                if (!stands_on_a_cell(s, *t) || s.orientation != on->orientation ||
                    !heading_allowed(on->orientation, s.heading)) {
                    ADD_FAILURE() << "seed " << seed << " " << LEVEL_TABLE[stage].name << " face " << f << " step " << step;
                    break;
                }
            }
        }
    }
}

} // namespace
