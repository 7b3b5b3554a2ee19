// net_transport.h - the online session over ENet: the host's and a joiner's sockets, the LAN question, a frame's budget.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <vector>

#include "net_session.h"

class brelion;

namespace net_transport {

constexpr unsigned POLL_BUDGET_MS = 8; // network work one frame may take; the rest waits for the next

// One ENet host at a time: the hosting game's, with a peer for every connection that may
// become a machine, or a joiner's with its one connection to the host; and a joiner's UDP
// socket for the LAN question.
class enet_transport : public net_session::transport {
public:
    enet_transport() = default;
    ~enet_transport() override;
    enet_transport(const enet_transport&) = delete;
    enet_transport& operator=(const enet_transport&) = delete;

    // Starts the session hosting on the port (0: the default) through this transport, ending
    // whatever it held before without a word; false, with the session's message saying why,
    // when the port cannot be opened.
    bool host(net_session::session& s, int port);
    // Starts the session joining the host at address:port (0: the default port), or, with an
    // empty or null address, the first game that answers a broadcast on the port.
    bool join(net_session::session& s, brelion* game, const char* address, int port);
    // Where a join without an address sends its question: the broadcast address unless a
    // test keeps it on the loopback address (null or empty: the broadcast address again).
    void set_discovery_target(const char* address);
    // The clock a poll measures its own work with, in milliseconds: SDL_GetTicks unless a
    // test hands in its own; null restores SDL_GetTicks.
    void set_clock(unsigned (*clock_ms)());
    // Sleeps until a datagram reaches the host's socket, a signal comes, or `ms` pass; without
    // a host, for `ms`. A program with nothing to draw waits here rather than spinning.
    void wait_for_packets(unsigned ms);

    void deliver(net_session::session& s, brelion* game, unsigned now_ms) override;
    bool out_of_time() const override;
    void send(int peer, const uint8_t* data, size_t size, bool reliable) override;
    void broadcast(const uint8_t* data, size_t size) override;
    void disconnect(int peer, net_session::hang_up how) override;
    void flush() override;
    void close(bool goodbyes) override;
    void traffic(unsigned& sent, unsigned& received) const override;

private:
    // What the transport knows of each peer of its host, by ENet's peer index.
    struct peer_state {
        uint32_t connect_id = 0; // ENet's id of the connection, so that a reused peer is seen anew
        unsigned seen_ms = 0;    // when the handshake was first seen
        bool known = false;
        bool connected = false;  // the session heard of the connection; its own to let go
    };

    bool enet_ready_ = false;
    ENetHost* host_ = nullptr;
    bool hosting_ = false;
    std::vector<peer_state> peers_;
    ENetSocket probe_ = ENET_SOCKET_NULL;
    ENetAddress discovery_target_ = {ENET_HOST_BROADCAST, 0};
    int port_ = 0;
    unsigned (*clock_)() = nullptr;   // null: SDL_GetTicks
    unsigned poll_started_ms_ = 0;    // by the clock

    bool ready();
    unsigned clock_now() const;
    void connect_to(net_session::session& s, brelion* game, const ENetAddress& address);
    void read_answers(net_session::session& s, brelion* game);
    void service(net_session::session& s, brelion* game);
    void let_go_of_handshakes(unsigned now_ms);
    ENetPeer* peer_at(int peer) const;
};

} // namespace net_transport
