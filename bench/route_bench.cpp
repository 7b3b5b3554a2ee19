// Route finder speed: one next-face decision across the largest catalogue field.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game_data.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "ship.h"
#include "terrain.h"

namespace {

// Linear search of the catalogue by name; an unknown name falls back to stage 0 and gives no
// error.
int stage_index(const char* name) {
    for (int i = 0; i < kCatalogueStages; ++i)
        if (std::strcmp(LEVEL_TABLE[i].name, name) == 0) return i;
    return 0;
}

// One look_for_pos call on "death star" from a face to the face farthest from it.
void BM_LookForPosDeathStar(benchmark::State& state) {
    const stage_entry& e = LEVEL_TABLE[stage_index("death star")];
    miniature m(e.cubes, e.cube_count, 0, 0, 0, e.name);
    terrain t;
    t.create_from_miniature(&m);
    t.init(0, 0, 0, 20);

    // Picks the pair of faces with the highest plane_cost below ROUTE_DEAD_END; the strict > keeps
    // the first such pair on a tie.
    int from = 0, to = 0, far = -1;
    for (int a = 0; a < t.count; ++a)
        for (int b = 0; b < t.count; ++b) {
            const int c = plane_cost(t.planes, a, b, 0);
            if (c < ROUTE_DEAD_END && c > far) {
                far = c;
                from = a;
                to = b;
            }
        }
    const plane* sf = t.planes[from];
    // Piece index size*size/2 + size/2; for size 4 that is 8 + 2 = 10.
    const piece* start = sf->pieces[sf->size * sf->size / 2 + sf->size / 2];
    const plane* tf = t.planes[to];
    const piece* goal = tf->pieces[tf->size * tf->size / 2 + tf->size / 2];

    ship s;
    for (auto _ : state) {
        // Reset before every call so each iteration times the same decision from the same start.
        s.face = from;
        s.orientation = sf->orientation;
        // Heading is 2 on faces of orientation 1 or 4, and 1 on all others.
        s.heading = sf->orientation == 1 || sf->orientation == 4 ? 2 : 1;
        s.set_position(start->x, start->y, start->z);
        const bool here = s.look_for_pos(goal->x, goal->y, goal->z, t.planes, t.count);
        // Keeps the result and route_face in use so the call is not optimised away.
        benchmark::DoNotOptimize(here);
        benchmark::DoNotOptimize(s.route_face);
    }
    state.counters["faces"] = t.count;
    state.counters["crossings"] = far;
}
BENCHMARK(BM_LookForPosDeathStar)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
