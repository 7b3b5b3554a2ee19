// Stage catalogue and field assembly: faces, start faces and the neighbour of every side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "game_data.h"
#include "game_random.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "ships_fields.h"
#include "terrain.h"

namespace {

std::unique_ptr<terrain> build_field(const int (*cubes)[3], int count)
{
    miniature m(cubes, count, 0, 0, 0, "test");
    std::unique_ptr<terrain> t(new terrain());
    t->create_from_miniature(&m);
    t->init(0, 0, 0, 20);
    return t;
}

// Every side names an existing face, and that face names this one back.
void expect_closed_and_symmetric(const terrain& t, const std::string& what)
{
    for (int f = 0; f < t.count; ++f) {
        ASSERT_NE(t.planes[f], nullptr) << what << " face " << f;
        for (int slot = 0; slot < 4; ++slot) {
            const int nb = t.planes[f]->unions[slot];
            ASSERT_GE(nb, 0) << what << " face " << f << " slot " << slot;
            ASSERT_LT(nb, t.count) << what << " face " << f << " slot " << slot;
            EXPECT_NE(nb, f) << what << " face " << f << " slot " << slot;
            const int* back = t.planes[nb]->unions;
            EXPECT_TRUE(back[0] == f || back[1] == f || back[2] == f || back[3] == f)
                << what << ": face " << f << " names " << nb << " but not the reverse";
        }
    }
}

struct stage_case {
    const char* name;
    int faces;
    int start_face;
};

const stage_case kStages[kCatalogueStages] = {
    {"cube", 6, 3},          {"tomb", 10, 2},         {"stairs", 14, 2},     {"tetris", 18, 2},
    {"double", 12, 3},       {"snake", 18, 2},        {"v", 18, 3},          {"crazy cross", 24, 3},
    {"death stairs", 18, 3}, {"cross", 22, 2},        {"angry snake", 22, 3}, {"tripod", 18, 2},
    {"keops", 42, 2},        {"star", 30, 2},         {"corner", 40, 2},     {"magnet", 32, 2},
    {"donut", 36, 1},        {"curve", 40, 3},        {"castle", 34, 1},     {"piramid", 40, 3},
    {"knot", 28, 3},         {"blender", 40, 2},      {"shoes", 42, 3},      {"death star", 72, 3},
    {"helix", 54, 8},
};

} // namespace

TEST(FieldCatalogue, EveryStageAssemblesIntoAClosedSurface)
{
    for (int i = 0; i < kCatalogueStages; ++i) {
        const stage_entry& e = LEVEL_TABLE[i];
        const stage_case& want = kStages[i];
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(e.name, want.name);
        auto t = build_field(e.cubes, e.cube_count);
        EXPECT_EQ(t->count, want.faces);
        EXPECT_EQ(t->start_face, want.start_face);
        ASSERT_GE(t->start_face, 0);
        EXPECT_EQ(t->planes[t->start_face]->orientation, ORIENTATION_MINUS_Z);
        expect_closed_and_symmetric(*t, want.name);
        // Neighbours across a side share the edge row: the side's middle cell is on both faces.
        for (int f = 0; f < t->count; ++f)
            for (int s = 0; s < 4; ++s) {
                const plane* nb = t->planes[t->planes[f]->unions[union_slot_of_side(s)]];
                const int* mid = t->side_midpoints[f][s];
                EXPECT_TRUE(nb->has_piece((float)mid[0], (float)mid[1], (float)mid[2]))
                    << "face " << f << " side " << s;
            }
    }
}

TEST(FieldCatalogue, CubeGivesSixFacesInOrientationOrder)
{
    auto t = build_field(CUBE_MINI_DATA, 1);
    ASSERT_EQ(t->count, 6);
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(t->planes[f]->orientation, f + 1);
        EXPECT_EQ(t->planes[f]->index, f);
        EXPECT_EQ(t->planes[f]->size, 20);
    }
    EXPECT_EQ(t->extent_max[0], 19);
    EXPECT_EQ(t->extent_max[1], 19);
    EXPECT_EQ(t->extent_max[2], 19);
}

TEST(FieldCatalogue, TouchingFacesOfTombAreDropped)
{
    auto t = build_field(RECTANGLE_MINI_DATA, 2);
    ASSERT_EQ(t->count, 10);
    // Lower cube keeps -y +x -z +y -x, upper cube +z -y +x +y -x.
    const int want[10] = {2, 3, 4, 5, 6, 1, 2, 3, 5, 6};
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ(t->planes[f]->orientation, want[f]) << "face " << f;
    // The side faces of both cubes continue flat into each other.
    EXPECT_EQ(t->planes[1]->unions[3], 7);  // +x, largest-z side
    EXPECT_EQ(t->planes[7]->unions[1], 1);  // +x, smallest-z side
    EXPECT_EQ(t->planes[0]->unions[2], 6);  // -y, largest-z side
}

TEST(FieldCatalogue, DoubleTakesTheFaceThatFoldsBackAtAnEdgeOnlyContact)
{
    auto t = build_field(DOUBLECUBE_MINI_DATA, 2);
    ASSERT_EQ(t->count, 12);
    // Face 0 is the +z face of the first cube; its largest-y side is side 0.
    const plane* top = t->planes[0];
    ASSERT_EQ(top->orientation, ORIENTATION_PLUS_Z);
    const int* mid = t->side_midpoints[0][0];
    int candidates = 0;
    for (int l = 1; l < t->count; ++l)
        for (int s = 0; s < 4; ++s)
            if (std::memcmp(t->side_midpoints[l][s], mid, sizeof(int) * 3) == 0) {
                ++candidates;
                break;
            }
    EXPECT_EQ(candidates, 3);
    const int nb = top->unions[0];
    EXPECT_EQ(nb, 7);
    EXPECT_EQ(t->planes[nb]->orientation, ORIENTATION_MINUS_Y);
    EXPECT_EQ(t->planes[nb]->level, 19);  // the other cube's bottom
}

TEST(FieldCatalogue, WichUnionPrefersTheInnerFoldThenAnyOtherFace)
{
    auto t = build_field(DOUBLECUBE_MINI_DATA, 2);
    // Candidates of face 0 side 0: +y of its own cube (4), -y (7) and -z (9) of the other.
    EXPECT_EQ(t->wich_union(4, 7, 9, 0, 0), 7);
    EXPECT_EQ(t->wich_union(4, 9, -1, 0, 0), 4);   // no preferred face: the first valid one
    EXPECT_EQ(t->wich_union(0, 9, -1, 0, 0), 9);   // never the face itself
    EXPECT_EQ(t->wich_union(-1, -1, -1, 0, 0), -1);
    EXPECT_EQ(t->wich_union(55, 7, -1, 0, 0), 7);  // out of range is not a candidate
    EXPECT_EQ(t->wich_union(5, 7, 9, -1, 0), 5);   // invalid face: the first candidate as given
}

TEST(FieldCatalogue, MenuFieldIsAColumnOfThreeCubes)
{
    terrain t;
    t.create_from_array(MENU_FACE_COUNT, MENU_DATA);
    t.init(0, 0, 0, 20);
    ASSERT_EQ(t.count, 14);
    EXPECT_EQ(t.start_face, 0);
    expect_closed_and_symmetric(t, "menu");
    const struct {
        int face;
        int unions[4];
    } want[] = {
        {0, {6, 5, 10, 2}},
        {1, {12, 13, 10, 11}},
        {4, {8, 9, 6, 7}},
        {13, {5, 12, 1, 10}},
    };
    for (const auto& w : want)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(t.planes[w.face]->unions[s], w.unions[s]) << "face " << w.face << " slot " << s;
    EXPECT_EQ(t.extent_max[1], 38);
}

TEST(FieldCatalogue, DegenerateInputsGiveEmptyOrPartialFields)
{
    {
        terrain t;
        t.create_from_miniature(nullptr);
        t.init(0, 0, 0, 20);
        EXPECT_EQ(t.count, 0);
        EXPECT_EQ(t.start_face, -1);
    }
    {
        miniature empty(nullptr, 0, 0, 0, 0, "empty");
        terrain t;
        t.create_from_miniature(&empty);
        EXPECT_EQ(t.count, 0);
    }
    {
        // A cube listed twice: both copies of each face stay and nothing is hidden.
        const int twice[2][3] = {{0, 0, 0}, {0, 0, 0}};
        auto t = build_field(twice, 2);
        EXPECT_EQ(t->count, 12);
    }
    {
        terrain t;
        t.create_from_array(-3, MENU_DATA);
        EXPECT_EQ(t.count, 0);
        t.create_from_array(5, nullptr);
        EXPECT_EQ(t.count, 0);
    }
}

TEST(FieldCatalogue, TwentySeparateCubesKeepAllTheirFacesAndEveryFaceIsReached)
{
    // The largest field a stage can ask for: twenty cubes that touch nowhere, 120 faces.
    int apart[kMaxStageCubes][3];
    for (int k = 0; k < kMaxStageCubes; ++k) {
        apart[k][0] = 4 * (k % 5) - 8;
        apart[k][1] = 4 * (k / 5 % 2);
        apart[k][2] = 4 * (k / 10) - 12;
    }
    auto t = build_field(apart, kMaxStageCubes);
    ASSERT_EQ(t->count, kMaxStageCubes * 6);
    expect_closed_and_symmetric(*t, "twenty apart");
    game_random random; // for the route finder's coin when a light-cycle points away from its goal
    for (int k = 0; k < kMaxStageCubes; ++k) {
        const int cube_faces = 6 * k;
        for (int f = cube_faces; f < cube_faces + 6; ++f) {
            EXPECT_EQ(t->planes[f]->orientation, f - cube_faces + 1) << "cube " << k;
            // A face's neighbours are the other faces of its own cube.
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(t->planes[f]->unions[s] / 6, k) << "face " << f << " slot " << s;
        }
        // A light-cycle on the cube's first face drives to the middle of each of the others.
        for (int target = cube_faces + 1; target < cube_faces + 6; ++target) {
            const plane* sf = t->planes[cube_faces];
            const piece* start = sf->pieces[sf->size * sf->size / 2 + sf->size / 2];
            const plane* tf = t->planes[target];
            const piece* goal = tf->pieces[tf->size * tf->size / 2 + tf->size / 2];
            ship s;
            s.random = &random;
            ships_place(s, *t, cube_faces, start->x, start->y, start->z, HEADING_PLUS_Y);
            bool arrived = false;
            for (int step = 0; step < 400 && !arrived; ++step) {
                arrived = s.go_to(goal->x, goal->y, goal->z, t->planes, t->count) == 1;
                if (!arrived) s.do_step(t->planes);
            }
            EXPECT_TRUE(arrived) << "cube " << k << " face " << target;
        }
    }
}

TEST(FieldCatalogue, FaceListBeyondTheCapacityKeepsTheFirstFaces)
{
    // Only a hand-made face table can be longer than the field; the field takes its head.
    static int records[kMaxFaces + 10][7];
    for (int r = 0; r < kMaxFaces + 10; ++r) {
        const int row[7] = {19 * r, 0, 20, AXIS_Z, 19, ORIENTATION_PLUS_Z, 1};
        std::memcpy(records[r], row, sizeof row);
    }
    terrain t;
    t.create_from_array(kMaxFaces + 10, records);
    t.init(0, 0, 0, 20);
    ASSERT_EQ(t.count, kMaxFaces);
    EXPECT_EQ(t.planes[kMaxFaces - 1]->origin_u, 19 * (kMaxFaces - 1));
    // The strip of faces ends where the cut is.
    EXPECT_EQ(t.planes[kMaxFaces - 1]->unions[union_slot_of_side(2)], -1);
    EXPECT_EQ(t.planes[kMaxFaces - 2]->unions[union_slot_of_side(2)], kMaxFaces - 1);
}

TEST(FieldCatalogue, ExtremeCoordinatesStayExact)
{
    const int far[3][3] = {
        {kMaxCubeCoord, kMaxCubeCoord, kMaxCubeCoord},
        {kMaxCubeCoord - 2, kMaxCubeCoord, kMaxCubeCoord},
        {-kMaxCubeCoord, -kMaxCubeCoord, -kMaxCubeCoord},
    };
    auto t = build_field(far, 3);
    ASSERT_EQ(t->count, 16);
    expect_closed_and_symmetric(*t, "far");
    const int top = 19 * (kMaxCubeCoord / 2) + 19;
    EXPECT_EQ(t->extent_max[0], top);
    for (int f = 0; f < t->count; ++f) {
        const plane* p = t->planes[f];
        for (int k = 0; k < 400; ++k) {
            const piece* c = p->pieces[k];
            ASSERT_NE(c, nullptr);
            // Positions are whole numbers and every cell finds itself again.
            EXPECT_EQ(c->x, std::floor(c->x));
            EXPECT_EQ(p->find_piece_index(c->x, c->y, c->z), k);
        }
    }

    // Beyond the safe range a cube is pulled onto its border instead of overflowing.
    const int huge[2][3] = {{2147483647, 0, 0}, {-2147483647 - 1, 0, 0}};
    auto h = build_field(huge, 2);
    ASSERT_EQ(h->count, 12);
    EXPECT_EQ(h->extent_max[0], top);
    expect_closed_and_symmetric(*h, "huge");
}

TEST(FieldCatalogue, StageCountAndNamesFollowTheCustomSlot)
{
    custom_stage_slot custom = {};
    EXPECT_EQ(catalogue_stage_count(custom), 25);
    EXPECT_STREQ(catalogue_stage_name(custom, 25), "GRID");
    EXPECT_STREQ(catalogue_stage_name(custom, 0), "cube");
    EXPECT_STREQ(catalogue_stage_name(custom, 24), "helix");
    EXPECT_STREQ(catalogue_stage_name(custom, -1), "");
    EXPECT_STREQ(catalogue_stage_name(custom, 26), "");

    custom.present = true;
    std::strcpy(custom.name, "my stage");
    custom.count = 1;
    EXPECT_EQ(catalogue_stage_count(custom), 26);
    EXPECT_STREQ(catalogue_stage_name(custom, 25), "my stage");
}
