// Computer players: the tournament that measures how well they drive, and the cost of a match
// tick with three of them.
//
//   computer_bench --tournament[=ROUNDS]   plays the tournament (2 rounds unless told) and prints
//                                          its table, then exits
//   computer_bench [benchmark flags]       times the ticks
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "computer_tournament.h"

namespace {

constexpr unsigned SEED = 20261214;

// A match of three hard players and one light-cycle that never turns, on `map`: timed tick by
// tick while the computer players race; a match that ends starts again untimed.
void BM_MatchTickThreeComputers(benchmark::State& state) {
    using namespace computer_tournament;
    tournament t(SEED);
    const int map = (int)state.range(0);
    const int level = (int)state.range(1);
    const int contestants[split_screen_menu::SLOT_COUNT] = {level, level, level, RANDOM};
    int sources[split_screen_menu::SLOT_COUNT];
    for (int i = 0; i < split_screen_menu::SLOT_COUNT; ++i) sources[i] = source_of(contestants[i]);
    auto restart = [&] {
        t.match().start_match(t.game(), sources, map);
        while (t.match().count_ticks_left() > 0) t.match().tick(t.game());
    };
    restart();
    long long ticks = 0;
    for (auto _ : state) {
        if (t.game()->status != STATUS_SPLIT_MATCH) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        t.match().tick(t.game());
        ++ticks;
    }
    state.counters["ticks"] = (double)ticks;
}
// A small field, a middling one and the largest (cube, snake, death star), for either level.
BENCHMARK(BM_MatchTickThreeComputers)
    ->ArgsProduct({{0, 5, 23}, {computer_tournament::EASY, computer_tournament::HARD}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--tournament", 12) != 0) continue;
        int rounds = 2;
        if (argv[i][12] == '=') rounds = std::atoi(argv[i] + 13);
        if (rounds < 1) rounds = 1;
        computer_tournament::tournament t(SEED);
        const computer_tournament::results r = t.run(rounds);
        std::fputs(computer_tournament::table(r).c_str(), stdout);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
