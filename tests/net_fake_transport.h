// net_fake_transport.h - an online network in memory, so that several sessions play in one process; links can be slowed and beats lost.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

#include "net_packet.h"
#include "net_session.h"

namespace net_fake {

class endpoint;

// The machines of one process and the time on their network, which the test moves on.
// Packets on a link arrive in the order they were sent, once their delay has passed, as
// ENet's reliable channel brings them; what a link holds back holds back all behind it.
class network {
public:
    unsigned now_ms = 0;
    std::vector<endpoint*> endpoints;
};

// One machine's end: a host's with a peer per machine that connected, or a joiner's with
// one peer, its host. Peer numbers are never reused.
class endpoint : public net_session::transport {
public:
    explicit endpoint(network& net) : net_(net) { net_.endpoints.push_back(this); }
    ~endpoint() override {
        close(false);
        for (size_t i = 0; i < net_.endpoints.size(); ++i)
            if (net_.endpoints[i] == this) net_.endpoints.erase(net_.endpoints.begin() + (long)i);
    }
    endpoint(const endpoint&) = delete;
    endpoint& operator=(const endpoint&) = delete;

    // Starts the session hosting on `port` through this end.
    void host(net_session::session& s, int port) {
        start(s);
        hosting_port_ = port;
        s.begin_host(port);
    }
    // Starts the session joining `host`'s game on `port` through this end.
    void join(net_session::session& s, endpoint& host, int port) {
        start(s);
        s.begin_client(port);
        connect_to(s, host, port);
    }
    // Starts the session asking the network for a game on `port`, as a join without an address does.
    void search(net_session::session& s, int port) {
        start(s);
        s.begin_client(port);
        searching_port_ = port;
        s.begin_search();
    }

    // What goes from here to a peer arrives `ms` later than it would (0: at once).
    void slow_link(int peer, unsigned ms) {
        if (peer >= 0 && (size_t)peer < links_.size()) links_[(size_t)peer].delay_ms = ms;
    }
    // The beats this end sends to a peer are lost while `lost` holds.
    void lose_beats(int peer, bool lost) {
        if (peer >= 0 && (size_t)peer < links_.size()) links_[(size_t)peer].lose_unreliable = lost;
    }
    int peers() const { return (int)links_.size(); }
    unsigned packets_sent() const { return packets_sent_; }

    // net_session::transport
    void deliver(net_session::session& s, brelion* game, unsigned) override {
        const unsigned opened = generation_;
        for (size_t p = 0; p < links_.size() && generation_ == opened; ++p) {
            while (generation_ == opened && !links_[p].inbox.empty() && due(links_[p].inbox.front())) {
                event e = links_[p].inbox.front();
                links_[p].inbox.pop_front();
                switch (e.what) {
                case CONNECTED: s.connected(game, (int)p); break;
                case PACKET:
                    bytes_received_ += (unsigned)e.data.size();
                    s.received(game, (int)p, e.data.data(), e.data.size());
                    break;
                case HUNG_UP:
                    links_[p].open = false;
                    s.disconnected(game, (int)p);
                    break;
                }
            }
        }
        // answers to the LAN question, the last thing an end hears in a frame
        while (generation_ == opened && searching_port_ && !answers_.empty()) {
            event e = answers_.front();
            answers_.pop_front();
            bytes_received_ += (unsigned)e.data.size();
            if (!s.lan_answer(e.data.data(), e.data.size(), e.from_port)) continue;
            searching_port_ = 0;
            answers_.clear();
            connect_to(s, *e.from, e.from_port);
        }
    }
    bool out_of_time() const override { return false; }
    void send(int peer, const uint8_t* data, size_t size, bool reliable) override {
        link* l = link_at(peer);
        if (!l || !l->open || !l->other) return;
        bytes_sent_ += (unsigned)size;
        ++packets_sent_;
        if (!reliable && l->lose_unreliable) return;
        l->other->arrive(l->their_peer, event{PACKET, std::vector<uint8_t>(data, data + size), net_.now_ms + l->delay_ms});
    }
    void broadcast(const uint8_t* data, size_t size) override {
        if (!searching_port_) return;
        bytes_sent_ += (unsigned)size;
        net_packet::packet p;
        if (!net_packet::decode(data, size, p) || p.type != net_packet::PROBE) return;
        // every game hosting on the port answers from it, naming it
        for (endpoint* e : net_.endpoints) {
            if (e == this || e->hosting_port_ != searching_port_) continue;
            net_packet::packet a = net_packet::make(net_packet::ANSWER);
            a.port = (uint16_t)e->hosting_port_;
            uint8_t buf[net_packet::MAX_PACKET];
            size_t n = net_packet::encode(a, buf, sizeof buf);
            event answer{PACKET, std::vector<uint8_t>(buf, buf + n), net_.now_ms};
            answer.from = e;
            answer.from_port = e->hosting_port_;
            answers_.push_back(answer);
        }
    }
    void disconnect(int peer, net_session::hang_up how) override {
        link* l = link_at(peer);
        if (!l || !l->open) return;
        l->open = false;
        if (l->other && how != net_session::HANG_UP_SILENTLY) {
            const unsigned at = net_.now_ms + l->delay_ms;
            l->other->arrive(l->their_peer, event{HUNG_UP, {}, at});
            // once the other end has it, this end hears the goodbye through as well
            if (how == net_session::HANG_UP_AFTER_SENDING) arrive(peer, event{HUNG_UP, {}, at});
        }
        if (l->other) l->other->cut(l->their_peer);
    }
    void flush() override {}
    void close(bool) override {
        // as a socket closing: the other ends hear nothing and find this one silent
        for (link& l : links_) {
            if (l.other) l.other->cut(l.their_peer);
            l = link();
        }
        links_.clear();
        answers_.clear();
        hosting_port_ = 0;
        searching_port_ = 0;
        ++generation_;
    }
    void traffic(unsigned& sent, unsigned& received) const override {
        sent = bytes_sent_;
        received = bytes_received_;
    }

private:
    enum what_happened { CONNECTED, PACKET, HUNG_UP };
    struct event {
        what_happened what = PACKET;
        std::vector<uint8_t> data;
        unsigned due_ms = 0;
        endpoint* from = nullptr; // a LAN answer's game
        int from_port = 0;
    };
    struct link {
        endpoint* other = nullptr; // null once the other end let go of it
        int their_peer = -1;       // this link's number at the other end
        bool open = true;          // this end may still send on it
        unsigned delay_ms = 0;
        bool lose_unreliable = false;
        std::deque<event> inbox;   // what came over it, in order
    };

    network& net_;
    std::vector<link> links_;
    std::deque<event> answers_;
    int hosting_port_ = 0;
    int searching_port_ = 0;
    unsigned generation_ = 0;       // moves on with every close, so a delivery in progress stops
    unsigned bytes_sent_ = 0;
    unsigned bytes_received_ = 0;
    unsigned packets_sent_ = 0;

    void start(net_session::session& s) {
        s.set_transport(this);
        s.forget();
    }
    bool due(const event& e) const { return (int)(net_.now_ms - e.due_ms) >= 0; }
    link* link_at(int peer) { return peer >= 0 && (size_t)peer < links_.size() ? &links_[(size_t)peer] : nullptr; }
    void arrive(int peer, event e) {
        if (link* l = link_at(peer)) l->inbox.push_back(std::move(e));
    }
    // The other end reset its side: nothing more goes either way.
    void cut(int peer) {
        if (link* l = link_at(peer)) l->other = nullptr;
    }
    int add_link(endpoint* other, int their_peer) {
        link l;
        l.other = other;
        l.their_peer = their_peer;
        links_.push_back(l);
        return (int)links_.size() - 1;
    }
    // The handshake: both ends hear of the connection at their next delivery.
    void connect_to(net_session::session& s, endpoint& host, int port) {
        const int mine = add_link(&host, -1);
        const int theirs = host.add_link(this, mine);
        links_[(size_t)mine].their_peer = theirs;
        arrive(mine, event{CONNECTED, {}, net_.now_ms});
        host.arrive(theirs, event{CONNECTED, {}, net_.now_ms});
        char name[64];
        std::snprintf(name, sizeof name, "memory:%d", port);
        s.begin_connect(mine, name);
    }
};

} // namespace net_fake
