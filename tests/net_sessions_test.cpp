// Whole online matches in one process: a host and two joiners, each with its own game and
// modes, over a network in memory. Every machine must see the same match, whatever the
// network holds back or loses, and a machine that leaves goes out on every other.
#include <gtest/gtest.h>

#include "input_workdir.h"

#include <string>
#include <vector>

#include "brelion.h"
#include "main.h"
#include "net_fake_transport.h"
#include "shell_modes.h"

namespace {

using net_session::ROLE_HOST;
using split_screen_match::COUNT_TICKS;

constexpr int PORT = 27411;
constexpr unsigned FRAME_MS = 20;
constexpr int MAX_FRAMES = 4000; // far beyond a match on any map
constexpr int MAP = 16;          // runs well over a hundred ticks without a turn

// A key pressed on a machine once it has run `tick` ticks of the match (the count's included).
struct press {
    unsigned tick;
    SDL_Keycode key;
};

// One machine: its game, the modes beside it and its end of the network.
struct machine {
    brelion game{0, 0, 1, false, 100, false, false};
    shell_modes modes;
    net_fake::endpoint net;
    std::vector<press> presses; // in tick order
    size_t next_press = 0;
    int seats = -1; // the slots this machine's own seats held when its match began, as a mask
    char left_message[net_session::MESSAGE_SIZE] = {}; // the first word that a machine left

    explicit machine(net_fake::network& network) : net(network) {
        game.actual_stage = STAGE_MENU;
        game.status = STATUS_SPLIT_JOIN;
    }
    const net_session::session& online() const { return modes.online; }
    const net_session::counters& stats() const { return modes.online.stats(); }
    void key(SDL_Keycode k) { handle_key_down(&game, modes, k); }
    int occupied_slots() const { return modes.menu.occupied_slots(); }
    int own_slots() const {
        int mask = 0;
        for (int i = 0; i < 4; ++i) {
            const int source = modes.menu.slot_input_source(i);
            if (source != split_screen_menu::SOURCE_EMPTY && split_screen_menu::remote_machine_of(source) < 0)
                mask |= 1 << i;
        }
        return mask;
    }

    // One frame as the shell runs it: the network, this machine's presses due, one tick.
    void frame(unsigned now) {
        modes.online.poll(&game, now);
        const bool racing = game.status == STATUS_SPLIT_MATCH && online().in_match();
        if (racing && seats < 0) seats = own_slots();
        while (racing && next_press < presses.size() && stats().ticks_run >= presses[next_press].tick)
            key(presses[next_press++].key);
        run_tick(game, modes);
        if (!left_message[0] && std::string(online().message()).find(" LEFT THE GAME") != std::string::npos)
            std::snprintf(left_message, sizeof left_message, "%s", online().message());
    }
};

std::string describe(const machine& m) {
    const net_session::counters& c = m.stats();
    return "over " + std::to_string(c.matches_over) + ", winner " + std::to_string(c.last_winner) + ", tick " +
           std::to_string(c.last_tick) + ", checksum " + std::to_string(c.last_checksum) + ", dropped " +
           std::to_string(c.dropped) + ", waited " + std::to_string(c.sets_waited) + ", message \"" +
           m.online().message() + "\"";
}

// What can go wrong on the network while the light-cycles race, from a tick of the host's on.
struct trouble {
    unsigned at_tick = 0;       // 0: none
    unsigned late_ms = 0;       // the host's packets to the second joiner come this late...
    unsigned late_for_ms = 0;   // ...for this long
    bool lose_beats = false;    // the second joiner's beats to the host are lost meanwhile
    bool second_leaves = false; // the second joiner leaves the match with Escape
};

// A host with the arrow seat, a joiner with two seats and one that finds the host by asking
// the network, all racing on MAP with the same turns.
struct three_machines {
    net_fake::network network;
    machine host{network}, pair{network}, finder{network};
    std::vector<machine*> all{&host, &pair, &finder};

    // Plays the match to its end on every machine; false when it did not end everywhere.
    bool play(const trouble& t = trouble()) {
        host.presses = {{COUNT_TICKS + 4, SDLK_LEFT}, {COUNT_TICKS + 11, SDLK_RIGHT}, {COUNT_TICKS + 30, SDLK_LEFT}};
        pair.presses = {{COUNT_TICKS + 6, SDLK_RIGHT}, {COUNT_TICKS + 6, SDLK_a}, {COUNT_TICKS + 14, SDLK_LEFT},
                        {COUNT_TICKS + 22, SDLK_d}};
        finder.presses = {{COUNT_TICKS + 8, SDLK_LEFT}, {COUNT_TICKS + 9, SDLK_LEFT}, {COUNT_TICKS + 26, SDLK_RIGHT}};
        host.key(SDLK_RETURN);
        pair.key(SDLK_RETURN);
        pair.key(SDLK_w);
        finder.key(SDLK_RETURN);
        host.net.host(host.modes.online, PORT);
        pair.net.join(pair.modes.online, host.net, PORT);
        finder.net.search(finder.modes.online, PORT);

        bool started = false;
        unsigned trouble_until = 0;
        for (int f = 0; f < MAX_FRAMES; ++f) {
            network.now_ms += FRAME_MS;
            const unsigned now = network.now_ms;
            if (!started && host.game.status == STATUS_SPLIT_JOIN && host.occupied_slots() == 4) {
                host.key(SDLK_s);
                for (int i = 0; i <= MAP; ++i) host.key(SDLK_RIGHT);
                host.key(SDLK_RETURN);
                started = host.game.status == STATUS_SPLIT_MATCH;
            }
            if (t.at_tick && !trouble_until && host.stats().ticks_run >= t.at_tick && host.online().in_match()) {
                trouble_until = now + (t.late_for_ms ? t.late_for_ms : 1);
                const int to_finder = 1; // the finder joined second: the host's peer 1
                host.net.slow_link(to_finder, t.late_ms);
                finder.net.lose_beats(0, t.lose_beats);
                if (t.second_leaves) finder.key(SDLK_ESCAPE);
            }
            if (trouble_until && (int)(now - trouble_until) >= 0) {
                host.net.slow_link(1, 0);
                finder.net.lose_beats(0, false);
            }
            for (machine* m : all) m->frame(now);
            bool over = true;
            for (machine* m : all)
                over = over && (m->stats().matches_over >= 1 || (t.second_leaves && m == &finder));
            if (over) return true;
        }
        return false;
    }

};

class net_sessions : public ::testing::Test, public three_machines {
protected:
    void expect_same_end(const machine& a, const machine& b) {
        EXPECT_EQ(a.stats().matches_over, 1) << describe(a);
        EXPECT_EQ(b.stats().matches_over, 1) << describe(b);
        EXPECT_EQ(a.stats().last_winner, b.stats().last_winner) << describe(a) << " / " << describe(b);
        EXPECT_EQ(a.stats().last_tick, b.stats().last_tick) << describe(a) << " / " << describe(b);
        EXPECT_EQ(a.stats().last_checksum, b.stats().last_checksum) << describe(a) << " / " << describe(b);
    }
};

TEST_F(net_sessions, three_machines_race_to_a_winner_and_agree) {
    ASSERT_TRUE(play()) << describe(host) << " / " << describe(pair) << " / " << describe(finder);
    expect_same_end(host, pair);
    expect_same_end(host, finder);
    EXPECT_GE(host.stats().last_winner, 0) << describe(host);
    EXPECT_GT(host.stats().last_tick, (unsigned)COUNT_TICKS + 30) << describe(host);
    for (const machine* m : all) {
        EXPECT_EQ(m->stats().dropped, 0u) << describe(*m);
        EXPECT_STREQ(m->online().message(), "") << describe(*m);
        EXPECT_GT(m->stats().latency_turns, 0u) << describe(*m); // its turns came back in sets
    }
    // every machine's seats in slots of their own, the finder's found by the LAN question
    EXPECT_EQ(__builtin_popcount(host.seats), 1);
    EXPECT_EQ(__builtin_popcount(pair.seats), 2);
    EXPECT_EQ(__builtin_popcount(finder.seats), 1);
    EXPECT_EQ(host.seats | pair.seats | finder.seats, 0xF);
    EXPECT_EQ(host.online().role(), ROLE_HOST);
}

// Sets held back for a while and beats lost, once every turn is in: the late machine waits,
// catches up and sees the very match the others see, which is the match played without any
// trouble. (A turn pressed on a late machine lands later, as its player saw the race later.)
TEST_F(net_sessions, late_sets_and_lost_beats_change_nothing_but_the_wait) {
    uint32_t calm_checksum = 0;
    int calm_winner = -9;
    unsigned calm_tick = 0;
    {
        three_machines calm;
        ASSERT_TRUE(calm.play()) << describe(calm.host);
        calm_checksum = calm.host.stats().last_checksum;
        calm_winner = calm.host.stats().last_winner;
        calm_tick = calm.host.stats().last_tick;
    }
    trouble t;
    t.at_tick = COUNT_TICKS + 32;
    t.late_ms = 600;
    t.late_for_ms = 1500;
    t.lose_beats = true;
    ASSERT_TRUE(play(t)) << describe(host) << " / " << describe(pair) << " / " << describe(finder);
    expect_same_end(host, pair);
    expect_same_end(host, finder);
    EXPECT_EQ(host.stats().last_checksum, calm_checksum) << describe(host);
    EXPECT_EQ(host.stats().last_winner, calm_winner) << describe(host);
    EXPECT_EQ(host.stats().last_tick, calm_tick) << describe(host);
    EXPECT_GT(finder.stats().sets_waited, pair.stats().sets_waited + 20) << describe(finder) << " / " << describe(pair);
    EXPECT_STREQ(host.left_message, "") << "a machine whose beats were lost for less than the drop time stays";
}

TEST_F(net_sessions, a_machine_that_leaves_the_race_goes_out_on_every_other) {
    trouble t;
    t.at_tick = COUNT_TICKS + 3;
    t.second_leaves = true;
    ASSERT_TRUE(play(t)) << describe(host) << " / " << describe(pair);
    expect_same_end(host, pair);
    EXPECT_EQ(finder.game.status, STATUS_MENU_RETURN) << "the machine that left is back at the menu";
    EXPECT_EQ(finder.online().role(), net_session::ROLE_NONE);
    ASSERT_EQ(__builtin_popcount(finder.seats), 1);
    const int gone = __builtin_ctz(finder.seats);
    // its light-cycle went out on both other machines, and both were told
    for (const machine* m : {&host, &pair}) {
        EXPECT_EQ(m->modes.match.colision_for_slot(gone), 1) << describe(*m);
        EXPECT_NE(m->stats().last_winner, gone) << describe(*m);
        EXPECT_STREQ(m->left_message, "MACHINE 3 LEFT THE GAME") << describe(*m);
    }
}

} // namespace
