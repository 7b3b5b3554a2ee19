// net_session.h - one machine's online session: hosting, joining, turn sets, checksums and faults, over any transport.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "game_random.h"
#include "match_input.h"
#include "net_packet.h"

class brelion;
namespace split_screen_menu {
class menu;
}
namespace split_screen_match {
class match;
}

// One machine hosts (machine 0): it owns the four slots, the map and the clock. Every
// other machine brings its local seats into those slots. During a match only turns
// travel: the host gathers every machine's turns into one set per tick, sends the set
// out ahead of time by the input delay, and every machine runs the same split-screen
// tick on the same sets. The network is polled once a frame and never waited for.
namespace net_session {

constexpr int ROLE_NONE = 0;
constexpr int ROLE_HOST = 1;
constexpr int ROLE_CLIENT = 2;

// Client phases.
constexpr int PHASE_OFF = 0;
constexpr int PHASE_DISCOVERING = 1; // asking the LAN for a game
constexpr int PHASE_CONNECTING = 2;
constexpr int PHASE_LOBBY = 3;       // welcomed; the join screen shows the host's slots
constexpr int PHASE_MATCH = 4;       // a match started by the host (racing or over)
constexpr int PHASE_CLOSED = 5;      // the host went away during a match; its result stays up

constexpr int INPUT_DELAY = 2;            // ticks between a set going out and the host running it
constexpr int CHECKSUM_EVERY = 8;         // ticks between state checksums
constexpr unsigned DROP_AFTER_MS = 2500;  // a machine silent this long is gone
constexpr unsigned HELLO_WITHIN_MS = 1500; // a connection to the host that has not said hello by then is let go
constexpr unsigned BEAT_EVERY_MS = 200;   // how often every machine says it is still there
constexpr unsigned CONNECT_GIVE_UP_MS = 3000; // a join nobody answers ends after this
constexpr unsigned JOIN_GIVE_UP_MS = 6000;    // a join the host has not let in by then ends, whatever it sends
constexpr unsigned DISCOVERY_MS = 3000;   // how long a join without an address looks around
constexpr unsigned PROBE_EVERY_MS = 500;

constexpr int NO_PEER = -1;
constexpr int MESSAGE_SIZE = 200;

class session;

// How a session hangs up on a peer.
enum hang_up {
    HANG_UP_AFTER_SENDING, // once what is queued for it has gone (a refusal, a goodbye)
    HANG_UP_NOW,           // at once, telling it so
    HANG_UP_SILENTLY,      // at once, without a word (a connection never answered)
};

// What a session talks through: ENet in the game, memory in tests. Peers are the numbers
// the transport gives its connections; a client has one, its host.
class transport {
public:
    virtual ~transport() = default;
    // Once a frame, first, at the frame's time: hands the session every event since the last
    // frame (a LAN answer, a connection made, a packet, a hang-up), as many as the frame's
    // budget allows.
    virtual void deliver(session& s, brelion* game, unsigned now_ms) = 0;
    // Whether this frame's network work has had its time; what is left waits for the next frame.
    virtual bool out_of_time() const = 0;
    // One packet to a connected peer: reliable and in order, or unsequenced (the beats).
    virtual void send(int peer, const uint8_t* data, size_t size, bool reliable) = 0;
    // The LAN question, to every machine on the session's port.
    virtual void broadcast(const uint8_t* data, size_t size) = 0;
    virtual void disconnect(int peer, hang_up how) = 0;
    // Sends what is queued now rather than at the next frame.
    virtual void flush() = 0;
    // Ends every connection and lets go of the sockets; with goodbyes, a short round first
    // lets the last packets leave.
    virtual void close(bool goodbyes) = 0;
    // Payload bytes sent and received so far (the transport's own headers included).
    virtual void traffic(unsigned& sent, unsigned& received) const = 0;
};

struct counters {
    unsigned dropped = 0;          // packets refused by the reader or the session's checks
    unsigned untimely = 0;         // of those, packets that made no sense in the session's phase
    unsigned matches_started = 0;  // matches started here (each builds a field) since the session object began
    unsigned ticks_run = 0;        // ticks of the current match run here
    unsigned sets_waited = 0;      // ticks the game wanted to run but had no set for yet
    unsigned latency_ticks = 0;    // sum over this machine's turns of the ticks they waited
    unsigned latency_turns = 0;    // how many turns that sum covers
    unsigned bytes_sent = 0;       // payload bytes, the transport's own headers included
    unsigned bytes_received = 0;
    unsigned match_bytes_sent = 0; // the same, from the start of the last match to its end
    unsigned match_bytes_received = 0;
    int matches_over = 0;          // matches that ended here
    int last_winner = -1;          // winner of the last match that ended here
    uint32_t last_checksum = 0;    // state checksum at that end
    unsigned last_tick = 0;        // ticks that match ran
};

// The online session of one machine. It writes the shared slots into the join screen's
// menu and runs the split-screen match on the host's sets; both are its owner's, as is the
// transport. Time comes in with each poll; nothing here waits.
class session {
public:
    // The random map of a match this machine hosts; the shell seeds it.
    game_random random;

    session(split_screen_menu::menu& menu, split_screen_match::match& match);
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    void set_transport(transport* t) { net_ = t; }

    // Starting: the transport has opened what each needs. forget ends any session without a word.
    void forget();
    void begin_host(int port);
    void begin_client(int port);           // a join begins: role client, no phase yet
    void begin_search();                    // the LAN question goes out from the next poll
    void begin_connect(int server_peer, const char* target_name);
    // A join that could not go on: the join screen keeps this machine's own seats.
    void give_up(brelion* game, const char* why);
    // Leaves the online game: the host tells every machine it ends, a client hangs up.
    void close(brelion* game);
    // close, then back to the main menu from the match or its result.
    void leave(brelion* game);

    // Once a frame, with the time in milliseconds: takes in what the transport brought, sends
    // what is due, lets a machine that fell behind catch up, and ends a session whose game
    // left the split-screen screens.
    void poll(brelion* game, unsigned now_ms);
    // One game tick of an online match, run by the shell in status 23: the host sends out
    // the set of a later tick and runs the set due now; another machine runs the next set
    // once it has it and otherwise waits.
    void tick(brelion* game);

    // Events from the transport, during deliver.
    void connected(brelion* game, int peer);
    void received(brelion* game, int peer, const uint8_t* data, size_t size);
    void disconnected(brelion* game, int peer);
    // A datagram that came to the LAN question's socket from `from_port`: true when it is an
    // answer of this version from a game on the session's port, which the transport then joins.
    bool lan_answer(const uint8_t* data, size_t size, int from_port);

    // What this machine's players do.
    void send_seat(int source);                // a client's seat joins or leaves the host's slots
    void room_for_host_seat(int source);       // the host's seat is about to join
    void host_start(brelion* game, int map);   // the host starts a match (-1: a random map)
    void host_race_again(brelion* game);       // the host starts the next match on the same map
    void local_turn(int slot, int dir);        // a turn pressed on this machine

    int role() const { return role_; }
    int phase() const { return phase_; }
    int port() const { return port_; }
    // True while this machine plays an online match (status 23 or 24 run by the host's sets).
    bool in_match() const { return role_ != ROLE_NONE && running_; }
    // The key line under an online match's result on this machine; null when not online.
    const char* result_keys() const;
    // The last message for the player ("" for none).
    const char* message() const { return message_; }
    const counters& stats() const { return stats_; }
    // The session's slot table as the host keeps it: which machine holds each slot (0xFF for none).
    int slot_owner(int slot) const;
    // What the online lines show: this machine's number, the other machines in the game
    // (the host's view), the join's target, and the host's screen as its last LOBBY said.
    int machine_number() const { return me_; }
    int machines_in_game() const;
    const char* target_name() const { return target_name_; }
    int host_phase() const { return host_phase_; }
    int host_cursor() const { return host_cursor_; }

    // A session without a network, for the packet fuzzer and tests: a host with nobody
    // connected yet, or a client already welcomed as machine 1. Packets it sends go nowhere.
    void begin_for_test(brelion* game, int role);
    // Hands one packet to the session as if it came from machine `from` (the host's view) or
    // from the host (a client's view).
    void receive_for_test(brelion* game, int from, const uint8_t* data, size_t size);

    // The message, also printed for a player's report or a test to read.
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    static constexpr int SET_RING = 512;     // sets kept (half a minute of match); a machine this far behind is out
    static constexpr int SUM_RING = 16;      // checksums kept per machine
    static constexpr int PENDING_TURNS = 16; // turns of one slot waiting for a set
    static constexpr int SLOTS = net_packet::SLOTS;
    static constexpr int MAX_MACHINES = net_packet::MAX_MACHINES;

    struct tick_set {
        uint32_t tick = 0;
        bool have = false;
        match_input input;
    };
    struct sum_entry {
        uint32_t tick = 0;
        uint32_t sum = 0;
        bool have = false;
    };
    // Another machine as the host sees it.
    struct machine {
        int peer = NO_PEER;
        bool present = false;       // connected, or stood in for by a test
        bool welcomed = false;
        unsigned heard_ms = 0;      // when anything last came from it
        unsigned since_ms = 0;      // when it connected
        uint32_t last_seq = 0;      // last TURNS batch taken in this match
        uint32_t last_sum_tick = 0; // last checksum tick taken, 0 before any
        bool differed = false;      // its match was found unlike the host's; out of this one
        sum_entry sums[SUM_RING];
    };

    split_screen_menu::menu& menu_;
    split_screen_match::match& match_;
    transport* net_ = nullptr;

    int role_ = ROLE_NONE;
    int phase_ = PHASE_OFF;
    bool linked_ = false;             // the transport holds a host or a connection for this session
    int port_ = net_packet::DEFAULT_PORT;
    char target_name_[128] = {};
    int server_ = NO_PEER;            // a client's link to the host
    unsigned server_heard_ms_ = 0;    // when anything last came from the host
    unsigned join_began_ms_ = 0;      // when this machine began to connect; 0 until the first poll
    unsigned now_ms_ = 0;             // the time of this frame's poll
    unsigned next_beat_ms_ = 0;
    unsigned probe_deadline_ = 0;
    unsigned next_probe_ = 0;
    bool other_version_answered_ = false; // the search heard a game it cannot join

    int me_ = 0;                               // this machine's number
    machine machines_[MAX_MACHINES];           // the host's view; index 0 is the host itself
    std::unordered_map<int, unsigned> strangers_; // the host's connected peers that are no machine, by when seen
    int remote_source_[SLOTS] = {net_packet::SOURCE_EMPTY, net_packet::SOURCE_EMPTY, net_packet::SOURCE_EMPTY,
                                 net_packet::SOURCE_EMPTY};
    uint8_t last_lobby_[net_packet::MAX_PACKET] = {};
    size_t last_lobby_size_ = 0;
    int host_phase_ = net_packet::PHASE_JOIN; // as the last LOBBY told a client
    int host_cursor_ = -1;

    // The match.
    bool running_ = false;
    int match_number_ = 0;
    int map_ = 0;
    int difficulty_ = 0;
    int delay_ = INPUT_DELAY;
    uint32_t next_run_ = 0;            // next tick to run here
    uint32_t next_set_ = 0;            // host: next set to send; client: next set expected
    tick_set sets_[SET_RING];
    turn_queue pending_;               // host: turns waiting for a set
    uint8_t out_pending_ = 0;          // host: slots to put out in the next set
    uint32_t turn_seq_ = 0;            // client: last TURNS batch sent
    uint8_t out_turns_[net_packet::MAX_TURNS_PER_PACKET] = {};
    int out_turn_count_ = 0;
    uint32_t queued_at_[SLOTS][PENDING_TURNS] = {}; // tick at which each of this machine's turns was pressed
    int queued_count_[SLOTS] = {};
    bool match_reported_ = false;
    bool match_word_ = false;          // the message says how the last match ended; a later goodbye leaves it

    counters stats_;
    unsigned bytes_sent_at_start_ = 0;
    unsigned bytes_received_at_start_ = 0;
    char message_[MESSAGE_SIZE] = {};

    // sending
    void send(int peer, const net_packet::packet& p);
    void send_to_machines(const net_packet::packet& p);
    void count_bytes();
    void drop_packet() { ++stats_.dropped; }
    void drop_untimely();
    // the slot table
    net_packet::slot_entry entry_of(int slot) const;
    void table_of(net_packet::slot_entry* slots) const;
    void apply_table(const net_packet::slot_entry* slots);
    int slot_of(int owner, int source) const;
    uint8_t slots_of_machine(int owner) const;
    bool has_empty_slot() const;
    // A slot a new machine's first player could take: an empty one, or a computer player's.
    bool room_for_newcomer() const;
    void tell(int m, uint8_t what, int about);
    void make_room_for(int owner);
    void toggle_remote_seat(int owner, int source);
    void free_slots_of(int owner);
    // ending and resetting
    void reset_match_state();
    void unlink();
    void report_end(brelion* game);
    void end_here(brelion* game, int winner);
    void host_gone(brelion* game, const char* why);
    // the lockstep sets
    void record_latency(int slot, uint32_t applied);
    void remember_press(int slot);
    bool local_slot(int slot) const;
    void run_set(brelion* game, const tick_set& set);
    void host_checksum(brelion* game, uint32_t tick);
    void compare_sums(int m, uint32_t tick, uint32_t theirs);
    void run_due_set(brelion* game);
    void run_sets_here(brelion* game);
    void publish_set();
    void queue_host_turn(int slot, int dir);
    void start_here(brelion* game, const net_packet::packet& start);
    // packets in
    void host_refuse(int peer, uint8_t reason);
    int machine_of_peer(int peer) const;
    void host_receive(brelion* game, int m, int peer, const uint8_t* data, size_t size);
    void host_machine_left(brelion* game, int m);
    void client_receive(brelion* game, const uint8_t* data, size_t size);
    // once a frame
    void search(brelion* game);
    bool silent(unsigned heard_ms) const;
    void let_go_of_strangers();
    void drop_silent_peers(brelion* game);
    void send_beats();
    void broadcast_lobby_if_changed(brelion* game);
    void flush_turns();
};

} // namespace net_session
