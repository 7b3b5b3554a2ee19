// The dedicated server's cost: CPU and memory of `brelion --server` carrying a four-player match
// (two joining machines on the loopback address, each with one player, and two computer players
// the leading machine adds), measured from /proc.
//
// cpu_percent is the server's user and system time over the wall time from its start to the
// match's end, in percent of one core; vm_hwm_mb is its peak resident memory, vm_rss_mb the
// resident memory at the match's end. The targets: under 1 % of a core and under 20 MB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/net_machines.h"

namespace {

using net_test::press;
using net_test::result;
using net_test::script;

std::string server_program() {
    const char* dir = std::getenv("BRELION_BIN_DIR");
    return std::string(dir && *dir ? dir : BRELION_BIN_DIR) + "/brelion";
}

// utime + stime of a process, in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // the fields after the command's closing parenthesis: state is field 3, utime 14, stime 15
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream rest(text.substr(close + 2));
    std::vector<std::string> fields;
    std::string f;
    while (rest >> f) fields.push_back(f);
    if (fields.size() < 13) return -1.0;
    const double ticks = (double)sysconf(_SC_CLK_TCK);
    return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

// A /proc/PID/status value in kB ("VmHWM", "VmRSS"), -1 when absent.
long status_kb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string want = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, want.size(), want) == 0) return std::atol(line.c_str() + want.size());
    return -1;
}

// A turn every sixth tick after the count, left and right by turns, so the people live a while.
std::vector<press> zigzag(unsigned offset) {
    std::vector<press> p;
    for (unsigned t = net_test::GO + 2 + offset; t < net_test::GO + 400; t += 6)
        p.push_back({t, ((t / 6) % 2) ? SDLK_LEFT : SDLK_RIGHT});
    return p;
}

void BM_ServerFourPlayersWithComputers(benchmark::State& state) {
    for (auto _ : state) {
        const int port = net_test::free_port();
        const pid_t server = net_test::start_server(server_program(), port, "/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const unsigned started = net_test::now_ms();
        script leader = net_test::guest_script(port, 1);
        leader.host_waits_for_slots = 4;
        leader.computers = 2;
        leader.map = 16;
        leader.presses = zigzag(0);
        leader.give_up_ms = 90000;
        script other = net_test::guest_script(port, 1);
        other.presses = zigzag(3);
        other.give_up_ms = 90000;
        // the joiners play in child processes; the server's figures are read as their match ends
        std::vector<net_test::child> machines = {net_test::spawn(leader)};
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        machines.push_back(net_test::spawn(other));
        std::vector<result> r;
        for (net_test::child& c : machines) r.push_back(net_test::collect(c));
        const double wall = (net_test::now_ms() - started) / 1000.0;
        const double cpu = cpu_seconds(server);
        const long hwm = status_kb(server, "VmHWM");
        const long rss = status_kb(server, "VmRSS");
        const int status = net_test::stop_server(server);
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
        state.counters["vm_hwm_mb"] = hwm / 1024.0;
        state.counters["vm_rss_mb"] = rss / 1024.0;
        state.counters["match_ticks"] = r[0].ticks;
        state.counters["wall_s"] = wall;
        if (r[0].matches_over != 1 || r[1].matches_over != 1 || r[0].checksum != r[1].checksum ||
            r[0].winner != r[1].winner)
            state.SkipWithError("the joining machines did not play one match alike");
        else if (__builtin_popcount(r[0].computer_slots) != 2)
            state.SkipWithError("the leader's computer players were not in the match");
        else if (status != 0)
            state.SkipWithError("the server did not end with status 0 on SIGTERM");
    }
}
BENCHMARK(BM_ServerFourPlayersWithComputers)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
