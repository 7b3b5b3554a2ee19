// The dedicated server: the real program started as a service would be (no display, no sound
// system) carries matches between joining machines on the loopback address; the leading machine
// hands over when it leaves; requests from any other machine are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net_machines.h"
#include "net_packet.h"

namespace {

using net_test::GO;
using net_test::guest_script;
using net_test::result;
using net_test::script;

const std::string SERVER = std::string(BRELION_BIN_DIR) + "/brelion";

std::string describe(const result& r) {
    return "exit " + std::to_string(r.exit_code) + ", over " + std::to_string(r.matches_over) + ", winner " +
           std::to_string(r.winner) + ", tick " + std::to_string(r.ticks) + ", checksum " +
           std::to_string(r.checksum) + ", dropped " + std::to_string(r.dropped) + ", message \"" + r.message + "\"";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A server on a free port, its lines in a file of its own, ended by the fixture with SIGTERM.
class server_fixture : public ::testing::Test {
protected:
    int port = 0;
    pid_t pid = -1;
    std::string log;

    void SetUp() override {
        port = net_test::free_port();
        ASSERT_GT(port, 0);
        log = ::testing::TempDir() + "brelion_server_" + std::to_string(port) + ".log";
        pid = net_test::start_server(SERVER, port, log);
        ASSERT_GT(pid, 0);
        // listening once it says so
        for (int i = 0; i < 200 && read_file(log).find("listening") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(read_file(log).find("listening on UDP port " + std::to_string(port)), std::string::npos)
            << read_file(log);
    }
    void TearDown() override {
        if (pid > 0) net_test::stop_server(pid);
        std::remove(log.c_str());
    }
    // The signal, and what the server said over its whole run.
    std::string stop(int& status, int sig = SIGTERM) {
        status = net_test::stop_server(pid, sig);
        pid = -1;
        return read_file(log);
    }
};

TEST_F(server_fixture, carries_a_match_between_two_joiners_to_one_winner_and_ends_on_sigterm) {
    // the first machine in leads: it chooses map 3 and starts once both are seated
    script first = guest_script(port, 1);
    first.map = 2;
    first.presses = {{GO + 3, SDLK_LEFT}, {GO + 9, SDLK_RIGHT}};
    script second = guest_script(port, 1);
    second.presses = {{GO + 5, SDLK_RIGHT}};
    first.give_up_ms = second.give_up_ms = 40000;
    std::vector<result> r = net_test::run_all({first, second});
    for (const result& m : r) {
        EXPECT_EQ(m.matches_over, 1) << describe(m);
        EXPECT_EQ(m.dropped, 0u) << describe(m);
        EXPECT_GT(m.ticks, GO) << describe(m);
        EXPECT_EQ(__builtin_popcount(m.own_slots), 1) << describe(m);
    }
    EXPECT_EQ(r[0].winner, r[1].winner);
    EXPECT_EQ(r[0].checksum, r[1].checksum);
    EXPECT_EQ(r[0].ticks, r[1].ticks);
    EXPECT_EQ(r[0].own_slots & r[1].own_slots, 0);

    int status = -9;
    const std::string lines = stop(status);
    EXPECT_EQ(status, 0) << lines;
    for (const char* said : {"machine 2 joined\n", "machine 3 joined\n", "machine 2 leads\n", "match 1 started on map 3 ",
                             "match 1 over: ", "machine 2 left\n", "brelion server: stopped"})
        EXPECT_NE(lines.find(said), std::string::npos) << said << " in:\n" << lines;
    const std::string verdict = r[0].winner < 0 ? "match 1 over: draw\n"
                                                : "match 1 over: player " + std::to_string(r[0].winner + 1) + " (machine ";
    EXPECT_NE(lines.find(verdict), std::string::npos) << lines;
}

TEST_F(server_fixture, the_next_machine_leads_when_the_first_leaves_and_sigint_ends_the_server) {
    // the first never starts and leaves once three are seated; the machine in longest after it
    // starts the match of the two left
    script first = guest_script(port, 1);
    first.host_waits_for_slots = 5;
    first.leave_when_slots = 3;
    script second = guest_script(port, 1);
    script third = guest_script(port, 1);
    second.give_up_ms = third.give_up_ms = 40000;
    std::vector<result> r = net_test::run_all({first, second, third});
    EXPECT_EQ(r[0].matches_over, 0) << describe(r[0]);
    for (int i : {1, 2}) {
        EXPECT_EQ(r[i].matches_over, 1) << describe(r[i]);
        EXPECT_EQ(r[i].dropped, 0u) << describe(r[i]);
    }
    EXPECT_EQ(r[1].checksum, r[2].checksum);
    EXPECT_EQ(r[1].winner, r[2].winner);

    int status = -9;
    const std::string lines = stop(status, SIGINT);
    EXPECT_EQ(status, 0) << lines;
    EXPECT_NE(lines.find("brelion server: stopped"), std::string::npos) << lines;
    const size_t left = lines.find("machine 2 left\n");
    const size_t first_lead = lines.find("machine 2 leads\n");
    ASSERT_NE(first_lead, std::string::npos) << lines;
    const size_t handed = lines.find(" leads\n", first_lead + 16);
    ASSERT_NE(left, std::string::npos) << lines;
    ASSERT_NE(handed, std::string::npos) << lines;
    EXPECT_LT(left, handed) << lines;
    EXPECT_LT(left, lines.find("match 1 started")) << lines;
}

// ---------------------------------------------------------------------------
// Without a network: what a server does with each machine's requests

struct server_table : ::testing::Test {
    brelion game{0, 0, 1, false, 100, false};
    shell_modes modes;

    void SetUp() override {
        game.actual_stage = STAGE_MENU;
        game.status = STATUS_SPLIT_JOIN;
        modes.online.set_echo(false);
        modes.online.begin_for_test(&game, net_session::ROLE_HOST, true);
        for (int m : {1, 2}) {
            send(m, net_packet::make(net_packet::HELLO));
            net_packet::packet seat = net_packet::make(net_packet::SEAT);
            seat.source = split_screen_menu::SOURCE_KEYBOARD;
            send(m, seat);
        }
    }
    void TearDown() override {
        modes.online.close(&game);
        modes.match.clear();
    }
    void send(int from, const net_packet::packet& p) {
        uint8_t buf[net_packet::MAX_PACKET];
        size_t n = net_packet::encode(p, buf, sizeof buf);
        ASSERT_GT(n, 0u);
        modes.online.receive_for_test(&game, from, buf, n);
    }
    void lead(int from, uint8_t action, int value = 0) {
        net_packet::packet l = net_packet::make(net_packet::LEAD);
        l.action = action;
        l.value = (int8_t)value;
        send(from, l);
    }
    int computers() const {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += split_screen_menu::computer_level_of(modes.menu.slot_input_source(i)) >= 0;
        return n;
    }
};

TEST_F(server_table, only_the_leading_machine_is_heard_and_the_next_takes_over) {
    ASSERT_EQ(modes.online.leader(), 1);
    EXPECT_EQ(modes.online.slot_owner(0), 1);
    EXPECT_EQ(modes.online.slot_owner(1), 2);
    EXPECT_EQ(modes.online.slot_owner(2), net_packet::MACHINE_NONE); // the server seats nobody

    // machine 2 does not lead: each of its requests is dropped and changes nothing
    unsigned dropped = modes.online.stats().dropped;
    lead(2, net_packet::LEAD_ADD_COMPUTER, net_packet::SOURCE_COMPUTER_HARD);
    lead(2, net_packet::LEAD_MAP_SCREEN);
    lead(2, net_packet::LEAD_START, 3);
    EXPECT_EQ(modes.online.stats().dropped, dropped + 3);
    EXPECT_EQ(computers(), 0);
    EXPECT_EQ(game.status, STATUS_SPLIT_JOIN);

    // a request the reader refuses is dropped too, from the leader or not
    const uint8_t forged[] = {net_packet::LEAD, net_packet::LEAD_ADD_COMPUTER, 0xFF};
    modes.online.receive_for_test(&game, 1, forged, sizeof forged);
    EXPECT_EQ(modes.online.stats().dropped, dropped + 4);
    EXPECT_EQ(computers(), 0);

    // the leader adds and removes computer players and goes on to the map; a start out of
    // turn is untimely
    lead(1, net_packet::LEAD_ADD_COMPUTER, net_packet::SOURCE_COMPUTER_EASY);
    lead(1, net_packet::LEAD_ADD_COMPUTER, net_packet::SOURCE_COMPUTER_HARD);
    lead(1, net_packet::LEAD_REMOVE_COMPUTER);
    EXPECT_EQ(computers(), 1);
    EXPECT_EQ(modes.online.stats().dropped, dropped + 4);
    unsigned untimely = modes.online.stats().untimely;
    lead(1, net_packet::LEAD_AGAIN);
    EXPECT_EQ(modes.online.stats().untimely, untimely + 1);
    lead(1, net_packet::LEAD_MAP_SCREEN);
    lead(1, net_packet::LEAD_CURSOR, 7);
    EXPECT_EQ(game.status, STATUS_SPLIT_MAP);
    EXPECT_EQ(game.map_cursor, 7);

    // machine 1 goes: machine 2 leads and starts
    modes.online.disconnected(&game, net_session::NO_PEER);
    ASSERT_EQ(modes.online.leader(), 2);
    lead(2, net_packet::LEAD_START, 7);
    EXPECT_EQ(game.status, STATUS_SPLIT_MATCH);
    EXPECT_EQ(modes.online.match_map(), 7);
    EXPECT_TRUE(modes.online.in_match());
}

// Seating nobody, a server takes four machines, each with a share of one slot once all are in.
TEST_F(server_table, four_machines_share_the_four_slots) {
    for (int m : {3, 4}) {
        send(m, net_packet::make(net_packet::HELLO));
        net_packet::packet seat = net_packet::make(net_packet::SEAT);
        seat.source = split_screen_menu::SOURCE_KEYS_AD;
        send(m, seat);
    }
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(modes.online.slot_owner(slot), slot + 1) << slot;
    EXPECT_TRUE(modes.online.machine_in_game(4));
    EXPECT_EQ(modes.online.leader(), 1);
    // a second seat of machine 1 finds no room
    net_packet::packet seat = net_packet::make(net_packet::SEAT);
    seat.source = split_screen_menu::SOURCE_KEYS_JL;
    send(1, seat);
    EXPECT_EQ(modes.online.slot_owner(0), 1);
    EXPECT_EQ(modes.menu.occupied_slots(), 4);
}

TEST_F(server_table, a_server_left_by_everyone_waits_on_its_join_screen_without_computer_players) {
    lead(1, net_packet::LEAD_ADD_COMPUTER, net_packet::SOURCE_COMPUTER_EASY);
    lead(1, net_packet::LEAD_MAP_SCREEN);
    lead(1, net_packet::LEAD_START, -1);
    ASSERT_TRUE(modes.online.in_match());
    modes.online.disconnected(&game, net_session::NO_PEER);
    modes.online.disconnected(&game, net_session::NO_PEER);
    EXPECT_FALSE(modes.online.in_match());
    EXPECT_EQ(game.status, STATUS_SPLIT_JOIN);
    EXPECT_EQ(modes.menu.occupied_slots(), 0);
    EXPECT_EQ(modes.online.leader(), net_packet::LEADER_NONE);
}

// A joining machine (machine 1 here) learns from LOBBY who leads: what its result screen
// offers, and whether its keys ask the server for anything.
TEST(server_guest, the_lobby_says_who_leads) {
    struct row {
        uint8_t leader;
        bool leads;
        const char* keys;
    } rows[] = {
        {0, false, "WAITING FOR HOST   ESC LEAVE"},  // a host with seats
        {1, true, "ENTER RACE AGAIN   ESC LEAVE"},   // this machine, on a server
        {2, false, "WAITING FOR MACHINE 3   ESC LEAVE"},
    };
    for (const row& r : rows) {
        brelion game(0, 0, 1, false, 100, false);
        shell_modes modes;
        game.actual_stage = STAGE_MENU;
        game.status = STATUS_SPLIT_JOIN;
        modes.online.set_echo(false);
        modes.online.begin_for_test(&game, net_session::ROLE_CLIENT);
        uint8_t buf[net_packet::MAX_PACKET];
        net_packet::packet l = net_packet::make(net_packet::LOBBY);
        l.leader = r.leader;
        modes.online.receive_for_test(&game, 0, buf, net_packet::encode(l, buf, sizeof buf));
        EXPECT_EQ(modes.online.leads(), r.leads) << (int)r.leader;
        EXPECT_STREQ(modes.online.result_keys(), r.keys) << (int)r.leader;
        // the leader's S goes to the server; nobody else's does anything here
        handle_key_down(&game, modes, SDLK_s);
        EXPECT_EQ(game.status, STATUS_SPLIT_JOIN);
        net_packet::packet n = net_packet::make(net_packet::NOTICE);
        n.reason = net_packet::NOTICE_TOO_FEW;
        n.machine = 1;
        modes.online.receive_for_test(&game, 0, buf, net_packet::encode(n, buf, sizeof buf));
        EXPECT_STREQ(modes.online.message(), "NEED AT LEAST 2 PLAYERS TO BEGIN");
        modes.online.close(&game);
    }
}

// A host with seats of its own takes no requests: its own keys do all that.
TEST(server_requests, a_host_drops_them) {
    brelion game(0, 0, 1, false, 100, false);
    shell_modes modes;
    game.actual_stage = STAGE_MENU;
    game.status = STATUS_SPLIT_JOIN;
    modes.online.set_echo(false);
    modes.online.begin_for_test(&game, net_session::ROLE_HOST);
    uint8_t buf[net_packet::MAX_PACKET];
    modes.online.receive_for_test(&game, 1, buf, net_packet::encode(net_packet::make(net_packet::HELLO), buf, sizeof buf));
    net_packet::packet l = net_packet::make(net_packet::LEAD);
    l.action = net_packet::LEAD_ADD_COMPUTER;
    l.value = net_packet::SOURCE_COMPUTER_EASY;
    const unsigned dropped = modes.online.stats().dropped;
    modes.online.receive_for_test(&game, 1, buf, net_packet::encode(l, buf, sizeof buf));
    EXPECT_EQ(modes.online.stats().dropped, dropped + 1);
    EXPECT_EQ(modes.menu.occupied_slots(), 0);
    EXPECT_EQ(modes.online.leader(), 0);
    modes.online.close(&game);
}

} // namespace
