// net_machines.h - machines of an online match as child processes on the loopback address, for tests and benchmarks.
#pragma once

#include <enet/enet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "brelion.h"
#include "main.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "shell_modes.h"
#include "terrain.h"

namespace net_test {

// The ticks of the count before every match; the light-cycles first move in the tick after.
constexpr unsigned GO = split_screen_match::COUNT_TICKS;

// A key pressed on one machine once it has run `tick` ticks of the match (the count's included).
struct press {
    unsigned tick;
    SDL_Keycode key;
};

// What one machine does. The host waits for `host_waits_for_slots` joined slots, then
// starts the match on `map`; every machine runs until its match is over or time is up.
struct script {
    int role = net_session::ROLE_HOST;
    int port = 0;
    const char* address = "127.0.0.1";  // nullptr: find the host by the discovery question
    int seats = 1;                      // keyboard seats joined here: arrows, A D, J L, keypad
    int host_waits_for_slots = 2;
    int map = 0;
    int tick_ms = 20;                   // the test's own pace; the game's is slower
    unsigned give_up_ms = 20000;
    std::vector<press> presses;
    unsigned stall_at_tick = 0;         // stops polling and ticking this long at that tick...
    unsigned stall_ms = 0;
    unsigned vanish_at_tick = 0;        // ...or ends the process there without a word
    unsigned leave_at_tick = 0;         // ...or leaves with Escape
    unsigned corrupt_at_tick = 0;       // lays a stray trail cell, so this machine's match differs
    unsigned slow_frame_ms = 0;         // once racing, every frame takes this long (still polling)...
    unsigned slow_for_ms = 0;           // ...for this long
    unsigned linger_ms = 600;           // keeps serving after its match ended, so the others hear it
    int races = 1;                      // matches to play; the host races again after each
    int seat_once_machines = 0;         // host: its seats join only once this many other machines hold slots
    int match_after_a_leave = 0;        // host: starts this match (1 the first) only once a machine has left, or 5 s late
    int leave_when_slots = 0;           // a joiner leaves the join screen once it sees this many slots taken
    bool leave_on_result = false;       // a joiner leaves from the result of its first match
    int computers = 0;                  // host: computer players it adds after its seats, easy and hard in turn
};

// A host bringing `seats` keyboard seats that starts once `waits_for` slots are taken.
inline script host_script(int port, int seats, int waits_for) {
    script s;
    s.role = net_session::ROLE_HOST;
    s.port = port;
    s.seats = seats;
    s.host_waits_for_slots = waits_for;
    return s;
}

// A machine joining the host on this machine's port with `seats` keyboard seats.
inline script guest_script(int port, int seats) {
    script s;
    s.role = net_session::ROLE_CLIENT;
    s.port = port;
    s.seats = seats;
    return s;
}

// What a machine reports when it is done.
struct result {
    int exit_code = -1;
    int matches_over = 0;
    int winner = -9;
    uint32_t checksum = 0;
    unsigned ticks = 0;
    unsigned dropped = 0;
    unsigned latency_ticks = 0;
    unsigned latency_turns = 0;
    unsigned bytes_sent = 0;
    unsigned bytes_received = 0;
    unsigned match_bytes_sent = 0;
    unsigned match_bytes_received = 0;
    int slot_out[4] = {-1, -1, -1, -1};
    int own_slots = 0;                  // mask of the slots this machine's seats held
    int computer_slots = 0;             // mask of the slots computer players held, as this machine saw them
    char message[200] = {};
    char over_message[200] = {};  // the message as the first match ended
    // The count as this machine saw it after each frame of its matches:
    int counts_seen = 0;          // matches whose count it saw
    int count_off = 0;            // frames whose count did not match the ticks run
    int moved_in_count = 0;       // frames in the count with a light-cycle off its start cell or heading
    unsigned welcomed_ms = 0;     // a joiner: from its join to the host's welcome, 0 if never welcomed
    char join_message[200] = {};  // the last message on the join screen
    char left_message[200] = {};  // the first message saying that a machine left
};

inline const SDL_Keycode SEAT_KEYS[4] = {SDLK_RETURN, SDLK_w, SDLK_i, SDLK_KP_8};

inline unsigned now_ms() {
    using namespace std::chrono;
    return (unsigned)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

inline int occupied_slots(const split_screen_menu::menu& menu) {
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (menu.slot_input_source(i) != split_screen_menu::SOURCE_EMPTY) ++n;
    return n;
}

// How many other machines hold slots, as this machine sees the table.
inline int machines_seated(const split_screen_menu::menu& menu) {
    int mask = 0;
    for (int i = 0; i < 4; ++i) {
        int m = split_screen_menu::remote_machine_of(menu.slot_input_source(i));
        if (m >= 0) mask |= 1 << m;
    }
    return __builtin_popcount(mask);
}

// A free UDP port on the loopback address, found by letting the system pick one.
inline int free_port() {
    if (enet_initialize() != 0) return 0;
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress a;
    a.host = ENET_HOST_ANY;
    a.port = 0;
    int port = 0;
    if (s != ENET_SOCKET_NULL && enet_socket_bind(s, &a) == 0 && enet_socket_get_address(s, &a) == 0) port = a.port;
    if (s != ENET_SOCKET_NULL) enet_socket_destroy(s);
    enet_deinitialize();
    return port;
}

// Lays a trail cell just ahead of nobody: the field differs from the other machines'.
inline void corrupt(brelion& game) {
    terrain* field = game.stage_terrain;
    if (!field) return;
    for (int f = field->count - 1; f >= 0; --f) {
        plane* face = field->planes[f];
        if (!face || face->cell_count() == 0) continue;
        piece* cell = face->pieces[face->cell_count() - 1];
        if (cell && !cell->taken) {
            cell->taken = true;
            cell->owner = 9;
            return;
        }
    }
}

// Checks the count against the ticks the match has run, after a frame.
inline void watch_count(const shell_modes& modes, result& r, int& last_left) {
    const int left = modes.match.count_ticks_left();
    const unsigned ran = modes.online.stats().ticks_run;
    if (left != (ran >= GO ? 0 : (int)(GO - ran))) ++r.count_off;
    if (left > 0 && (last_left == 0 || left > last_left)) ++r.counts_seen;
    last_left = left;
    if (left == 0) return;
    for (int i = 0; i < 4; ++i) {
        const player* p = modes.match.player_at_slot(i);
        if (p && (p->x != p->start_x || p->y != p->start_y || p->z != p->start_z || p->heading != p->start_heading)) {
            ++r.moved_in_count;
            return;
        }
    }
}

// Plays one machine's part in this process; returns what it saw.
inline result play(const script& s) {
    result r;
    brelion game(0, 0, 1, false, 100, false);
    shell_modes modes;
    const net_session::session& online = modes.online;
    auto key = [&](SDL_Keycode k) { handle_key_down(&game, modes, k); };
    game.actual_stage = STAGE_MENU;
    game.status = STATUS_SPLIT_JOIN;
    bool seated = s.seat_once_machines == 0;
    for (int i = 0; i < s.seats && i < 4 && seated; ++i) key(SEAT_KEYS[i]);
    for (int i = 0; i < s.computers && s.role == net_session::ROLE_HOST; ++i)
        key(i % 2 ? split_screen_menu::KEY_ADD_HARD : split_screen_menu::KEY_ADD_EASY);
    if (s.role == net_session::ROLE_HOST) {
        modes.host(s.port);
    } else {
        modes.enet.set_discovery_target("127.0.0.1"); // the question stays on this machine
        modes.join(&game, s.address, s.port);
    }

    std::vector<press> presses = s.presses;
    std::stable_sort(presses.begin(), presses.end(), [](const press& a, const press& b) { return a.tick < b.tick; });
    const unsigned start = now_ms();
    unsigned last_tick = start;
    unsigned over_at = 0;
    size_t next_press = 0;
    bool stalled = false, left = false, corrupted = false;
    unsigned slow_since = 0;
    int last_left = 0;
    unsigned again_at = 0;
    unsigned screen_at = 0;  // when the host came to the screen that starts the next match
    while (now_ms() - start < s.give_up_ms) {
        unsigned now = now_ms();
        modes.online.poll(&game, now);
        const unsigned ran = online.stats().ticks_run;
        const bool racing = game.status == STATUS_SPLIT_MATCH && online.in_match();
        const bool host = s.role == net_session::ROLE_HOST;
        if (!host && !r.welcomed_ms && online.phase() == net_session::PHASE_LOBBY) r.welcomed_ms = std::max(1u, now - start);
        if (game.status == STATUS_SPLIT_JOIN && online.message()[0])
            std::snprintf(r.join_message, sizeof r.join_message, "%s", online.message());
        if (!r.left_message[0] && std::strstr(online.message(), " LEFT THE GAME"))
            std::snprintf(r.left_message, sizeof r.left_message, "%s", online.message());
        if (host && !seated && machines_seated(modes.menu) >= s.seat_once_machines) {
            seated = true;
            for (int i = 0; i < s.seats && i < 4; ++i) key(SEAT_KEYS[i]);
        }
        // the match this host starts next waits for a machine to leave
        const bool hold = s.match_after_a_leave == online.stats().matches_over + 1 && !r.left_message[0] &&
                          (screen_at == 0 || now - screen_at < 5000);
        if (host && game.status == STATUS_SPLIT_JOIN && occupied_slots(modes.menu) >= s.host_waits_for_slots) {
            key(SDLK_s);
            for (int i = 0; i <= s.map && game.status == STATUS_SPLIT_MAP; ++i) key(SDLK_RIGHT);
            screen_at = now;
        }
        if (host && game.status == STATUS_SPLIT_MAP && !hold) key(SDLK_RETURN);
        if (!host && !left && s.leave_when_slots && game.status == STATUS_SPLIT_JOIN &&
            online.phase() == net_session::PHASE_LOBBY && occupied_slots(modes.menu) >= s.leave_when_slots) {
            left = true;
            key(SDLK_ESCAPE);
            over_at = now;
        }
        if (!host && !left && s.leave_on_result && game.status == STATUS_SPLIT_OVER &&
            online.stats().matches_over >= 1) {
            left = true;
            key(SDLK_ESCAPE);
            over_at = now;
        }
        if (racing && s.vanish_at_tick && ran >= s.vanish_at_tick) _exit(3);
        if (racing && s.leave_at_tick && ran >= s.leave_at_tick && !left) {
            left = true;
            key(SDLK_ESCAPE);
            over_at = now;
        }
        if (racing && s.stall_at_tick && ran >= s.stall_at_tick && !stalled) {
            stalled = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(s.stall_ms));
            continue;
        }
        if (racing && s.slow_frame_ms && slow_since == 0) slow_since = now;
        if (slow_since && now - slow_since < s.slow_for_ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(s.slow_frame_ms));
        if (racing && s.corrupt_at_tick && ran >= s.corrupt_at_tick && !corrupted) {
            corrupted = true;
            corrupt(game);
        }
        while (racing && next_press < presses.size() && ran >= presses[next_press].tick)
            key(presses[next_press++].key);
        if (pace_tick(true, (float)s.tick_ms, false, now, &last_tick) == TICK_RUN) run_tick(game, modes);
        if (online.in_match()) watch_count(modes, r, last_left);
        const net_session::counters& c = online.stats();
        if (c.matches_over > 0 && !r.over_message[0])
            std::snprintf(r.over_message, sizeof r.over_message, "%s", online.message());
        // the host races again on the same map once the others have seen the end
        if (host && game.status == STATUS_SPLIT_OVER && c.matches_over < s.races) {
            if (again_at == 0) again_at = screen_at = now;
            if (now - again_at >= s.linger_ms && !hold) {
                key(SDLK_RETURN);
                again_at = 0;
            }
        }
        bool done = c.matches_over >= s.races || left || (online.role() == net_session::ROLE_NONE && now - start > 200);
        if (done && over_at == 0) over_at = now;
        if (over_at && now - over_at >= s.linger_ms) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const net_session::counters& c = online.stats();
    r.matches_over = c.matches_over;
    r.winner = c.last_winner;
    r.checksum = c.last_checksum;
    r.ticks = c.last_tick;
    r.dropped = c.dropped;
    r.latency_ticks = c.latency_ticks;
    r.latency_turns = c.latency_turns;
    r.bytes_sent = c.bytes_sent;
    r.bytes_received = c.bytes_received;
    r.match_bytes_sent = c.match_bytes_sent;
    r.match_bytes_received = c.match_bytes_received;
    for (int i = 0; i < 4; ++i) {
        r.slot_out[i] = modes.match.colision_for_slot(i);
        int source = modes.menu.slot_input_source(i);
        if (split_screen_menu::computer_level_of(source) >= 0) r.computer_slots |= 1 << i;
        else if (source != split_screen_menu::SOURCE_EMPTY && split_screen_menu::remote_machine_of(source) < 0)
            r.own_slots |= 1 << i;
    }
    std::snprintf(r.message, sizeof r.message, "%s", online.message());
    modes.online.close(&game);
    modes.match.clear();
    return r;
}

// A machine in a child process, its result coming back through a pipe.
struct child {
    pid_t pid = -1;
    int fd = -1;
};

inline child spawn(const script& s) {
    int fds[2];
    child c;
    if (pipe(fds) != 0) return c;
    c.pid = fork();
    if (c.pid == 0) {
        ::close(fds[0]);
        result r = play(s);
        r.exit_code = 0;
        ssize_t w = write(fds[1], &r, sizeof r);
        _exit(w == (ssize_t)sizeof r ? 0 : 2);
    }
    ::close(fds[1]);
    c.fd = fds[0];
    return c;
}

// Waits for the child (it gives up on its own, so this ends); a child that died early has
// exit_code set from its status and nothing else.
inline result collect(child& c) {
    result r;
    if (c.pid <= 0) return r;
    ssize_t got = read(c.fd, &r, sizeof r);
    ::close(c.fd);
    int status = 0;
    waitpid(c.pid, &status, 0);
    if (got != (ssize_t)sizeof r) {
        r = result();
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return r;
}

// The host and its guests started together (the guests a moment later), all collected.
inline std::vector<result> run_all(const std::vector<script>& scripts) {
    std::vector<child> children;
    for (size_t i = 0; i < scripts.size(); ++i) {
        children.push_back(spawn(scripts[i]));
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::vector<result> results;
    for (child& c : children) results.push_back(collect(c));
    return results;
}

} // namespace net_test
