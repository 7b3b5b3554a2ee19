// Online match on the loopback address: bytes on the wire per tick and player, and the ticks a
// turn waits before it is made, on the host and on the other machines.
//
// Bytes are UDP payloads as ENet counts them (its headers, acknowledgements, pings and our
// beats included; the IP and UDP headers not), from the match's start to its end. Every
// byte of the match passes the host, so its sent and received totals are the whole traffic.
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/net_machines.h"

namespace {

using net_test::press;
using net_test::result;
using net_test::script;

// A turn every sixth tick from the end of the count, left and right by turns, so the
// light-cycles zigzag and live long.
std::vector<press> zigzag(SDL_Keycode left, SDL_Keycode right, unsigned offset) {
    std::vector<press> p;
    for (unsigned t = net_test::GO + 2 + offset; t < net_test::GO + 400; t += 6)
        p.push_back({t, ((t / 6) % 2) ? left : right});
    return p;
}

double added_delay(const result& r) { return r.latency_turns ? (double)r.latency_ticks / r.latency_turns : 0.0; }

void report(benchmark::State& state, const std::vector<result>& r, int players) {
    const result& host = r[0];
    const double ticks = host.ticks > 0 ? host.ticks : 1;
    state.counters["ticks"] = host.ticks;
    state.counters["bytes_per_tick_player"] = (host.match_bytes_sent + host.match_bytes_received) / ticks / players;
    state.counters["host_out_per_tick_player"] = host.match_bytes_sent / ticks / players;
    state.counters["host_in_per_tick_player"] = host.match_bytes_received / ticks / players;
    // joining, the lobby and the goodbyes as well, still spread over the match's ticks
    state.counters["session_bytes_per_tick_player"] = (host.bytes_sent + host.bytes_received) / ticks / players;
    state.counters["host_added_ticks"] = added_delay(host);
    double guests = 0;
    unsigned worst_dropped = 0;
    bool agree = true;
    for (size_t i = 1; i < r.size(); ++i) {
        guests += added_delay(r[i]);
        worst_dropped = r[i].dropped > worst_dropped ? r[i].dropped : worst_dropped;
        agree = agree && r[i].checksum == host.checksum && r[i].winner == host.winner;
    }
    state.counters["guest_added_ticks"] = r.size() > 1 ? guests / (r.size() - 1) : 0;
    state.counters["dropped"] = worst_dropped;
    if (!agree) state.SkipWithError("the machines disagree on the match");
}

// One pace and map for every machine of a measured match.
script paced(script s, std::vector<press> presses) {
    s.map = 16;
    s.tick_ms = 55;
    s.presses = std::move(presses);
    return s;
}

std::vector<press> both(std::vector<press> a, const std::vector<press>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Three machines, one player each.
void BM_OnlineThreeMachines(benchmark::State& state) {
    for (auto _ : state) {
        int port = net_test::free_port();
        script host = paced(net_test::host_script(port, 1, 3), zigzag(SDLK_LEFT, SDLK_RIGHT, 0));
        script a = paced(net_test::guest_script(port, 1), zigzag(SDLK_LEFT, SDLK_RIGHT, 1));
        script b = paced(net_test::guest_script(port, 1), zigzag(SDLK_LEFT, SDLK_RIGHT, 2));
        report(state, net_test::run_all({host, a, b}), 3);
    }
}
BENCHMARK(BM_OnlineThreeMachines)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two machines with two players each: four players, one link.
void BM_OnlineTwoMachinesFourPlayers(benchmark::State& state) {
    for (auto _ : state) {
        int port = net_test::free_port();
        script host = paced(net_test::host_script(port, 2, 4),
                            both(zigzag(SDLK_LEFT, SDLK_RIGHT, 0), zigzag(SDLK_a, SDLK_d, 1)));
        script guest = paced(net_test::guest_script(port, 2),
                             both(zigzag(SDLK_LEFT, SDLK_RIGHT, 2), zigzag(SDLK_a, SDLK_d, 0)));
        report(state, net_test::run_all({host, guest}), 4);
    }
}
BENCHMARK(BM_OnlineTwoMachinesFourPlayers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
