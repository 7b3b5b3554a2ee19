// Online matches without a window: machines in child processes on the loopback address play
// one match and must agree; drops, a leaving host, mismatched states and refusals; the host's
// checks on what a machine sends.
#include <gtest/gtest.h>

#include "command_line.h"
#include "input_workdir.h"
#include "net_machines.h"
#include "net_packet.h"

#include <string>
#include <vector>

namespace {

using net_test::GO;
using net_test::press;
using net_test::result;
using net_test::script;
using net_test::guest_script;
using net_test::host_script;

std::string describe(const result& r) {
    return "exit " + std::to_string(r.exit_code) + ", over " + std::to_string(r.matches_over) + ", winner " +
           std::to_string(r.winner) + ", tick " + std::to_string(r.ticks) + ", checksum " +
           std::to_string(r.checksum) + ", dropped " + std::to_string(r.dropped) + ", message \"" + r.message + "\"";
}

void expect_same_match(const result& a, const result& b) {
    EXPECT_EQ(a.matches_over, 1) << describe(a);
    EXPECT_EQ(b.matches_over, 1) << describe(b);
    EXPECT_EQ(a.winner, b.winner) << describe(a) << " / " << describe(b);
    EXPECT_EQ(a.checksum, b.checksum) << describe(a) << " / " << describe(b);
    EXPECT_EQ(a.ticks, b.ticks) << describe(a) << " / " << describe(b);
}

TEST(net_match, three_machines_play_one_match_and_agree) {
    int port = net_test::free_port();
    ASSERT_GT(port, 0);
    script host = host_script(port, 1, 4);
    host.presses = {{GO + 4, SDLK_LEFT}, {GO + 11, SDLK_RIGHT}, {GO + 30, SDLK_LEFT}};
    // two seats on one machine, steered with their own keys
    script pair = guest_script(port, 2);
    pair.presses = {{GO + 6, SDLK_RIGHT}, {GO + 6, SDLK_a}, {GO + 14, SDLK_LEFT}, {GO + 15, SDLK_LEFT}, {GO + 22, SDLK_d}};
    // the third finds the host by asking the network rather than by its address
    script finder = guest_script(port, 1);
    finder.address = nullptr;
    finder.presses = {{GO + 8, SDLK_LEFT}, {GO + 9, SDLK_LEFT}, {GO + 9, SDLK_LEFT}, {GO + 26, SDLK_RIGHT}};
    std::vector<result> r = net_test::run_all({host, pair, finder});
    expect_same_match(r[0], r[1]);
    expect_same_match(r[0], r[2]);
    for (const result& m : r) {
        EXPECT_EQ(m.dropped, 0u) << describe(m);
        EXPECT_GT(m.ticks, GO + 8) << describe(m);
    }
    EXPECT_EQ(__builtin_popcount(r[1].own_slots), 2);
    EXPECT_EQ(__builtin_popcount(r[2].own_slots), 1);
    EXPECT_EQ(r[0].own_slots & r[1].own_slots, 0);
    // every turn pressed while racing came back in a set
    EXPECT_GT(r[1].latency_turns, 0u);
}

TEST(net_match, computer_players_added_by_the_host_race_alike_on_every_machine) {
    int port = net_test::free_port();
    ASSERT_GT(port, 0);
    // the host's person and a guest's steer a little and leave the rest to the two computer players
    script host = host_script(port, 1, 4);
    host.computers = 2;
    host.presses = {{GO + 5, SDLK_LEFT}, {GO + 12, SDLK_RIGHT}};
    script guest = guest_script(port, 1);
    guest.presses = {{GO + 7, SDLK_RIGHT}, {GO + 16, SDLK_LEFT}};
    host.give_up_ms = guest.give_up_ms = 40000;
    std::vector<result> r = net_test::run_all({host, guest});
    expect_same_match(r[0], r[1]);
    EXPECT_EQ(r[0].computer_slots, r[1].computer_slots);
    EXPECT_EQ(__builtin_popcount(r[0].computer_slots), 2) << describe(r[0]);
    EXPECT_EQ(r[0].own_slots & r[1].own_slots, 0);
    EXPECT_EQ(r[1].dropped, 0u) << describe(r[1]);
    // the people went out long before: the computer players raced on to the end
    EXPECT_GT(r[0].ticks, GO + 40) << describe(r[0]);
}

TEST(net_match, every_machine_counts_the_same_ticks_before_each_race) {
    int port = net_test::free_port();
    ASSERT_GT(port, 0);
    // a turn pressed during the count is not taken; one after it is
    script host = host_script(port, 1, 2);
    host.races = 2;
    host.presses = {{3, SDLK_LEFT}, {GO + 3, SDLK_LEFT}};
    script guest = guest_script(port, 1);
    guest.races = 2;
    guest.presses = {{GO / 2, SDLK_RIGHT}, {GO + 5, SDLK_RIGHT}};
    std::vector<result> r = net_test::run_all({host, guest});
    for (const result& m : r) {
        EXPECT_EQ(m.matches_over, 2) << describe(m);
        EXPECT_EQ(m.counts_seen, 2) << describe(m);
        EXPECT_EQ(m.count_off, 0) << describe(m);
        EXPECT_EQ(m.moved_in_count, 0) << describe(m);
        EXPECT_EQ(m.latency_turns, 1u) << describe(m);
        EXPECT_GT(m.ticks, GO) << describe(m);
        EXPECT_EQ(std::string(m.message).find("SAW"), std::string::npos) << describe(m); // no mismatch
    }
    EXPECT_EQ(r[0].winner, r[1].winner);
    EXPECT_EQ(r[0].checksum, r[1].checksum);
    EXPECT_EQ(r[0].ticks, r[1].ticks);
}

TEST(net_match, a_stalled_machine_is_put_out_and_the_rest_play_on) {
    int port = net_test::free_port();
    ASSERT_GT(port, 0);
    // map 16 runs well over a hundred ticks without a turn, so the stall outlasts the timeout
    script host = host_script(port, 1, 3);
    host.map = 16;
    host.tick_ms = 60;
    script steady = guest_script(port, 1);
    steady.tick_ms = 60;
    script stalling = guest_script(port, 1);
    stalling.tick_ms = 60;
    stalling.stall_at_tick = 3; // in the count: its light-cycle goes out before it ever moved
    stalling.stall_ms = 4000;
    std::vector<result> r = net_test::run_all({host, steady, stalling});
    expect_same_match(r[0], r[1]);
    ASSERT_EQ(__builtin_popcount(r[2].own_slots), 1) << describe(r[2]);
    int lost = __builtin_ctz(r[2].own_slots);
    EXPECT_EQ(r[0].slot_out[lost], 1) << describe(r[0]);
    EXPECT_NE(r[0].winner, lost);
    EXPECT_NE(std::string(r[2].message).find("HOST"), std::string::npos) << describe(r[2]);
}

TEST(net_match, a_machine_with_slow_frames_catches_up_and_stays_in) {
    int port = net_test::free_port();
    ASSERT_GT(port, 0);
    // map 16 runs well over a hundred ticks without a turn; the slow joiner draws a frame
    // every 120 ms for three seconds while the host runs a tick every 20 ms
    script host = host_script(port, 1, 3);
    host.map = 16;
    script steady = guest_script(port, 1);
    script slow = guest_script(port, 1);
    slow.slow_frame_ms = 120;
    slow.slow_for_ms = 3000;
    std::vector<result> r = net_test::run_all({host, steady, slow});
    expect_same_match(r[0], r[1]);
    expect_same_match(r[0], r[2]);
    EXPECT_GT(r[0].ticks, 100u) << describe(r[0]);
    EXPECT_EQ(std::string(r[2].message).find("BEHIND"), std::string::npos) << describe(r[2]);
}

TEST(net_match, a_host_that_goes_ends_the_match_on_every_machine) {
    struct row {
        const char* how;
        bool vanishes;
        const char* message;
    };
    const row rows[] = {
        {"leaves with Escape", false, "THE HOST LEFT - THE MATCH IS OVER"},
        {"vanishes", true, "LOST THE HOST - THE MATCH IS OVER"},
    };
    for (const row& w : rows) {
        int port = net_test::free_port();
        ASSERT_GT(port, 0);
        script host = host_script(port, 1, 3);
        host.tick_ms = 75;
        if (w.vanishes) host.vanish_at_tick = 5;
        else host.leave_at_tick = 5;
        std::vector<result> r = net_test::run_all({host, guest_script(port, 1), guest_script(port, 1)});
        for (size_t i = 1; i < r.size(); ++i) {
            EXPECT_EQ(r[i].matches_over, 1) << w.how << ": " << describe(r[i]);
            EXPECT_EQ(r[i].winner, -1) << w.how << ": " << describe(r[i]);
            EXPECT_STREQ(r[i].message, w.message) << w.how;
        }
    }
}

TEST(net_match, a_machine_that_sees_another_match_is_put_out_and_the_rest_race_on) {
    int port = net_test::free_port();
    ASSERT_GT(port, 0);
    // map 16 runs well over a hundred ticks without a turn, far past the first checksums
    script host = host_script(port, 1, 3);
    host.map = 16;
    host.tick_ms = 40;
    script steady = guest_script(port, 1);
    steady.tick_ms = 40;
    script odd = guest_script(port, 1);
    odd.tick_ms = 40;
    odd.corrupt_at_tick = 2;
    std::vector<result> r = net_test::run_all({host, steady, odd});
    expect_same_match(r[0], r[1]);
    ASSERT_EQ(__builtin_popcount(r[2].own_slots), 1) << describe(r[2]);
    const int odd_slot = __builtin_ctz(r[2].own_slots);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r[i].slot_out[odd_slot], 1) << describe(r[i]);
        EXPECT_NE(r[i].winner, odd_slot) << describe(r[i]);
        EXPECT_GT(r[i].ticks, GO) << describe(r[i]);
    }
    EXPECT_NE(std::string(r[0].over_message).find(" SAW ANOTHER MATCH - ITS PLAYERS ARE OUT"), std::string::npos)
        << describe(r[0]);
    EXPECT_EQ(std::string(r[1].message).find("SAW"), std::string::npos) << describe(r[1]); // it was not told it differed
    EXPECT_STREQ(r[2].over_message, "THIS MACHINE SAW ANOTHER MATCH - ITS PLAYERS ARE OUT") << describe(r[2]);
}

TEST(net_match, a_joining_machine_hears_why_it_cannot_join) {
    struct row {
        const char* why;
        int host_seats;
        int host_waits_for;
        bool no_host;
        const char* message;
    };
    const row rows[] = {
        {"all four slots taken", 4, 5, false, "REFUSED: THE GAME IS FULL"},
        {"the match runs", 2, 2, false, "REFUSED: THE MATCH HAS ALREADY STARTED"},
        {"nobody hosts", 0, 0, true, "NO ANSWER FROM 127.0.0.1:"},
    };
    for (const row& w : rows) {
        int port = net_test::free_port();
        ASSERT_GT(port, 0);
        std::vector<script> machines;
        if (!w.no_host) {
            script host = host_script(port, w.host_seats, w.host_waits_for);
            host.tick_ms = 75;
            host.give_up_ms = 3000;
            machines.push_back(host);
        }
        script guest = guest_script(port, 1);
        guest.give_up_ms = 6000;
        guest.linger_ms = 0;
        machines.push_back(guest);
        std::vector<result> r = net_test::run_all(machines);
        const result& g = r.back();
        EXPECT_EQ(std::string(g.message).rfind(w.message, 0), 0u) << w.why << ": " << describe(g);
        EXPECT_EQ(g.matches_over, 0) << w.why;
    }
}

// A bare ENet connection to a hosting game, which says hello with the given version or,
// when `hello` is false, only ever sends beats; it notes the host's answer and whether the
// host hung up on it within `wait_ms`.
struct raw_visit {
    bool answered = false;
    net_packet::packet answer;
    bool hung_up = false;
};

raw_visit visit_host(int port, bool hello, uint8_t version, unsigned wait_ms) {
    raw_visit v;
    if (enet_initialize() != 0) return v;
    ENetHost* me = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!me) return v;
    ENetAddress to;
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = (enet_uint16)port;
    ENetPeer* peer = enet_host_connect(me, &to, 1, 0);
    unsigned start = net_test::now_ms(), next_beat = start;
    bool connected = false;
    while (!v.hung_up && net_test::now_ms() - start < wait_ms) {
        if (connected && !hello && net_test::now_ms() >= next_beat) {
            next_beat += 200;
            uint8_t buf[net_packet::MAX_PACKET];
            size_t n = net_packet::encode(net_packet::make(net_packet::BEAT), buf, sizeof buf);
            enet_peer_send(peer, 0, enet_packet_create(buf, n, ENET_PACKET_FLAG_UNSEQUENCED));
        }
        ENetEvent ev;
        if (enet_host_service(me, &ev, 20) <= 0) continue;
        if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
        if (ev.type == ENET_EVENT_TYPE_CONNECT && hello) {
            net_packet::packet h = net_packet::make(net_packet::HELLO);
            h.version = version;
            uint8_t buf[net_packet::MAX_PACKET];
            size_t n = net_packet::encode(h, buf, sizeof buf);
            enet_peer_send(peer, 0, enet_packet_create(buf, n, ENET_PACKET_FLAG_RELIABLE));
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            net_packet::packet p;
            if (net_packet::decode(ev.packet->data, ev.packet->dataLength, p) && p.type != net_packet::BEAT) {
                v.answered = true;
                v.answer = p;
            }
            enet_packet_destroy(ev.packet);
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            v.hung_up = true;
        }
    }
    enet_host_destroy(me);
    enet_deinitialize();
    return v;
}

TEST(net_match, a_host_refuses_another_version_and_drops_a_machine_that_never_says_hello) {
    int port = net_test::free_port();
    ASSERT_GT(port, 0);
    script host = host_script(port, 1, 3);
    host.give_up_ms = 9000;
    net_test::child h = net_test::spawn(host);

    raw_visit other = visit_host(port, true, net_packet::PROTOCOL_VERSION + 1, 3000);
    // a connection that beats but never says hello must not keep a machine's place for good
    raw_visit mute = visit_host(port, false, 0, net_session::DROP_AFTER_MS + 3000);
    net_test::collect(h);

    ASSERT_TRUE(other.answered);
    EXPECT_EQ(other.answer.type, net_packet::REFUSE);
    EXPECT_EQ(other.answer.reason, net_packet::REFUSE_VERSION);
    EXPECT_EQ(other.answer.version, net_packet::PROTOCOL_VERSION);
    EXPECT_TRUE(mute.hung_up) << "a connection that never said hello was still held after the drop time";
    EXPECT_FALSE(mute.answered && mute.answer.type == net_packet::WELCOME);
}

// The host's checks on what a machine sends, with packets handed straight to the session.
class net_host_checks : public ::testing::Test {
protected:
    void SetUp() override {
        game = new brelion(0, 0, 1, false, 100, false);
        modes.menu.reset();
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_SPLIT_JOIN;
        modes.online.begin_for_test(game, net_session::ROLE_HOST);
        key(SDLK_RETURN);
    }
    void TearDown() override {
        modes.online.close(game);
        modes.match.clear();
        delete game;
    }
    void key(SDL_Keycode k) { handle_key_down(game, modes, k); }
    void send(int from, const net_packet::packet& p) {
        uint8_t buf[net_packet::MAX_PACKET];
        size_t n = net_packet::encode(p, buf, sizeof buf);
        ASSERT_GT(n, 0u);
        modes.online.receive_for_test(game, from, buf, n);
    }
    void welcome_with_seat(int machine, int source) {
        send(machine, net_packet::make(net_packet::HELLO));
        net_packet::packet seat = net_packet::make(net_packet::SEAT);
        seat.source = (int8_t)source;
        send(machine, seat);
    }
    int slot_of_machine(int machine) {
        for (int i = 0; i < 4; ++i)
            if (modes.online.slot_owner(i) == machine) return i;
        return -1;
    }
    net_packet::packet turns(uint32_t seq, int slot, int dir) {
        net_packet::packet t = net_packet::make(net_packet::TURNS);
        t.seq = seq;
        t.turn_count = 1;
        t.turns[0] = (uint8_t)(slot * 2 + dir);
        return t;
    }
    unsigned dropped() { return modes.online.stats().dropped; }
    // Who holds each slot, a digit per machine and '-' for an empty slot.
    std::string owners() {
        std::string s;
        for (int i = 0; i < 4; ++i) {
            int o = modes.online.slot_owner(i);
            s += o == net_packet::MACHINE_NONE ? '-' : (char)('0' + o);
        }
        return s;
    }

    brelion* game = nullptr;
    shell_modes modes;
};

TEST_F(net_host_checks, seats_join_and_leave_like_local_ones) {
    welcome_with_seat(1, -1);
    welcome_with_seat(2, 0);
    EXPECT_EQ(modes.online.slot_owner(0), 0);
    EXPECT_EQ(modes.online.slot_owner(1), 1);
    EXPECT_EQ(modes.online.slot_owner(2), 2);
    char line[48];
    modes.menu.slot_caption(1, line, sizeof line, key_bindings());
    EXPECT_STREQ(line, "SLOT 2: ONLINE - MACHINE 2");
    // the same seat again leaves; a packet from a machine never welcomed counts as dropped
    net_packet::packet seat = net_packet::make(net_packet::SEAT);
    seat.source = -1;
    send(1, seat);
    EXPECT_EQ(modes.online.slot_owner(1), net_packet::MACHINE_NONE);
    unsigned before = dropped();
    send(3, seat);
    EXPECT_EQ(dropped(), before + 1);
    EXPECT_EQ(modes.online.slot_owner(1), net_packet::MACHINE_NONE);
}

TEST_F(net_host_checks, a_machine_seats_its_share_and_a_first_player_always_finds_a_slot) {
    auto seat = [&](int machine, int source) {
        net_packet::packet p = net_packet::make(net_packet::SEAT);
        p.source = (int8_t)source;
        send(machine, p);
    };
    welcome_with_seat(1, -1);
    seat(1, -3);
    seat(1, -4);
    ASSERT_EQ(owners(), "0111");
    // beside the host a machine holds three slots at most, even with one free
    key(SDLK_RETURN);
    seat(1, -5);
    EXPECT_EQ(owners(), "-111");
    welcome_with_seat(2, -1);
    EXPECT_EQ(owners(), "2111");
    // the host's first player: the machine holding the most gives up its last slot
    key(SDLK_RETURN);
    EXPECT_EQ(owners(), "2110");
    // a newcomer's first player, with the host holding the most
    seat(1, -3);
    send(3, net_packet::make(net_packet::HELLO));
    key(SDLK_w);
    ASSERT_EQ(owners(), "2100");
    seat(3, -1);
    EXPECT_EQ(owners(), "2103");
    EXPECT_STREQ(modes.online.message(), "A PLAYER HERE MADE ROOM FOR MACHINE 4");
    // four machines: one slot each, free slot or not
    seat(3, -1);
    seat(2, -3);
    EXPECT_EQ(owners(), "210-");
}

TEST_F(net_host_checks, computer_players_are_the_hosts_and_give_way_to_people) {
    key(SDLK_c);
    key(SDLK_v);
    key(SDLK_c);
    ASSERT_EQ(owners(), "0000");
    welcome_with_seat(1, split_screen_menu::SOURCE_KEYBOARD);
    EXPECT_EQ(owners(), "0001") << "a machine's first player takes the last computer player's slot";
    EXPECT_EQ(modes.menu.slot_input_source(1), split_screen_menu::SOURCE_COMPUTER_EASY);
    EXPECT_EQ(modes.menu.slot_input_source(2), split_screen_menu::SOURCE_COMPUTER_HARD);
    // the host's own second player finds no free slot and leaves the computer players be
    key(SDLK_w);
    EXPECT_EQ(modes.menu.slot_input_source(2), split_screen_menu::SOURCE_COMPUTER_HARD);
    key(SDLK_x);
    key(SDLK_w);
    EXPECT_EQ(modes.menu.slot_input_source(2), split_screen_menu::SOURCE_KEYS_AD);
}

TEST(net_guest, a_guest_shows_the_hosts_computer_players_and_drops_them_when_the_host_goes) {
    brelion game(0, 0, 1, false, 100, false);
    shell_modes modes;
    game.actual_stage = STAGE_MENU;
    game.status = STATUS_SPLIT_JOIN;
    modes.online.begin_for_test(&game, net_session::ROLE_CLIENT);
    net_packet::packet lobby = net_packet::make(net_packet::LOBBY);
    lobby.slots[0] = {0, (int8_t)split_screen_menu::SOURCE_KEYBOARD};
    lobby.slots[1] = {0, (int8_t)split_screen_menu::SOURCE_COMPUTER_HARD};
    lobby.slots[2] = {1, (int8_t)split_screen_menu::SOURCE_KEYBOARD};
    uint8_t buf[net_packet::MAX_PACKET];
    size_t n = net_packet::encode(lobby, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    modes.online.receive_for_test(&game, 0, buf, n);
    EXPECT_EQ(modes.menu.slot_input_source(0), split_screen_menu::remote_source(0));
    EXPECT_EQ(modes.menu.slot_input_source(1), split_screen_menu::SOURCE_COMPUTER_HARD);
    EXPECT_EQ(modes.menu.slot_input_source(2), split_screen_menu::SOURCE_KEYBOARD);
    // a guest's keys for computer players do nothing: they are the host's to add
    for (SDL_Keycode k : {split_screen_menu::KEY_ADD_EASY, split_screen_menu::KEY_REMOVE_COMPUTER})
        handle_key_down(&game, modes, k);
    EXPECT_EQ(modes.menu.slot_input_source(1), split_screen_menu::SOURCE_COMPUTER_HARD);
    EXPECT_EQ(modes.menu.slot_input_source(3), split_screen_menu::SOURCE_EMPTY);
    // the host went: this machine's own seat stays for a game here, the host's computer player goes
    modes.online.disconnected(&game, net_session::NO_PEER);
    EXPECT_EQ(modes.online.role(), net_session::ROLE_NONE);
    EXPECT_EQ(modes.menu.slot_input_source(0), split_screen_menu::SOURCE_KEYBOARD);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(modes.menu.slot_input_source(i), split_screen_menu::SOURCE_EMPTY) << i;
}

TEST_F(net_host_checks, turns_come_only_from_the_slot_owner_in_order) {
    welcome_with_seat(1, -1);
    welcome_with_seat(2, -1);
    for (SDL_Keycode k : {SDLK_s, SDLK_RIGHT, SDLK_RETURN}) key(k);
    ASSERT_EQ(game->status, STATUS_SPLIT_MATCH);
    ASSERT_TRUE(modes.online.in_match());
    int mine = slot_of_machine(1), theirs = slot_of_machine(2);
    ASSERT_GE(mine, 0);
    ASSERT_GE(theirs, 0);
    player* p = modes.match.player_at_slot(mine);
    player* q = modes.match.player_at_slot(theirs);
    int q_heading = q->heading;

    struct row {
        const char* what;
        net_packet::packet packet;
        unsigned dropped;
    };
    const row rows[] = {
        {"another machine's slot", turns(1, theirs, 1), 1},
        {"its own slot", turns(1, mine, 1), 0},
        {"the same batch again", turns(1, mine, 1), 1},
        {"a batch skipped ahead", turns(3, mine, 0), 1},
        {"the next batch", turns(2, mine, 0), 0},
    };
    for (const row& r : rows) {
        unsigned before = dropped();
        send(1, r.packet);
        EXPECT_EQ(dropped(), before + r.dropped) << r.what;
    }
    net_packet::packet sum = net_packet::make(net_packet::CHECKSUM);
    for (uint32_t tick : {0u, 5u, 800u}) {
        sum.tick = tick;
        unsigned before = dropped();
        send(1, sum);
        EXPECT_EQ(dropped(), before + 1) << "checksum of tick " << tick;
    }

    // the two turns taken are a right and a left: after the delay the heading is back,
    // and the other machine's slot was never turned
    int start_heading = p->heading;
    for (int i = 0; i < net_session::INPUT_DELAY + 2 && game->status == STATUS_SPLIT_MATCH; ++i) run_tick(*game, modes);
    EXPECT_EQ(q->heading, q_heading);
    EXPECT_EQ(p->heading, start_heading);
    EXPECT_GE(modes.online.stats().ticks_run, (unsigned)net_session::INPUT_DELAY);
}

TEST_F(net_host_checks, the_checksum_follows_the_match_and_not_its_drawing) {
    welcome_with_seat(1, -1);
    for (SDL_Keycode k : {SDLK_s, SDLK_RIGHT, SDLK_RETURN}) key(k);
    ASSERT_EQ(game->status, STATUS_SPLIT_MATCH);
    uint32_t at_start = modes.match.state_checksum(*game);
    player* p = modes.match.player_at_slot(1);
    ASSERT_NE(p, nullptr);
    p->change_direction(TURN_LEFT);
    uint32_t turned = modes.match.state_checksum(*game);
    EXPECT_NE(turned, at_start);
    modes.match.put_out(game, 1);
    uint32_t crashed = modes.match.state_checksum(*game);
    EXPECT_NE(crashed, turned);
    // the explosion ends on screen at a different frame on every machine
    p->state = SHIP_STOPPED;
    p->draw_alpha = 0.0f;
    EXPECT_EQ(modes.match.state_checksum(*game), crashed);
}

// A checksum that differs from the host's puts its machine out, racing or not, and nobody else;
// the match goes on. One that agrees changes nothing.
TEST_F(net_host_checks, a_checksum_unlike_the_hosts_puts_only_its_machine_out) {
    struct row {
        const char* what;
        bool out_before; // the liar's light-cycle had crashed already
    };
    const row rows[] = {{"racing", false}, {"already out", true}};
    for (const row& w : rows) {
        TearDown(); // each row on a fresh host
        SetUp();
        welcome_with_seat(1, -1);
        welcome_with_seat(2, -1);
        for (SDL_Keycode k : {SDLK_s, SDLK_RIGHT, SDLK_RETURN}) key(k);
        ASSERT_EQ(game->status, STATUS_SPLIT_MATCH) << w.what;
        const int liar = slot_of_machine(1), honest = slot_of_machine(2);
        if (w.out_before) modes.match.put_out(game, liar);
        while (modes.online.stats().ticks_run < (unsigned)net_session::CHECKSUM_EVERY) run_tick(*game, modes);
        net_packet::packet sum = net_packet::make(net_packet::CHECKSUM);
        sum.tick = net_session::CHECKSUM_EVERY;
        sum.checksum = modes.match.state_checksum(*game);
        send(2, sum);
        sum.checksum ^= 1;
        send(1, sum);
        for (int i = 0; i < net_session::INPUT_DELAY + 2; ++i) run_tick(*game, modes);
        EXPECT_EQ(game->status, STATUS_SPLIT_MATCH) << w.what;
        EXPECT_EQ(modes.match.colision_for_slot(liar), 1) << w.what;
        EXPECT_EQ(modes.match.colision_for_slot(honest), 0) << w.what;
        EXPECT_EQ(modes.match.colision_for_slot(0), 0) << w.what;
        EXPECT_STREQ(modes.online.message(), "MACHINE 2 SAW ANOTHER MATCH - ITS PLAYERS ARE OUT") << w.what;
    }
}

// What a joining machine says for each refusal the host can send.
TEST(net_guest, refusals_read_as_their_reason) {
    struct row {
        uint8_t reason;
        const char* message;
    };
    const row rows[] = {
        {net_packet::REFUSE_VERSION, "REFUSED: THE HOST RUNS ANOTHER VERSION"},
        {net_packet::REFUSE_FULL, "REFUSED: THE GAME IS FULL"},
        {net_packet::REFUSE_RUNNING, "REFUSED: THE MATCH HAS ALREADY STARTED"},
    };
    brelion game(0, 0, 1, false, 100, false);
    shell_modes modes;
    for (const row& r : rows) {
        modes.menu.reset();
        game.actual_stage = STAGE_MENU;
        game.status = STATUS_SPLIT_JOIN;
        modes.online.begin_for_test(&game, net_session::ROLE_CLIENT);
        handle_key_down(&game, modes, SDLK_RETURN); // sent to the host, which never answers here
        net_packet::packet refuse = net_packet::make(net_packet::REFUSE);
        refuse.reason = r.reason;
        uint8_t buf[net_packet::MAX_PACKET];
        size_t n = net_packet::encode(refuse, buf, sizeof buf);
        modes.online.receive_for_test(&game, 0, buf, n);
        EXPECT_EQ(modes.online.role(), net_session::ROLE_NONE) << r.message;
        EXPECT_STREQ(modes.online.message(), r.message);
        EXPECT_EQ(game.status, STATUS_SPLIT_JOIN) << r.message;
    }
}

// H and N on a local join screen; Escape leaves the online game as it leaves the screen.
TEST(net_join_screen, h_hosts_n_looks_for_a_game_and_escape_leaves) {
    brelion game(0, 0, 1, false, 100, false);
    shell_modes modes;
    game.actual_stage = STAGE_MENU;
    game.status = STATUS_SPLIT_JOIN;
    modes.enet.set_discovery_target("127.0.0.1");
    auto key = [&](SDL_Keycode k) { handle_key_down(&game, modes, k); };
    key(SDLK_RETURN);
    key(SDLK_n);
    EXPECT_EQ(modes.online.role(), net_session::ROLE_CLIENT);
    EXPECT_EQ(modes.online.phase(), net_session::PHASE_DISCOVERING);
    // until a host answers, seats join on this machine, and S starts nothing
    key(SDLK_w);
    key(SDLK_s);
    EXPECT_EQ(modes.menu.slot_input_source(1), split_screen_menu::SOURCE_KEYS_AD);
    EXPECT_EQ(game.status, STATUS_SPLIT_JOIN);
    key(SDLK_ESCAPE);
    EXPECT_EQ(modes.online.role(), net_session::ROLE_NONE);
    EXPECT_EQ(game.status, STATUS_MENU);

    modes.menu.reset();
    game.status = STATUS_SPLIT_JOIN;
    key(SDLK_h);
    // the default port may be taken on this machine; then the screen says so
    if (modes.online.role() == net_session::ROLE_HOST) EXPECT_STREQ(modes.online.message(), "");
    else EXPECT_STREQ(modes.online.message(), "CANNOT HOST: PORT 27411 IS IN USE OR CLOSED");
    key(SDLK_h); // hosting already: nothing more
    key(SDLK_ESCAPE);
    EXPECT_EQ(modes.online.role(), net_session::ROLE_NONE);
    modes.match.clear();
}

TEST(net_args, host_and_join_switches) {
    struct row {
        std::vector<const char*> args;
        bool ok;
        int role;
        int port;
        const char* address;
    };
    const row rows[] = {
        {{"brelion"}, true, net_session::ROLE_NONE, 0, ""},
        {{"brelion", "--host"}, true, net_session::ROLE_HOST, 0, ""},
        {{"brelion", "--host", "4000"}, true, net_session::ROLE_HOST, 4000, ""},
        {{"brelion", "--host", "--test"}, true, net_session::ROLE_HOST, 0, ""},
        {{"brelion", "--join"}, true, net_session::ROLE_CLIENT, 0, ""},
        {{"brelion", "--join", "127.0.0.1"}, true, net_session::ROLE_CLIENT, 0, "127.0.0.1"},
        {{"brelion", "--join", "localhost:27500"}, true, net_session::ROLE_CLIENT, 27500, "localhost"},
        {{"brelion", "--join", ":27500"}, true, net_session::ROLE_CLIENT, 27500, ""},
        {{"brelion", "--host", "0"}, false, 0, 0, ""},
        {{"brelion", "--host", "65536"}, false, 0, 0, ""},
        {{"brelion", "--host", "12x"}, false, 0, 0, ""},
        {{"brelion", "--join", "a:"}, false, 0, 0, ""},
        {{"brelion", "--host", "--join"}, false, 0, 0, ""},
    };
    for (const row& r : rows) {
        std::vector<char*> argv;
        for (const char* a : r.args) argv.push_back(const_cast<char*>(a));
        online_request req;
        char error[160] = {};
        bool ok = parse_online_args((int)argv.size(), argv.data(), req, error, sizeof error);
        std::string line;
        for (const char* a : r.args) line += std::string(a) + " ";
        EXPECT_EQ(ok, r.ok) << line;
        if (!r.ok) {
            EXPECT_NE(error[0], '\0') << line;
            continue;
        }
        EXPECT_EQ(req.role, r.role) << line;
        EXPECT_EQ(req.port, r.port) << line;
        EXPECT_STREQ(req.address, r.address) << line;
    }
}

} // namespace
