// Attacks on an online game from this machine's own loopback address: floods of connection
// requests that never finish, a machine that asks for every slot, machines that leave on
// each screen, and packets that announce megabytes. Every machine is a child process.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "net_machines.h"
#include "net_packet.h"

namespace {

using net_test::GO;
using net_test::guest_script;
using net_test::host_script;
using net_test::result;
using net_test::script;

std::string describe(const result& r) {
    return "exit " + std::to_string(r.exit_code) + ", over " + std::to_string(r.matches_over) + ", winner " +
           std::to_string(r.winner) + ", welcomed after " + std::to_string(r.welcomed_ms) + " ms, slots " +
           std::to_string(r.own_slots) + ", message \"" + r.message + "\", on the join screen \"" + r.join_message + "\"";
}

void sleep_ms(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

ENetAddress loopback(int port) {
    ENetAddress a;
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = (enet_uint16)port;
    return a;
}

// ---------------------------------------------------------------------------
// An attacker in a child process of its own, until the test closes its pipe

struct attack_report {
    unsigned requests = 0;   // connection requests sent
    unsigned connected = 0;  // of those, connections ENet completed
};

// Runs until `stop` reads the end of its pipe, or for half a minute at most.
using attack = attack_report (*)(int port, int stop);

constexpr unsigned ATTACK_AT_MOST_MS = 30000;
constexpr unsigned REQUESTS_PER_SECOND = 1000;
// Requests an attacker sends at once when it finds itself behind its pace; it never makes
// up for more, so that it stays within the pace however long it had to wait.
constexpr unsigned BURST = 5;

bool told_to_stop(int stop) {
    char c;
    return read(stop, &c, 1) == 0;
}

struct attacker {
    pid_t pid = -1;
    int stop = -1;    // closed to end the attack
    int report = -1;  // the attack_report comes back here
};

attacker start_attack(attack run, int port) {
    attacker a;
    int stop[2], report[2];
    if (pipe(stop) != 0) return a;
    if (pipe(report) != 0) {
        ::close(stop[0]);
        ::close(stop[1]);
        return a;
    }
    a.pid = fork();
    if (a.pid == 0) {
        ::close(stop[1]);
        ::close(report[0]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        attack_report r = run(port, stop[0]);
        ssize_t w = write(report[1], &r, sizeof r);
        _exit(w == (ssize_t)sizeof r ? 0 : 2);
    }
    ::close(stop[0]);
    ::close(report[1]);
    a.stop = stop[1];
    a.report = report[0];
    return a;
}

attack_report stop_attack(attacker& a) {
    attack_report r;
    if (a.pid <= 0) return r;
    ::close(a.stop);
    if (read(a.report, &r, sizeof r) != (ssize_t)sizeof r) r = attack_report();
    ::close(a.report);
    waitpid(a.pid, nullptr, 0);
    return r;
}

// An ENet connection request as a client's first datagram carries it, written from ENet's
// protocol definition: no peer yet, a send time, and a CONNECT command of its own id.
size_t forged_connect(uint8_t* out, uint32_t connect_id, uint16_t sent_time) {
    ENetProtocolHeader header;
    header.peerID = ENET_HOST_TO_NET_16(ENET_PROTOCOL_MAXIMUM_PEER_ID | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME);
    header.sentTime = ENET_HOST_TO_NET_16(sent_time);
    ENetProtocolConnect c;
    std::memset(&c, 0, sizeof c);
    c.header.command = ENET_PROTOCOL_COMMAND_CONNECT | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
    c.header.channelID = 0xFF;
    c.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
    c.outgoingPeerID = ENET_HOST_TO_NET_16(0);
    c.incomingSessionID = 0xFF;
    c.outgoingSessionID = 0xFF;
    c.mtu = ENET_HOST_TO_NET_32(ENET_HOST_DEFAULT_MTU);
    c.windowSize = ENET_HOST_TO_NET_32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    c.channelCount = ENET_HOST_TO_NET_32(1);
    c.packetThrottleInterval = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    c.packetThrottleAcceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    c.packetThrottleDeceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    c.connectID = connect_id;
    std::memcpy(out, &header, sizeof header);
    std::memcpy(out + sizeof header, &c, sizeof c);
    return sizeof header + sizeof c;
}

// A raw UDP socket sending forged requests, a new one every millisecond, and never
// answering the host's reply: each would hold a host's peer half-open.
attack_report forged_requests(int port, int stop) {
    attack_report r;
    if (enet_initialize() != 0) return r;
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (s == ENET_SOCKET_NULL) return r;
    enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
    ENetAddress to = loopback(port);
    const unsigned start = net_test::now_ms();
    unsigned paced = 0;
    for (unsigned now = start; now - start < ATTACK_AT_MOST_MS && !told_to_stop(stop); now = net_test::now_ms()) {
        const unsigned due = (now - start) * REQUESTS_PER_SECOND / 1000;
        for (unsigned n = 0; paced + n < due && n < BURST; ++n, ++r.requests) {
            uint8_t buf[64];
            ENetBuffer b;
            b.data = buf;
            b.dataLength = forged_connect(buf, 0x5A000000u + r.requests, (uint16_t)now);
            enet_socket_send(s, &to, &b, 1);
        }
        paced = due;
        sleep_ms(1);
    }
    enet_socket_destroy(s);
    enet_deinitialize();
    return r;
}

// A real ENet client that connects over and over, up to one new connection a millisecond
// and up to a thousand at once, and never says hello.
attack_report silent_connections(int port, int stop) {
    attack_report r;
    if (enet_initialize() != 0) return r;
    ENetHost* me = enet_host_create(nullptr, 1024, 1, 0, 0);
    if (!me) return r;
    ENetAddress to = loopback(port);
    const unsigned start = net_test::now_ms();
    unsigned paced = 0;
    for (unsigned now = start; now - start < ATTACK_AT_MOST_MS && !told_to_stop(stop); now = net_test::now_ms()) {
        const unsigned due = (now - start) * REQUESTS_PER_SECOND / 1000;
        for (unsigned n = 0; paced + n < due && n < BURST; ++n)
            if (enet_host_connect(me, &to, 1, 0)) ++r.requests;
        paced = due;
        ENetEvent ev;
        for (int i = 0; i < 512 && enet_host_service(me, &ev, 0) > 0; ++i) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) ++r.connected;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        sleep_ms(1);
    }
    enet_host_destroy(me);
    enet_deinitialize();
    return r;
}

TEST(net_attack, a_joiner_gets_in_within_3_s_while_half_open_requests_flood_the_host) {
    struct row {
        const char* attacker;
        attack run;
    };
    const row rows[] = {
        {"forged requests from a raw socket", forged_requests},
        {"ENet clients that never say hello", silent_connections},
    };
    for (const row& w : rows) {
        int port = net_test::free_port();
        ASSERT_GT(port, 0);
        script host = host_script(port, 1, 2);
        host.give_up_ms = 15000;
        net_test::child h = net_test::spawn(host);
        sleep_ms(150);
        attacker a = start_attack(w.run, port);
        // the flood is on before the joiner comes, as it would be against a real game
        sleep_ms(1000);
        script guest = guest_script(port, 1);
        guest.give_up_ms = 12000;
        net_test::child g = net_test::spawn(guest);
        result joiner = net_test::collect(g);
        result hosting = net_test::collect(h);
        attack_report flood = stop_attack(a);
        std::printf("[ATTACK] %s: %u requests, %u connected; joiner: %s\n", w.attacker, flood.requests, flood.connected,
                    describe(joiner).c_str());
        std::fflush(stdout);
        EXPECT_GT(flood.requests, REQUESTS_PER_SECOND) << w.attacker;
        EXPECT_GT(joiner.welcomed_ms, 0u) << w.attacker << ": " << describe(joiner);
        EXPECT_LE(joiner.welcomed_ms, 3000u) << w.attacker << ": " << describe(joiner);
        EXPECT_EQ(joiner.matches_over, 1) << w.attacker << ": " << describe(joiner);
        EXPECT_EQ(hosting.matches_over, 1) << w.attacker << ": " << describe(hosting);
        EXPECT_EQ(joiner.checksum, hosting.checksum) << w.attacker;
    }
}

// ---------------------------------------------------------------------------
// Slots

TEST(net_attack, a_machine_asking_for_every_slot_locks_out_neither_the_host_nor_a_newcomer) {
    int port = net_test::free_port();
    ASSERT_GT(port, 0);
    // the host seats its own player only after both others hold slots, so the greedy
    // machine has had every chance to take them all
    script host = host_script(port, 1, 4);
    host.seat_once_machines = 2;
    host.give_up_ms = 15000;
    script greedy = guest_script(port, 4);
    greedy.give_up_ms = 15000;
    script newcomer = guest_script(port, 1);
    newcomer.give_up_ms = 15000;
    std::vector<result> r = net_test::run_all({host, greedy, newcomer});
    for (const result& m : r) std::printf("[ATTACK] %s\n", describe(m).c_str());
    std::fflush(stdout);
    EXPECT_EQ(__builtin_popcount(r[0].own_slots), 1) << describe(r[0]);
    EXPECT_EQ(__builtin_popcount(r[1].own_slots), 2) << describe(r[1]);
    EXPECT_EQ(__builtin_popcount(r[2].own_slots), 1) << describe(r[2]);
    const std::string told = r[1].join_message;
    EXPECT_TRUE(told == "NO MORE SLOTS FOR THIS MACHINE" || told == "A PLAYER HERE MADE ROOM FOR MACHINE 1")
        << describe(r[1]);
    for (const result& m : r) {
        EXPECT_EQ(m.matches_over, 1) << describe(m);
        EXPECT_EQ(m.checksum, r[0].checksum) << describe(m);
    }
}

// Light-cycles in the last match as a machine saw it.
int cycles(const result& r) {
    int n = 0;
    for (int out : r.slot_out) n += out >= 0;
    return n;
}

TEST(net_attack, a_machine_that_leaves_takes_its_players_along_on_every_screen) {
    struct row {
        const char* when;
        int matches;  // the host's and the staying joiner's
    };
    const row rows[] = {
        {"while the host chooses the map", 1},
        {"during the race", 2},
        {"on the result screen", 2},
    };
    for (size_t k = 0; k < sizeof rows / sizeof rows[0]; ++k) {
        const row& w = rows[k];
        int port = net_test::free_port();
        ASSERT_GT(port, 0);
        script host = host_script(port, 1, 3);
        host.races = w.matches;
        host.match_after_a_leave = w.matches;
        host.give_up_ms = 20000;
        script stays = guest_script(port, 1);
        stays.races = w.matches;
        stays.give_up_ms = 20000;
        script leaves = guest_script(port, 1);
        if (k == 0) leaves.leave_when_slots = 3;
        if (k == 1) leaves.leave_at_tick = GO + 3;
        if (k == 2) leaves.leave_on_result = true;
        std::vector<result> r = net_test::run_all({host, stays, leaves});
        std::printf("[ATTACK] leaves %s: host saw \"%s\" and %d light-cycles, the other joiner \"%s\" and %d\n", w.when,
                    r[0].left_message, cycles(r[0]), r[1].left_message, cycles(r[1]));
        std::fflush(stdout);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(r[i].matches_over, w.matches) << w.when << ": " << describe(r[i]);
            EXPECT_EQ(cycles(r[i]), 2) << w.when << ": " << describe(r[i]);
            EXPECT_EQ(std::string(r[i].left_message).rfind("MACHINE ", 0), 0u) << w.when << ": " << describe(r[i]);
        }
        EXPECT_STREQ(r[0].left_message, r[1].left_message) << w.when;
        EXPECT_EQ(r[0].checksum, r[1].checksum) << w.when;
        EXPECT_EQ(r[0].winner, r[1].winner) << w.when;
    }
}

// ---------------------------------------------------------------------------
// Packets that announce megabytes

// Resident memory of a process, in kB.
long resident_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

constexpr uint32_t FRAGMENTS = 8192;
constexpr uint32_t ANNOUNCED = 32u * 1024 * 1024;  // ENet's own limit for one packet

// Fragments of one byte, each on a page of its own, of a packet that says it is 32 MB
// long, sent on an established connection as its next reliable packet but one.
void send_fragments(ENetHost* from, ENetPeer* to) {
    const enet_uint16 start = (enet_uint16)(to->channels[0].outgoingReliableSequenceNumber + 2);
    const size_t each = sizeof(ENetProtocolSendFragment) + 1;
    const uint32_t per_datagram = 100;
    uint8_t buf[sizeof(ENetProtocolHeader) + 100 * sizeof(ENetProtocolSendFragment) + 100];
    for (uint32_t first = 0; first < FRAGMENTS; first += per_datagram) {
        // with a send time, or ENet reads no further than the first command to acknowledge
        ENetProtocolHeader header;
        header.peerID = ENET_HOST_TO_NET_16((enet_uint16)(to->outgoingPeerID | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME |
                                                          (to->outgoingSessionID << ENET_PROTOCOL_HEADER_SESSION_SHIFT)));
        header.sentTime = ENET_HOST_TO_NET_16((enet_uint16)enet_time_get());
        std::memcpy(buf, &header, sizeof header);
        size_t at = sizeof header;
        for (uint32_t i = first; i < first + per_datagram && i < FRAGMENTS; ++i) {
            ENetProtocolSendFragment f;
            std::memset(&f, 0, sizeof f);
            f.header.command = ENET_PROTOCOL_COMMAND_SEND_FRAGMENT | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
            f.header.channelID = 0;
            f.header.reliableSequenceNumber = ENET_HOST_TO_NET_16((enet_uint16)(start + i));
            f.startSequenceNumber = ENET_HOST_TO_NET_16(start);
            f.dataLength = ENET_HOST_TO_NET_16(1);
            f.fragmentCount = ENET_HOST_TO_NET_32(FRAGMENTS);
            f.fragmentNumber = ENET_HOST_TO_NET_32(i);
            f.totalLength = ENET_HOST_TO_NET_32(ANNOUNCED);
            f.fragmentOffset = ENET_HOST_TO_NET_32(i * (ANNOUNCED / FRAGMENTS));
            std::memcpy(buf + at, &f, sizeof f);
            buf[at + sizeof f] = 0x5A;
            at += each;
        }
        ENetBuffer b;
        b.data = buf;
        b.dataLength = at;
        enet_socket_send(from->socket, &to->address, &b, 1);
        // a pause now and then, so that the socket's buffer never overflows
        if ((first / per_datagram) % 8 == 7) sleep_ms(2);
    }
}

void send_packet(ENetHost* host, ENetPeer* peer, const net_packet::packet& p) {
    uint8_t buf[net_packet::MAX_PACKET];
    size_t n = net_packet::encode(p, buf, sizeof buf);
    enet_peer_send(peer, 0, enet_packet_create(buf, n, ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
}

// Services `me` until a game packet of `type` comes from the other end; false after `wait_ms`.
bool await_packet(ENetHost* me, uint8_t type, unsigned wait_ms, ENetPeer** from = nullptr) {
    const unsigned start = net_test::now_ms();
    while (net_test::now_ms() - start < wait_ms) {
        ENetEvent ev;
        if (enet_host_service(me, &ev, 10) <= 0) continue;
        if (ev.type == ENET_EVENT_TYPE_CONNECT && from) *from = ev.peer;
        if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
        net_packet::packet p;
        bool match = net_packet::decode(ev.packet->data, ev.packet->dataLength, p) && p.type == type;
        if (match && from) *from = ev.peer;
        enet_packet_destroy(ev.packet);
        if (match) return true;
    }
    return false;
}

// The victim's growth in resident memory while it took the fragments, and whether it still
// answered the game packet sent after them, which also shows that it has read them all.
struct fragment_attack {
    long grew_kb = 0;
    bool answered = false;
    std::string failed;
};

constexpr unsigned ANSWER_WITHIN_MS = 2000; // the victim gives up on its own a little later

fragment_attack fragments_to_the_host(int port) {
    fragment_attack out;
    script host = host_script(port, 1, 2);
    host.give_up_ms = 4000;
    net_test::child h = net_test::spawn(host);
    sleep_ms(150);
    ENetHost* me = enet_initialize() == 0 ? enet_host_create(nullptr, 1, 1, 0, 0) : nullptr;
    ENetAddress to = loopback(port);
    ENetPeer* peer = me ? enet_host_connect(me, &to, 1, 0) : nullptr;
    ENetEvent ev;
    bool connected = false;
    for (int i = 0; peer && i < 500 && !connected; ++i)
        connected = enet_host_service(me, &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT;
    if (!connected) {
        out.failed = "no connection to the host";
    } else {
        enet_host_flush(me); // the handshake's last word goes out before the fragments
        long before = resident_kb(h.pid);
        send_fragments(me, peer);
        send_packet(me, peer, net_packet::make(net_packet::HELLO));
        out.answered = await_packet(me, net_packet::WELCOME, ANSWER_WITHIN_MS);
        out.grew_kb = resident_kb(h.pid) - before;
    }
    if (me) enet_host_destroy(me);
    enet_deinitialize();
    net_test::collect(h);
    return out;
}

fragment_attack fragments_to_a_joiner(int port) {
    fragment_attack out;
    ENetHost* me = nullptr;
    if (enet_initialize() == 0) {
        ENetAddress at = loopback(port);
        me = enet_host_create(&at, 1, 1, 0, 0);
    }
    if (!me) {
        out.failed = "cannot stand in for a host";
        return out;
    }
    script guest = guest_script(port, 1);
    guest.give_up_ms = 4000;
    net_test::child g = net_test::spawn(guest);
    ENetPeer* joiner = nullptr;
    if (!await_packet(me, net_packet::HELLO, 4000, &joiner) || !joiner) {
        out.failed = "the joiner never said hello";
    } else {
        long before = resident_kb(g.pid);
        send_fragments(me, joiner);
        net_packet::packet w = net_packet::make(net_packet::WELCOME);
        w.machine = 1;
        send_packet(me, joiner, w);
        out.answered = await_packet(me, net_packet::SEAT, ANSWER_WITHIN_MS);
        out.grew_kb = resident_kb(g.pid) - before;
    }
    enet_host_destroy(me);
    enet_deinitialize();
    net_test::collect(g);
    return out;
}

TEST(net_attack, a_peer_cannot_make_a_machine_hold_a_packet_of_megabytes) {
    struct row {
        const char* victim;
        fragment_attack (*run)(int port);
    };
    const row rows[] = {
        {"the host", fragments_to_the_host},
        {"a joiner", fragments_to_a_joiner},
    };
    for (const row& w : rows) {
        int port = net_test::free_port();
        ASSERT_GT(port, 0);
        fragment_attack a = w.run(port);
        std::printf("[ATTACK] %u one-byte fragments of a %u-byte packet to %s: it grew by %ld kB and %s\n", FRAGMENTS,
                    ANNOUNCED, w.victim, a.grew_kb, a.answered ? "answered the next packet" : "never answered again");
        std::fflush(stdout);
        ASSERT_EQ(a.failed, "") << w.victim;
        EXPECT_LT(a.grew_kb, 4096) << w.victim;
        EXPECT_TRUE(a.answered) << w.victim;
    }
}

} // namespace
