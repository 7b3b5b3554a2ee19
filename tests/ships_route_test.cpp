// Light-cycle route finder: face costs against the exhaustive chain search, next-face choice, steering.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "game_random.h"
#include "ships_fields.h"

namespace {

bool exists(plane** faces, int i) { return faces && i >= 0 && i < kMaxFaces && faces[i]; }

// The chain search exactly as the rule reads: every chain of faces that never
// revisits a face, stopping where the target is a direct neighbour, a
// revisited or missing neighbour counting ROUTE_DEAD_END. `budget` bounds the work.
int exhaustive_cost(plane** faces, int from, int to, int depth, long& budget) {
    --budget;
    if (from == to) return depth;
    if (!exists(faces, from)) return ROUTE_DEAD_END;
    ++depth;
    for (int k = 0; k < 4; ++k)
        if (exists(faces, to) && faces[from]->unions[k] == to) return depth;
    faces[from]->visited = true;
    int best = INT_MAX;
    for (int k = 0; k < 4 && budget > 0; ++k) {
        const int n = faces[from]->unions[k];
        const int v = (!exists(faces, n) || faces[n]->visited) ? ROUTE_DEAD_END : exhaustive_cost(faces, n, to, depth, budget);
        if (v < best) best = v;
    }
    faces[from]->visited = false;
    return best;
}

// Every catalogue field small enough for the exhaustive search (up to 24 faces,
// where one pair costs the exhaustive search at most about 170,000 calls; 30 faces
// already take over four million), every ordered pair of faces.
TEST(RouteCost, MatchesExhaustiveSearchOnCatalogueFields) {
    int fields_compared = 0;
    for (int stage = 0; stage < kCatalogueStages; ++stage) {
        auto t = ships_stage_field(stage);
        if (t->count > 24) continue;
        ++fields_compared;
        for (int from = 0; from < t->count; ++from)
            for (int to = 0; to < t->count; ++to) {
                long budget = 1000000;
                const int want = exhaustive_cost(t->planes, from, to, 0, budget);
                ASSERT_GT(budget, 0) << LEVEL_TABLE[stage].name;
                ASSERT_EQ(plane_cost(t->planes, from, to, 0), want)
                    << LEVEL_TABLE[stage].name << " " << from << " -> " << to;
            }
        for (int f = 0; f < t->count; ++f) ASSERT_FALSE(t->planes[f]->visited);
    }
    EXPECT_EQ(fields_compared, 12);
}

TEST(RouteCost, BasicRules) {
    const int lone[1][3] = {{0, 0, 0}};
    auto t = ships_field_from_cubes(lone, 1);
    plane** f = t->planes;
    EXPECT_EQ(plane_cost(f, 2, 2, 7), 7);
    EXPECT_EQ(plane_cost(f, 0, f[0]->unions[1], 4), 5);
    EXPECT_EQ(plane_cost(f, 0, 3, 0), 2);   // +z to -z of one cube
    EXPECT_EQ(plane_cost(nullptr, 0, 3, 0), ROUTE_DEAD_END);
    EXPECT_EQ(plane_cost(f, -1, 3, 0), ROUTE_DEAD_END);
    EXPECT_EQ(plane_cost(f, 0, 99, 0), ROUTE_DEAD_END);
    // every chain from +z to -z stops next to the target before meeting a dead end,
    // so a depth beyond the dead-end value shows through
    EXPECT_EQ(plane_cost(f, 0, 3, 95), 97);
    EXPECT_EQ(plane_cost(f, 0, 3, INT_MAX), INT_MAX); // saturates instead of overflowing
    EXPECT_EQ(plane_cost(f, 0, 3, 2), 4);
}

// Random small graphs with lopsided, missing, self and duplicate neighbours and
// depths around the dead-end value, where the two rules are easiest to tell apart.
TEST(RouteCost, MatchesExhaustiveSearchOnRandomGraphs) {
    const unsigned seed = 20261213u;
    srand(seed);
    for (int round = 0; round < 3000; ++round) {
        const int n = 1 + rand() % 9;
        std::vector<plane*> owned;
        plane* faces[kMaxFaces] = {};
        for (int i = 0; i < n; ++i) {
            if (rand() % 12 == 0) continue; // a hole in the list
            faces[i] = new plane();
            owned.push_back(faces[i]);
        }
        for (int i = 0; i < n; ++i) {
            if (!faces[i]) continue;
            for (int k = 0; k < 4; ++k) {
                const int r = rand() % 20;
                faces[i]->unions[k] = r == 0 ? -1 : r == 1 ? kMaxFaces + 3 : r == 2 ? i : rand() % n;
            }
        }
        for (int q = 0; q < 6; ++q) {
            const int from = rand() % (n + 1) - (rand() % 8 == 0 ? 1 : 0);
            const int to = rand() % (n + 1) - (rand() % 8 == 0 ? 1 : 0);
            const int depth = rand() % 3 == 0 ? 80 + rand() % 20 : rand() % 6 - 2;
            long budget = 10000000;
            const int want = exhaustive_cost(faces, from, to, depth, budget);
            ASSERT_GT(budget, 0);
            ASSERT_EQ(plane_cost(faces, from, to, depth), want)
                << "seed " << seed << " round " << round << " from " << from << " to " << to << " depth " << depth;
        }
        for (plane* p : owned) delete p;
    }
}

// Random pairs of faces on the menu field, whose faces join in a single ring.
TEST(RouteCost, MatchesExhaustiveSearchOnTheMenuField) {
    terrain t;
    t.create_from_array(MENU_FACE_COUNT, MENU_DATA);
    t.init(0, 0, 0, 20);
    for (int from = 0; from < t.count; ++from)
        for (int to = 0; to < t.count; ++to) {
            long budget = 5000000;
            const int want = exhaustive_cost(t.planes, from, to, 0, budget);
            if (budget <= 0) continue;
            EXPECT_EQ(plane_cost(t.planes, from, to, 0), want) << from << " -> " << to;
        }
}

TEST(RouteChoice, WhereIsFindsTheFirstFaceWithTheCell) {
    const int lone[1][3] = {{0, 0, 0}};
    auto t = ships_field_from_cubes(lone, 1);
    ship s;
    EXPECT_EQ(s.where_is(5, 5, 19, t->planes, t->count), ships_face_at(*t, 1, 5, 5, 19));
    EXPECT_EQ(s.where_is(19, 5, 19, t->planes, t->count), 0); // a shared edge cell: the first face wins
    EXPECT_EQ(s.where_is(5, 5, 0, t->planes, t->count), ships_face_at(*t, 4, 5, 5, 0));
    EXPECT_EQ(s.where_is(5, 5, 0, t->planes, 2), 0);
    EXPECT_EQ(s.where_is(50, 5, 5, t->planes, t->count), 0);
    EXPECT_EQ(s.where_is(5, 5, 19, nullptr, 6), 0);
    EXPECT_EQ(s.where_is(5, 5, 0, t->planes, 1000), 3);

    // every cell of a stacked field, against a plain scan of all faces
    auto tomb = ships_stage_field(1);
    for (int f = 0; f < tomb->count; ++f)
        for (int k = 0; k < 400; k += 7) {
            const piece* c = tomb->planes[f]->pieces[k];
            int first = 0;
            while (!tomb->planes[first]->has_piece(c->x, c->y, c->z)) ++first;
            ASSERT_EQ(s.where_is(c->x, c->y, c->z, tomb->planes, tomb->count), first) << f << " " << k;
        }
}

TEST(RouteChoice, LookForPosPicksTheCheapestSlotInItsOrder) {
    const int lone[1][3] = {{0, 0, 0}};
    auto t = ships_field_from_cubes(lone, 1);
    const int top = ships_face_at(*t, 1, 10, 10, 19);
    const int bottom = ships_face_at(*t, 4, 10, 10, 0);
    ship s;
    ships_place(s, *t, top, 10, 10, 19, HEADING_MINUS_X);
    // every side face is one crossing from the bottom: slot 0 wins
    EXPECT_FALSE(s.look_for_pos(10, 10, 0, t->planes, t->count));
    EXPECT_EQ(s.route_face, t->planes[top]->unions[0]);
    EXPECT_EQ(s.heading, slot_heading(1, 0));
    EXPECT_FALSE(s.route_found);
    EXPECT_FALSE(t->planes[bottom]->visited);

    // on its own face it may steer at once
    s.route_found = true;
    EXPECT_TRUE(s.look_for_pos(3, 4, 19, t->planes, t->count));
    EXPECT_EQ(s.route_face, top);
    EXPECT_TRUE(s.route_found);

    // a missing current face: nowhere to point
    s.face = 50;
    EXPECT_FALSE(s.look_for_pos(10, 10, 0, t->planes, t->count));
}

TEST(RouteChoice, NextFaceThatRisesAsAWallIsReachedOverItsEdge) {
    const int steps[3][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    auto t = ships_field_from_cubes(steps, 3);
    const int floor = ships_face_at(*t, 5, 10, 19, 6);
    const int wall = ships_face_at(*t, 6, 19, 30, 6);
    ASSERT_EQ(t->planes[floor]->unions[3], wall);
    ship s;
    ships_place(s, *t, floor, 10, 19, 6, HEADING_MINUS_X);
    EXPECT_FALSE(s.look_for_pos(19, 30, 6, t->planes, t->count));
    EXPECT_EQ(s.route_face, wall);
    EXPECT_EQ(s.heading, HEADING_PLUS_X); // toward the wall, not along its outward normal (-x)
}

TEST(RouteChoice, FlatNextFaceIsReachedOverItsEdgeToo) {
    const int pair[2][3] = {{0, 0, 0}, {2, 0, 0}};
    auto t = ships_field_from_cubes(pair, 2);
    const int near_top = ships_face_at(*t, 5, 10, 19, 10);
    const int far_top = ships_face_at(*t, 5, 30, 19, 10);
    ASSERT_EQ(t->planes[near_top]->unions[3], far_top);
    ship s;
    ships_place(s, *t, near_top, 10, 19, 10, HEADING_PLUS_Z);
    // the target's z lies ahead, but the way runs over the +x edge onto the flat neighbour
    EXPECT_FALSE(s.look_for_pos(38, 10, 14, t->planes, t->count));
    EXPECT_EQ(s.route_face, far_top);
    EXPECT_EQ(s.heading, HEADING_PLUS_X);
}

TEST(RouteSteering, FindPathTurnsTowardTheTarget) {
    struct Row {
        const char* what;
        int orientation, heading, direction;
        float x, y, z;
        int tx, ty, tz, axis, normal_sign;
        int want_heading, want_result;
    } rows[] = {
        {"toward already", 1, 6, 1, 5, 5, 19, 9, 5, 19, 3, 1, 6, 1},
        {"toward, other differs", 1, 6, 1, 5, 5, 19, 9, 8, 19, 3, 1, 6, 0},
        {"perpendicular, right turn", 1, 2, 2, 5, 5, 19, 9, 5, 19, 3, 1, 6, 1},
        {"perpendicular, left turn", 1, 2, 2, 5, 5, 19, 1, 5, 19, 3, 1, 3, 1},
        {"second axis", 1, 6, 1, 5, 5, 19, 5, 1, 19, 3, 1, 5, 1},
        {"-z face mirrors the turn", 4, 2, 2, 5, 5, 0, 9, 5, 0, 3, -1, 6, 1},
        {"y face steers z first", 5, 6, 1, 5, 19, 5, 5, 19, 9, 2, 1, 4, 1},
        {"x face steers z first", 3, 2, 2, 19, 5, 5, 19, 5, 1, 1, 1, 1, 1},
        {"on the target", 1, 2, 2, 5, 5, 19, 5, 5, 19, 3, 1, 2, 0},
        {"bad axis", 1, 2, 2, 5, 5, 19, 9, 9, 19, 0, 1, 2, 0},
    };
    game_random random; // the route finder's coin when a light-cycle points away from its goal
    for (const Row& r : rows) {
        ship s;
        s.random = &random;
        s.orientation = r.orientation;
        s.heading = r.heading;
        s.direction = r.direction;
        s.set_position(r.x, r.y, r.z);
        EXPECT_EQ(s.find_path(r.tx, r.ty, r.tz, r.axis, r.normal_sign), r.want_result) << r.what;
        EXPECT_EQ(s.heading, r.want_heading) << r.what;
        EXPECT_EQ(s.direction, r.direction) << r.what;
    }
    // pointing away: one turn either way
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        random.seed(seed);
        ship s;
        s.random = &random;
        s.orientation = 1;
        s.heading = 3;
        s.direction = -1;
        s.set_position(5, 5, 19);
        s.find_path(9, 5, 19, 3, 1);
        EXPECT_TRUE(s.heading == 2 || s.heading == 5) << "seed " << seed;
    }
}

// go_to drives a ship from the start face to the middle of every face of every stage.
TEST(RouteSteering, GoToReachesEveryFace) {
    game_random random;
    for (int stage = 0; stage < kCatalogueStages; ++stage) {
        auto t = ships_stage_field(stage);
        for (int target = 0; target < t->count; ++target) {
            const plane* tf = t->planes[target];
            const piece* goal = tf->pieces[tf->size * tf->size / 2 + tf->size / 2];
            const plane* sf = t->planes[t->start_face];
            const piece* start = sf->pieces[sf->size * sf->size / 2 + sf->size / 2];
            ship s;
            s.random = &random;
            ships_place(s, *t, t->start_face, start->x, start->y, start->z, HEADING_PLUS_Y);
            bool arrived = false;
            for (int step = 0; step < 600 && !arrived; ++step) {
                arrived = s.go_to(goal->x, goal->y, goal->z, t->planes, t->count) == 1;
                if (!arrived) s.do_step(t->planes);
            }
            EXPECT_TRUE(arrived) << LEVEL_TABLE[stage].name << " to face " << target;
            EXPECT_EQ(s.route_face, arrived ? -1 : s.route_face);
        }
    }
}

TEST(RouteSteering, StandingOnTheTargetEndsTheRoute) {
    const int lone[1][3] = {{0, 0, 0}};
    auto t = ships_field_from_cubes(lone, 1);
    ship s;
    ships_place(s, *t, 0, 10, 10, 19, HEADING_PLUS_Y);
    s.route_face = 4;
    s.route_found = true;
    EXPECT_EQ(s.go_to(10, 10, 19, t->planes, t->count), 1);
    EXPECT_EQ(s.route_face, -1);
    EXPECT_FALSE(s.route_found);
    EXPECT_EQ(s.go_to(10, 14, 19, nullptr, 6), 0);
}

} // namespace
