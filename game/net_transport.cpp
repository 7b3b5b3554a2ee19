// net_transport.cpp - ENet hosts and peers, the LAN question and its answers, for the online session.
#include "net_transport.h"

#include <SDL.h>

#include <cstdio>

#include "net_packet.h"

namespace net_transport {

using namespace net_packet;
using net_session::session;

namespace {

constexpr int CHANNELS = 1;           // one reliable, ordered channel for everything
// As many peers as ENet allows: connections that never become machines are let go after
// HELLO_WITHIN_MS, so a thousand requests a second that never finish leave most of it free.
constexpr size_t HOST_PEERS = ENET_PROTOCOL_MAXIMUM_PEER_ID;
// A handshake that has not finished by then is let go. Twice the time a connection gets to
// say hello: a slow machine on a lossy link needs a few of its frames for the handshake, and
// a thousand unfinished requests a second still leave a quarter of the table free.
constexpr unsigned HANDSHAKE_WITHIN_MS = 2 * net_session::HELLO_WITHIN_MS;
// What ENet may hold for one peer: no packet is longer than ours, and a few hundred of them
// are many seconds of a match waiting for one that was lost.
constexpr size_t WAITING_DATA = 256 * MAX_PACKET;
// The host's socket holds a second or two of such a flood, so that a frame or two without the
// processor loses no joiner's datagram (ENet asks for 256 kB; the system may allow less).
constexpr int HOST_RECEIVE_BUFFER = 2 * 1024 * 1024;
constexpr int ANSWERS_PER_FRAME = 16;
constexpr int EVENTS_PER_FRAME = 256;
constexpr int GOODBYE_EVENTS = 8;

// Our packets are a few bytes: ENet refuses anything longer, so that no peer can make this
// machine set aside megabytes for a packet it merely announces.
void limit_packets(ENetHost* host) {
    host->maximumPacketSize = MAX_PACKET;
    host->maximumWaitingData = WAITING_DATA;
}

// The hosting game answers the LAN question before ENet sees it, from the port it hosts on.
int answer_question(ENetHost* host, ENetEvent*) {
    packet p;
    if (!decode(host->receivedData, host->receivedDataLength, p) || p.type != PROBE) return 0;
    packet a = make(ANSWER);
    a.port = host->address.port;
    uint8_t buf[MAX_PACKET];
    size_t n = encode(a, buf, sizeof buf);
    ENetBuffer b;
    b.data = buf;
    b.dataLength = n;
    enet_socket_send(host->socket, &host->receivedAddress, &b, 1);
    return 1;
}

} // namespace

enet_transport::~enet_transport() {
    close(false);
    if (enet_ready_) enet_deinitialize();
}

bool enet_transport::ready() {
    if (enet_ready_) return true;
    if (enet_initialize() != 0) return false;
    enet_ready_ = true;
    return true;
}

unsigned enet_transport::clock_now() const { return clock_ ? clock_() : SDL_GetTicks(); }

void enet_transport::set_clock(unsigned (*clock_ms)()) { clock_ = clock_ms; }

void enet_transport::wait_for_packets(unsigned ms) {
    if (!host_) {
        SDL_Delay(ms);
        return;
    }
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(host_->socket, &condition, ms);
}

void enet_transport::set_discovery_target(const char* address) {
    discovery_target_.host = ENET_HOST_BROADCAST;
    if (address && *address) enet_address_set_host_ip(&discovery_target_, address);
}

bool enet_transport::host(session& s, int port) {
    s.set_transport(this);
    s.forget();
    port_ = port > 0 ? port : DEFAULT_PORT;
    if (!ready()) {
        s.say("NO NETWORK FOR HOSTING");
        return false;
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = (enet_uint16)port_;
    host_ = enet_host_create(&address, HOST_PEERS, CHANNELS, 0, 0);
    if (!host_) {
        s.say("CANNOT HOST: PORT %d IS IN USE OR CLOSED", port_);
        return false;
    }
    limit_packets(host_);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, HOST_RECEIVE_BUFFER);
    host_->intercept = answer_question;
    hosting_ = true;
    peers_.assign(host_->peerCount, peer_state());
    s.begin_host(port_);
    return true;
}

bool enet_transport::join(session& s, brelion* game, const char* address, int port) {
    s.set_transport(this);
    s.forget();
    port_ = port > 0 ? port : DEFAULT_PORT;
    if (!ready()) {
        s.say("NO NETWORK FOR JOINING");
        return false;
    }
    s.begin_client(port_);
    if (!address || !*address) {
        probe_ = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (probe_ == ENET_SOCKET_NULL) {
            s.give_up(game, "NO NETWORK FOR JOINING");
            return false;
        }
        enet_socket_set_option(probe_, ENET_SOCKOPT_NONBLOCK, 1);
        enet_socket_set_option(probe_, ENET_SOCKOPT_BROADCAST, 1);
        s.begin_search();
        return true;
    }
    ENetAddress target;
    if (enet_address_set_host(&target, address) != 0) {
        char why[net_session::MESSAGE_SIZE];
        std::snprintf(why, sizeof why, "UNKNOWN ADDRESS %s", address);
        s.give_up(game, why);
        return false;
    }
    target.port = (enet_uint16)port_;
    connect_to(s, game, target);
    return s.role() == net_session::ROLE_CLIENT;
}

void enet_transport::connect_to(session& s, brelion* game, const ENetAddress& address) {
    host_ = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
    if (!host_) {
        s.give_up(game, "NO NETWORK FOR JOINING");
        return;
    }
    limit_packets(host_);
    ENetPeer* server = enet_host_connect(host_, &address, CHANNELS, 0);
    if (!server) {
        s.give_up(game, "NO NETWORK FOR JOINING");
        return;
    }
    peers_.assign(host_->peerCount, peer_state());
    char ip[64] = "?";
    enet_address_get_host_ip(&address, ip, sizeof ip);
    char name[128];
    std::snprintf(name, sizeof name, "%s:%u", ip, (unsigned)address.port);
    s.begin_connect((int)(server - host_->peers), name);
}

// ---------------------------------------------------------------------------
// Once a frame

bool enet_transport::out_of_time() const { return clock_now() - poll_started_ms_ >= POLL_BUDGET_MS; }

void enet_transport::deliver(session& s, brelion* game, unsigned now_ms) {
    poll_started_ms_ = clock_now();
    if (probe_ != ENET_SOCKET_NULL) read_answers(s, game);
    if (host_) service(s, game);
    if (host_ && hosting_) let_go_of_handshakes(now_ms);
}

void enet_transport::read_answers(session& s, brelion* game) {
    uint8_t buf[MAX_PACKET + 1];
    ENetBuffer b;
    b.data = buf;
    b.dataLength = sizeof buf;
    ENetAddress from;
    for (int i = 0; i < ANSWERS_PER_FRAME && probe_ != ENET_SOCKET_NULL && (i == 0 || !out_of_time()); ++i) {
        int n = enet_socket_receive(probe_, &from, &b, 1);
        if (n == 0) break;
        // a datagram longer than the buffer reads as an error and is gone like any junk
        if (!s.lan_answer(n > 0 ? buf : nullptr, n > 0 ? (size_t)n : 0, from.port)) continue;
        enet_socket_destroy(probe_);
        probe_ = ENET_SOCKET_NULL;
        from.port = (enet_uint16)port_;
        connect_to(s, game, from);
        return;
    }
}

void enet_transport::service(session& s, brelion* game) {
    ENetEvent ev;
    // bounded in count and in time, so that a flood of packets still leaves the frame its
    // drawing; at least one event a frame, so that the session always moves on. The session
    // may close the transport on any event; its events go with it.
    for (int i = 0; i < EVENTS_PER_FRAME && host_ && (i == 0 || !out_of_time()) && enet_host_service(host_, &ev, 0) > 0;
         ++i) {
        const int peer = (int)(ev.peer - host_->peers);
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            peers_[peer].connected = true;
            peers_[peer].connect_id = ev.peer->connectID;
            s.connected(game, peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            s.received(game, peer, ev.packet->data, ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            peers_[peer] = peer_state();
            s.disconnected(game, peer);
            break;
        default: break;
        }
    }
}

// Every handshake that has not become a connection is let go once it has been around for
// HANDSHAKE_WITHIN_MS: requests that never finish cannot fill the peer table however fast they
// come. Connections are the session's to let go.
void enet_transport::let_go_of_handshakes(unsigned now_ms) {
    for (size_t i = 0; i < host_->peerCount && i < peers_.size(); ++i) {
        ENetPeer* peer = &host_->peers[i];
        peer_state& st = peers_[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED) {
            st = peer_state();
            continue;
        }
        if (st.connected && st.connect_id == peer->connectID) continue;
        // a handshake that finished is a connection even before its event reaches the session
        // (a slow frame may leave it queued): the session times it from then and lets it go
        if (peer->state == ENET_PEER_STATE_CONNECTED) continue;
        if (!st.known || st.connect_id != peer->connectID) {
            st = peer_state();
            st.connect_id = peer->connectID;
            st.seen_ms = now_ms;
            st.known = true;
            continue;
        }
        unsigned age = now_ms - st.seen_ms;
        if (age >= 0x80000000u || age <= HANDSHAKE_WITHIN_MS) continue;
        // one whose connection the session has not heard of yet hears that it is let go
        if (peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(peer, 0);
        else enet_peer_reset(peer);
        st = peer_state();
    }
}

// ---------------------------------------------------------------------------
// What the session asks for

ENetPeer* enet_transport::peer_at(int peer) const {
    if (!host_ || peer < 0 || (size_t)peer >= host_->peerCount) return nullptr;
    return &host_->peers[peer];
}

void enet_transport::send(int peer, const uint8_t* data, size_t size, bool reliable) {
    ENetPeer* p = peer_at(peer);
    if (!p || (!reliable && p->state != ENET_PEER_STATE_CONNECTED)) return;
    ENetPacket* out = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (out && enet_peer_send(p, 0, out) != 0) enet_packet_destroy(out);
}

void enet_transport::broadcast(const uint8_t* data, size_t size) {
    if (probe_ == ENET_SOCKET_NULL) return;
    ENetBuffer b;
    b.data = const_cast<uint8_t*>(data);
    b.dataLength = size;
    ENetAddress to = discovery_target_;
    to.port = (enet_uint16)port_;
    enet_socket_send(probe_, &to, &b, 1);
}

void enet_transport::disconnect(int peer, net_session::hang_up how) {
    ENetPeer* p = peer_at(peer);
    if (!p) return;
    switch (how) {
    case net_session::HANG_UP_AFTER_SENDING:
        enet_peer_disconnect_later(p, 0);
        return;
    case net_session::HANG_UP_NOW:
        enet_peer_disconnect_now(p, 0);
        break;
    case net_session::HANG_UP_SILENTLY:
        enet_peer_reset(p);
        break;
    }
    if ((size_t)peer < peers_.size()) peers_[(size_t)peer] = peer_state();
}

void enet_transport::flush() {
    if (host_) enet_host_flush(host_);
}

void enet_transport::close(bool goodbyes) {
    if (host_ && goodbyes) {
        // one short round so the goodbyes leave before the socket closes
        ENetEvent ev;
        for (int i = 0; i < GOODBYE_EVENTS && enet_host_service(host_, &ev, 0) > 0; ++i)
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    }
    if (probe_ != ENET_SOCKET_NULL) {
        enet_socket_destroy(probe_);
        probe_ = ENET_SOCKET_NULL;
    }
    if (host_) {
        enet_host_flush(host_);
        enet_host_destroy(host_);
        host_ = nullptr;
    }
    hosting_ = false;
    peers_.clear();
}

void enet_transport::traffic(unsigned& sent, unsigned& received) const {
    if (!host_) return;
    sent = host_->totalSentData;
    received = host_->totalReceivedData;
}

} // namespace net_transport
