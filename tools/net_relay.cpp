// net_relay.cpp - a bad network on the loopback address: forwards UDP between joiners and a host,
// losing some datagrams and holding the rest back for a random while (so they also overtake
// each other). For the end-to-end test of online matches.
//
//   net_relay LISTEN_PORT HOST_PORT [DROP_PERCENT] [MAX_DELAY_MS] [SECONDS] [SEED]
//
// Joiners send to 127.0.0.1:LISTEN_PORT; each gets its own socket towards 127.0.0.1:HOST_PORT,
// so the host sees them as different machines and its answers find their way back. Ends by
// itself after SECONDS (default 120), or at SIGTERM, printing how many datagrams it passed
// and how many it lost.
#include <enet/enet.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int MAX_JOINERS = 8;
constexpr size_t MAX_DATAGRAM = 4096;
constexpr size_t MAX_HELD = 20000;

struct joiner {
    ENetAddress address;     // where the joiner sends from
    ENetSocket upstream;     // our socket towards the host for this joiner
};

struct held {
    unsigned due_ms;
    ENetSocket via;
    ENetAddress to;
    std::vector<unsigned char> data;
};

volatile std::sig_atomic_t s_stop = 0;

void on_stop(int) { s_stop = 1; }

unsigned now_ms() {
    using namespace std::chrono;
    return (unsigned)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ENetSocket open_socket(int port) {
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (s == ENET_SOCKET_NULL) return s;
    ENetAddress a;
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = (enet_uint16)port;
    if (enet_socket_bind(s, &a) != 0) {
        enet_socket_destroy(s);
        return ENET_SOCKET_NULL;
    }
    enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
    return s;
}

int arg(int argc, char** argv, int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; }

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: net_relay LISTEN_PORT HOST_PORT [DROP_PERCENT] [MAX_DELAY_MS] [SECONDS] [SEED]\n");
        return 2;
    }
    const int listen_port = arg(argc, argv, 1, 0);
    const int host_port = arg(argc, argv, 2, 0);
    const int drop_percent = arg(argc, argv, 3, 10);
    const int max_delay = arg(argc, argv, 4, 100);
    const unsigned seconds = (unsigned)arg(argc, argv, 5, 120);
    std::mt19937 random((unsigned)arg(argc, argv, 6, 1));
    if (enet_initialize() != 0) return 1;
    ENetSocket front = open_socket(listen_port);
    if (front == ENET_SOCKET_NULL) {
        std::fprintf(stderr, "net_relay: cannot listen on port %d\n", listen_port);
        return 1;
    }
    ENetAddress host;
    enet_address_set_host_ip(&host, "127.0.0.1");
    host.port = (enet_uint16)host_port;

    joiner joiners[MAX_JOINERS];
    int joiner_count = 0;
    std::vector<held> queue;
    unsigned passed = 0, dropped = 0;
    unsigned char buf[MAX_DATAGRAM];
    const unsigned end = now_ms() + seconds * 1000;

    auto pass = [&](ENetSocket via, const ENetAddress& to, const unsigned char* data, size_t n) {
        if ((int)(random() % 100) < drop_percent || queue.size() >= MAX_HELD) {
            ++dropped;
            return;
        }
        held h;
        h.due_ms = now_ms() + (max_delay > 0 ? (unsigned)(random() % (unsigned)(max_delay + 1)) : 0);
        h.via = via;
        h.to = to;
        h.data.assign(data, data + n);
        queue.push_back(std::move(h));
    };

    // ended early by the test that started it, it still says what it did
    std::signal(SIGTERM, on_stop);
    std::signal(SIGINT, on_stop);
    while (!s_stop && (int)(end - now_ms()) > 0) {
        ENetSocketSet readable;
        ENET_SOCKETSET_EMPTY(readable);
        ENET_SOCKETSET_ADD(readable, front);
        ENetSocket highest = front;
        for (int j = 0; j < joiner_count; ++j) {
            ENET_SOCKETSET_ADD(readable, joiners[j].upstream);
            if (joiners[j].upstream > highest) highest = joiners[j].upstream;
        }
        enet_socketset_select(highest, &readable, nullptr, 1);

        ENetBuffer b;
        b.data = buf;
        b.dataLength = sizeof buf;
        ENetAddress from;
        int n;
        while ((n = enet_socket_receive(front, &from, &b, 1)) > 0) {
            int j = 0;
            while (j < joiner_count && !(joiners[j].address.host == from.host && joiners[j].address.port == from.port)) ++j;
            if (j == joiner_count) {
                if (joiner_count == MAX_JOINERS) continue;
                joiners[j].address = from;
                joiners[j].upstream = open_socket(0);
                if (joiners[j].upstream == ENET_SOCKET_NULL) continue;
                ++joiner_count;
            }
            pass(joiners[j].upstream, host, buf, (size_t)n);
        }
        for (int j = 0; j < joiner_count; ++j)
            while ((n = enet_socket_receive(joiners[j].upstream, &from, &b, 1)) > 0)
                pass(front, joiners[j].address, buf, (size_t)n);

        const unsigned now = now_ms();
        for (size_t i = 0; i < queue.size();) {
            if ((int)(now - queue[i].due_ms) < 0) {
                ++i;
                continue;
            }
            ENetBuffer out;
            out.data = queue[i].data.data();
            out.dataLength = queue[i].data.size();
            enet_socket_send(queue[i].via, &queue[i].to, &out, 1);
            ++passed;
            queue[i] = std::move(queue.back());
            queue.pop_back();
        }
    }
    std::printf("net_relay: passed %u, dropped %u\n", passed, dropped);
    for (int j = 0; j < joiner_count; ++j) enet_socket_destroy(joiners[j].upstream);
    enet_socket_destroy(front);
    enet_deinitialize();
    return 0;
}
