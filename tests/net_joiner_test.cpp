// What a joining machine withstands: a host that floods it, answers to its question from
// anyone on the LAN, and a host that answers but never lets it in. The joiner is this test's
// own session; the hosts and the LAN are raw ENet and UDP sockets on the loopback address.
#include <gtest/gtest.h>

#include "input_workdir.h"
#include "net_machines.h"
#include "net_packet.h"

#include <string>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

bytes encoded(const net_packet::packet& p) {
    uint8_t buf[net_packet::MAX_PACKET];
    size_t n = net_packet::encode(p, buf, sizeof buf);
    return bytes(buf, buf + n);
}

// The joiner's clock: the frame's time, and as much again as the work the joiner did in it is
// made to cost, so that a test says what a field or a refused packet takes rather than timing it.
struct work_clock {
    const net_session::counters* stats = nullptr; // the joiner's
    unsigned frame_ms = 1000;
    unsigned per_match = 0; // each field built for a match
    unsigned per_drop = 0;  // each packet refused
    unsigned matches_at = 0, dropped_at = 0;

    unsigned now() const {
        const net_session::counters& c = *stats;
        return frame_ms + per_match * (c.matches_started - matches_at) + per_drop * (c.dropped - dropped_at);
    }
};
work_clock g_clock;
unsigned read_clock() { return g_clock.now(); }

// A hand-made host on the loopback address: it takes one connection and sends what the test
// says, never more.
struct raw_host {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr; // the joiner once it connected
    bool hello = false;       // the joiner said hello

    explicit raw_host(int port) {
        ENetAddress a;
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = (enet_uint16)port;
        host = enet_host_create(&a, 1, 1, 0, 0);
    }
    ~raw_host() {
        if (host) enet_host_destroy(host);
    }
    void service() {
        ENetEvent ev;
        while (host && enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) peer = ev.peer;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) peer = nullptr;
            if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
            net_packet::packet p;
            if (net_packet::decode(ev.packet->data, ev.packet->dataLength, p) && p.type == net_packet::HELLO) hello = true;
            enet_packet_destroy(ev.packet);
        }
    }
    void send(const bytes& b, enet_uint32 flags = ENET_PACKET_FLAG_RELIABLE) {
        if (peer) enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), flags));
    }
    void flush() {
        if (host) enet_host_flush(host);
    }
};

// A UDP socket on the loopback address, as anyone on the LAN may have one: port 0 takes a free one.
struct udp {
    ENetSocket s = ENET_SOCKET_NULL;
    int port = 0;

    explicit udp(int want) {
        s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        ENetAddress a;
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = (enet_uint16)want;
        if (s == ENET_SOCKET_NULL || enet_socket_bind(s, &a) != 0) return;
        enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
        if (enet_socket_get_address(s, &a) == 0) port = a.port;
    }
    ~udp() {
        if (s != ENET_SOCKET_NULL) enet_socket_destroy(s);
    }
    void send(const ENetAddress& to, const bytes& b) {
        ENetBuffer buf;
        buf.data = const_cast<uint8_t*>(b.data());
        buf.dataLength = b.size();
        enet_socket_send(s, &to, &buf, 1);
    }
    // The next datagram waiting, or an empty one.
    bytes receive(ENetAddress& from) {
        uint8_t data[2048];
        ENetBuffer buf;
        buf.data = data;
        buf.dataLength = sizeof data;
        int n = enet_socket_receive(s, &from, &buf, 1);
        return n > 0 ? bytes(data, data + n) : bytes();
    }
};

class net_joiner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(enet_initialize(), 0);
        game = new brelion(0, 0, 1, false, 100, false);
        modes.enet.set_clock(read_clock);
    }
    void TearDown() override {
        modes.online.close(game);
        modes.enet.set_clock(nullptr);
        modes.match.clear();
        delete game;
        enet_deinitialize();
    }
    // The join screen afresh with the arrow seat joined, a fresh port and the clock at rest.
    void fresh() {
        modes.online.close(game);
        modes.menu.reset();
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_SPLIT_JOIN;
        handle_key_down(game, modes, SDLK_RETURN);
        g_clock = work_clock();
        g_clock.stats = &modes.online.stats();
        port = net_test::free_port();
    }
    // One frame of the joiner, the frame's time moved on by a frame at 33 a second or by `step`.
    void frame(unsigned step = 30) {
        g_clock.frame_ms += step;
        modes.online.poll(game, g_clock.now());
    }
    // Joins the host and runs frames, the host served between them, until it heard hello.
    bool connect(raw_host& h) {
        modes.join(game, "127.0.0.1", port);
        for (int i = 0; i < 2000 && !h.hello; ++i) {
            h.service();
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return h.hello;
    }

    int port = 0;
    brelion* game = nullptr;
    shell_modes modes;
};

// A host floods its joiner: the joiner takes no more than a frame's budget of packets a
// frame, and a START that makes no sense while its match runs builds no field.
TEST_F(net_joiner, a_flood_from_the_host_is_taken_one_frame_budget_at_a_time) {
    const unsigned N = 200;
    struct row {
        const char* what;
        bool starts;                  // STARTs of ever newer matches, else bytes that are no packet
        unsigned per_match, per_drop; // what the clock makes each cost, in ms
        unsigned matches, untimely;   // over the whole flood
    };
    const row rows[] = {
        // a field takes longer than the budget: one a frame at most, and only the first is built
        {"starts", true, 40, 0, 1, N - 1},
        {"junk", false, 0, 2, 0, 0},
    };
    for (const row& r : rows) {
        fresh();
        raw_host h(port);
        ASSERT_TRUE(connect(h)) << r.what;
        net_packet::packet welcome = net_packet::make(net_packet::WELCOME);
        welcome.machine = 1;
        h.send(encoded(welcome));
        net_packet::packet start = net_packet::make(net_packet::START);
        start.map = 16;
        start.delay = 2;
        start.slots[0] = {0, -1};
        start.slots[1] = {1, -1};
        for (unsigned i = 0; i < N; ++i) {
            start.match = (uint8_t)(i + 1);
            h.send(r.starts ? encoded(start) : bytes{0xEE, 1, 2, 3});
        }
        h.flush();

        const net_session::counters& c = modes.online.stats();
        g_clock.per_match = r.per_match;
        g_clock.per_drop = r.per_drop;
        g_clock.matches_at = c.matches_started;
        g_clock.dropped_at = c.dropped;
        const unsigned matches0 = c.matches_started, dropped0 = c.dropped, untimely0 = c.untimely;
        auto taken = [&] { return c.matches_started - matches0 + c.dropped - dropped0; };
        // the longest frame's work: the budget may be passed by the one packet that crossed it
        unsigned longest = 0, frames = 0;
        for (int i = 0; i < 3000 && taken() < N; ++i) {
            h.service();
            const unsigned before = taken(), started = g_clock.now() - g_clock.frame_ms;
            frame();
            const unsigned work = g_clock.now() - g_clock.frame_ms - started;
            frames += taken() > before;
            longest = work > longest ? work : longest;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::printf("%s: %u of %u packets taken in %u frames, the longest frame's work %u ms; %u fields built, %u untimely\n",
                    r.what, taken(), N, frames, longest, c.matches_started - matches0, c.untimely - untimely0);
        EXPECT_LE(longest, net_transport::POLL_BUDGET_MS + r.per_match + r.per_drop) << r.what;
        EXPECT_EQ(taken(), N) << r.what << ": not every packet was taken";
        EXPECT_EQ(c.matches_started - matches0, r.matches) << r.what;
        EXPECT_EQ(c.untimely - untimely0, r.untimely) << r.what;
        EXPECT_EQ(modes.online.role(), net_session::ROLE_CLIENT) << r.what << ": " << modes.online.message();
    }
}

// Joining without an address asks the LAN; anyone may answer, first and often. The search
// keeps listening for its whole time, passes over everything that is not a well-formed answer
// of this version from the game's port, each counted as dropped, and joins the host that gave one.
TEST_F(net_joiner, the_lan_search_joins_only_a_well_formed_answer) {
    struct row {
        const char* what;
        bool from_host;  // sent from the game's port, else from another port of the LAN
        int count;
        int kind;        // what is sent, below
        bool then_host;  // the host's own answer follows
        const char* message; // the search's last word when it ends without a game
    };
    enum { OVERSIZED, JUNK, QUESTION, OTHER_VERSION, POINTS_TO_STRANGER };
    const row rows[] = {
        {"datagrams over 33 bytes", false, 20, OVERSIZED, true, nullptr},
        {"bytes that are no answer", false, 3, JUNK, true, nullptr},
        {"another machine's question", false, 1, QUESTION, true, nullptr},
        {"an answer of another version", true, 1, OTHER_VERSION, true, nullptr},
        {"an answer from another port", false, 1, POINTS_TO_STRANGER, true, nullptr},
        {"an answer naming another port", true, 1, POINTS_TO_STRANGER, true, nullptr},
        {"nothing at all", false, 0, JUNK, false, "NO GAME FOUND ON THE LAN"},
        {"datagrams over 33 bytes alone", false, 20, OVERSIZED, false, "NO GAME FOUND ON THE LAN"},
        {"another version alone", true, 1, OTHER_VERSION, false, "FOUND ONLY A GAME OF ANOTHER VERSION ON THE LAN"},
    };
    modes.enet.set_discovery_target("127.0.0.1"); // never a broadcast
    for (const row& r : rows) {
        fresh();
        udp host(port), stranger(0);
        ASSERT_GT(host.port, 0) << r.what;
        ASSERT_GT(stranger.port, 0) << r.what;
        ASSERT_TRUE(modes.join(game, nullptr, port)) << r.what;
        frame(); // the question goes out
        ENetAddress asker;
        bytes question;
        for (int i = 0; i < 2000 && question.empty(); ++i) {
            question = host.receive(asker);
            if (question.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(question.empty()) << r.what << ": no question reached the game's port";

        net_packet::packet answer = net_packet::make(net_packet::ANSWER);
        answer.port = (uint16_t)port;
        bytes sent;
        switch (r.kind) {
        case OVERSIZED: sent = bytes(40, 0); break;
        case JUNK: sent = {0xEE, 1, 2, 3}; break;
        case QUESTION: sent = encoded(net_packet::make(net_packet::PROBE)); break;
        case OTHER_VERSION: {
            net_packet::packet other = answer;
            other.version = net_packet::PROTOCOL_VERSION + 1;
            sent = encoded(other);
            break;
        }
        case POINTS_TO_STRANGER: {
            net_packet::packet forged = answer;
            forged.port = (uint16_t)stranger.port;
            sent = encoded(forged);
            break;
        }
        }
        const unsigned dropped0 = modes.online.stats().dropped;
        for (int i = 0; i < r.count; ++i) (r.from_host ? host : stranger).send(asker, sent);
        if (r.then_host) host.send(asker, encoded(answer));

        // the clock stands still while the answers are read, then runs out the search
        for (int i = 0; i < 400 && modes.online.phase() == net_session::PHASE_DISCOVERING; ++i) {
            frame(i < 20 ? 0 : 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(modes.online.stats().dropped - dropped0, (unsigned)r.count) << r.what;
        if (!r.then_host) {
            EXPECT_EQ(modes.online.role(), net_session::ROLE_NONE) << r.what;
            EXPECT_STREQ(modes.online.message(), r.message) << r.what;
            continue;
        }
        if (modes.online.phase() != net_session::PHASE_CONNECTING) {
            ADD_FAILURE() << r.what << ": not joining, phase " << modes.online.phase() << ", \"" << modes.online.message() << "\"";
            continue;
        }
        // the connection goes to the game's port, not wherever the first answer pointed
        ENetAddress from;
        bool reached = false;
        for (int i = 0; i < 2000 && !reached; ++i) {
            frame(0);
            reached = !host.receive(from).empty();
            if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(reached) << r.what << ": the joiner never called the game's port";
    }
    modes.enet.set_discovery_target(nullptr);
}

// A host that answers and beats but never lets the joiner in: the joiner gives up after a
// fixed time however often the host speaks, and says why.
TEST_F(net_joiner, a_host_that_never_lets_it_in_is_given_up) {
    fresh();
    raw_host h(port);
    const unsigned joined_at = g_clock.frame_ms + 30;
    ASSERT_TRUE(connect(h));
    const bytes beat = encoded(net_packet::make(net_packet::BEAT));
    for (int i = 0; i < 400 && modes.online.role() == net_session::ROLE_CLIENT; ++i) {
        h.service();
        h.send(beat, ENET_PACKET_FLAG_UNSEQUENCED);
        h.flush();
        frame(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("gave up after %u ms: \"%s\"\n", g_clock.frame_ms - joined_at, modes.online.message());
    EXPECT_EQ(modes.online.role(), net_session::ROLE_NONE);
    EXPECT_EQ(modes.online.message(), "NO WELCOME FROM 127.0.0.1:" + std::to_string(port) + " - GAVE UP");
    EXPECT_LE(g_clock.frame_ms - joined_at, net_session::JOIN_GIVE_UP_MS + 100);
    EXPECT_EQ(game->status, STATUS_SPLIT_JOIN);
}

} // namespace
