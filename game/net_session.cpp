// net_session.cpp - hosting and joining an online split-screen match, the lockstep sets, checksums and faults.
#include "net_session.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "brelion.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"

namespace net_session {

using namespace net_packet;

namespace {

constexpr int CATCH_UP_PER_FRAME = 8;

} // namespace

session::session(split_screen_menu::menu& menu, split_screen_match::match& match)
    : random(stream_seed(1, 2)), menu_(menu), match_(match) {}

void session::say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(message_, sizeof message_, format, args);
    va_end(args);
    // the same words on standard output, where a player's report or a test can read them
    std::printf("[NET] %s\n", message_);
    std::fflush(stdout);
}

// A packet that could be right at another moment of the session, but not now.
void session::drop_untimely() {
    ++stats_.untimely;
    drop_packet();
}

void session::send(int peer, const packet& p) {
    uint8_t buf[MAX_PACKET];
    size_t n = encode(p, buf, sizeof buf);
    if (peer == NO_PEER || n == 0 || !net_) return;
    net_->send(peer, buf, n, true);
}

void session::send_to_machines(const packet& p) {
    for (int m = 1; m < MAX_MACHINES; ++m)
        if (machines_[m].present && machines_[m].welcomed) send(machines_[m].peer, p);
}

void session::count_bytes() {
    if (!linked_ || !net_) return;
    net_->traffic(stats_.bytes_sent, stats_.bytes_received);
}

// ---------------------------------------------------------------------------
// Starting, ending and resetting

void session::reset_match_state() {
    running_ = false;
    next_run_ = 0;
    next_set_ = 0;
    for (tick_set& t : sets_) t = tick_set();
    pending_.clear();
    for (int i = 0; i < SLOTS; ++i) queued_count_[i] = 0;
    out_pending_ = 0;
    turn_seq_ = 0;
    out_turn_count_ = 0;
    match_reported_ = false;
    match_word_ = false;
    for (machine& m : machines_) {
        m.last_seq = 0;
        m.last_sum_tick = 0;
        m.differed = false;
        for (sum_entry& e : m.sums) e = sum_entry();
    }
}

// The transport lets go of everything this session held.
void session::unlink() {
    if (net_) net_->close(false);
    linked_ = false;
    server_ = NO_PEER;
    strangers_.clear();
    for (machine& m : machines_) m = machine();
}

void session::forget() {
    unlink();
    reset_match_state();
    role_ = ROLE_NONE;
    phase_ = PHASE_OFF;
    me_ = 0;
    last_lobby_size_ = 0;
    for (int& r : remote_source_) r = SOURCE_EMPTY;
}

void session::begin_host(int port) {
    port_ = port;
    role_ = ROLE_HOST;
    linked_ = true;
    me_ = 0;
    machines_[0].present = true;
    message_[0] = '\0';
}

void session::begin_client(int port) {
    port_ = port;
    role_ = ROLE_CLIENT;
    message_[0] = '\0';
}

void session::begin_search() {
    probe_deadline_ = 0;
    next_probe_ = 0;
    other_version_answered_ = false;
    phase_ = PHASE_DISCOVERING;
}

void session::begin_connect(int server_peer, const char* target_name) {
    server_ = server_peer;
    linked_ = true;
    server_heard_ms_ = 0; // counted from the next poll: the join is given up on if nothing answers
    join_began_ms_ = 0;
    std::snprintf(target_name_, sizeof target_name_, "%s", target_name);
    phase_ = PHASE_CONNECTING;
}

void session::give_up(brelion* game, const char* why) { host_gone(game, why); }

// The end of a match on this machine, once: the result every machine must agree on.
void session::report_end(brelion* game) {
    if (match_reported_ || !game) return;
    match_reported_ = true;
    stats_.matches_over++;
    stats_.last_winner = match_.winner_slot();
    stats_.last_checksum = match_.state_checksum(*game);
    stats_.last_tick = next_run_;
    count_bytes();
    stats_.match_bytes_sent = stats_.bytes_sent - bytes_sent_at_start_;
    stats_.match_bytes_received = stats_.bytes_received - bytes_received_at_start_;
    std::printf("[NET] match %d over: winner %d, tick %u, checksum %08x\n", match_number_, stats_.last_winner,
                (unsigned)next_run_, (unsigned)stats_.last_checksum);
    std::fflush(stdout);
}

void session::end_here(brelion* game, int winner) {
    if (game && (game->status == STATUS_SPLIT_MATCH || game->status == STATUS_SPLIT_OVER))
        match_.end_match(game, winner);
    running_ = false;
    report_end(game);
}

// A client lost its host: a match stays on screen with its message, the join screen
// goes back to a local one.
void session::host_gone(brelion* game, const char* why) {
    bool in_match = game && (game->status == STATUS_SPLIT_MATCH || game->status == STATUS_SPLIT_OVER) &&
                    phase_ == PHASE_MATCH;
    if (in_match && game->status == STATUS_SPLIT_MATCH) end_here(game, -1);
    // a match keeps the word on why this machine was put out of it over the host's goodbye
    if (!(in_match && match_word_)) say("%s", why);
    unlink();
    reset_match_state();
    if (in_match) {
        phase_ = PHASE_CLOSED;
        return;
    }
    role_ = ROLE_NONE;
    phase_ = PHASE_OFF;
    // this machine's own seats stay joined for a game on this machine; the computer players
    // were the host's
    int local[SLOTS];
    int n = 0;
    for (int i = 0; i < SLOTS; ++i) {
        int source = menu_.slot_input_source(i);
        if (source != SOURCE_EMPTY && split_screen_menu::remote_machine_of(source) < 0 && !is_computer_source(source))
            local[n++] = source;
    }
    menu_.reset();
    for (int i = 0; i < n; ++i) menu_.set_slot_source(i, local[i]);
}

void session::close(brelion* game) {
    if (role_ == ROLE_HOST && linked_) {
        packet end = make(END);
        end.reason = END_HOST_LEFT;
        send_to_machines(end);
        for (int m = 1; m < MAX_MACHINES; ++m)
            if (machines_[m].peer != NO_PEER && net_) net_->disconnect(machines_[m].peer, HANG_UP_AFTER_SENDING);
    } else if (role_ == ROLE_CLIENT && server_ != NO_PEER) {
        flush_turns();
        if (net_) net_->disconnect(server_, HANG_UP_AFTER_SENDING);
    }
    // the goodbyes leave before the sockets close
    if (linked_ && net_) net_->close(true);
    linked_ = false;
    bool was_online = role_ != ROLE_NONE;
    forget();
    if (was_online && game && game->status == STATUS_SPLIT_JOIN) menu_.reset();
}

void session::leave(brelion* game) {
    close(game);
    match_.leave_to_menu(game);
}

const char* session::result_keys() const {
    if (role_ == ROLE_HOST) return split_screen_match::RESULT_KEYS;
    if (role_ != ROLE_CLIENT) return nullptr;
    // only the host starts the next race; once it is gone either key leaves
    return phase_ == PHASE_CLOSED ? "ENTER OR ESC MENU" : "WAITING FOR HOST   ESC LEAVE";
}

// ---------------------------------------------------------------------------
// The lockstep sets

void session::record_latency(int slot, uint32_t applied) {
    if (queued_count_[slot] <= 0) return;
    uint32_t pressed = queued_at_[slot][0];
    for (int i = 1; i < queued_count_[slot]; ++i) queued_at_[slot][i - 1] = queued_at_[slot][i];
    --queued_count_[slot];
    // a turn pressed before tick n runs would apply at n alone; anything beyond is added delay
    stats_.latency_ticks += applied > pressed ? applied - pressed : 0;
    stats_.latency_turns++;
}

void session::remember_press(int slot) {
    if (queued_count_[slot] >= PENDING_TURNS) return;
    queued_at_[slot][queued_count_[slot]++] = next_run_;
}

bool session::local_slot(int slot) const { return entry_of(slot).owner == me_; }

// Runs one set as the match runs any: machines that left go out, every turn is made, then
// the ordinary tick.
void session::run_set(brelion* game, const tick_set& set) {
    for (int i = 0; i < SLOTS; ++i) {
        int dirs[MAX_TURNS_PER_TICK];
        const int n = local_slot(i) ? unpack_turns(set.input.turns[i], dirs) : 0;
        for (int k = 0; k < n; ++k) record_latency(i, set.tick);
    }
    match_.run(game, set.input);
    game->tick_interval = match_.tick_ms(difficulty_);
    stats_.ticks_run++;
}

// The host's own checksum of a tick, checked against what the others sent for it.
void session::host_checksum(brelion* game, uint32_t tick) {
    uint32_t mine = match_.state_checksum(*game);
    sum_entry& own = machines_[0].sums[(tick / CHECKSUM_EVERY) % SUM_RING];
    own.tick = tick;
    own.sum = mine;
    own.have = true;
    for (int m = 1; m < MAX_MACHINES && running_; ++m) {
        const sum_entry& e = machines_[m].sums[(tick / CHECKSUM_EVERY) % SUM_RING];
        if (machines_[m].present && e.have && e.tick == tick) compare_sums(m, tick, e.sum);
    }
}

// The host's match is the one played. A machine that saw another is put out of it, on every
// machine at the same tick through the next set, and hears why; the others race on. So no
// machine, racing or long out, can end anyone else's match by what it claims to have seen.
void session::compare_sums(int m, uint32_t tick, uint32_t theirs) {
    const sum_entry& own = machines_[0].sums[(tick / CHECKSUM_EVERY) % SUM_RING];
    machine& k = machines_[m];
    if (!own.have || own.tick != tick || own.sum == theirs || !running_ || k.differed) return;
    k.differed = true;
    out_pending_ |= slots_of_machine(m);
    packet out = make(OUT);
    out.reason = OUT_MISMATCH;
    send(k.peer, out);
    say("MACHINE %d SAW ANOTHER MATCH - ITS PLAYERS ARE OUT", m + 1);
}

void session::run_due_set(brelion* game) {
    tick_set& set = sets_[next_run_ % SET_RING];
    if (!set.have || set.tick != next_run_) {
        stats_.sets_waited++;
        return;
    }
    run_set(game, set);
    uint32_t ran = next_run_++;
    set.have = false;
    if ((ran + 1) % CHECKSUM_EVERY == 0) {
        if (role_ == ROLE_HOST) {
            host_checksum(game, ran + 1);
        } else {
            packet sum = make(CHECKSUM);
            sum.tick = ran + 1;
            sum.checksum = match_.state_checksum(*game);
            send(server_, sum);
        }
    }
    if (game->status != STATUS_SPLIT_MATCH) end_here(game, match_.winner_slot());
}

// Runs every set that came in and is not run yet; the match may end on one of them.
void session::run_sets_here(brelion* game) {
    while (running_ && game->status == STATUS_SPLIT_MATCH && next_run_ < next_set_) run_due_set(game);
}

// The host fills the next set from the turns that came in and sends it to everyone.
void session::publish_set() {
    tick_set& set = sets_[next_set_ % SET_RING];
    set = tick_set();
    set.tick = next_set_;
    set.have = true;
    set.input.out_mask = out_pending_;
    out_pending_ = 0;
    pending_.fill(set.input);
    packet p = make(TICKSET);
    p.tick = set.tick;
    p.out_mask = set.input.out_mask;
    std::memcpy(p.slot_turns, set.input.turns, sizeof p.slot_turns);
    send_to_machines(p);
    ++next_set_;
}

void session::queue_host_turn(int slot, int dir) { pending_.push(slot, dir); }

void session::tick(brelion* game) {
    if (!game || !running_) return;
    if (role_ == ROLE_HOST) {
        while (next_set_ < next_run_ + (uint32_t)delay_ + 1) publish_set();
        if (net_) net_->flush();
    }
    run_due_set(game);
}

// A turn pressed on this machine goes into the next set the host sends; one pressed while
// this machine still counts is not sent at all.
void session::local_turn(int slot, int dir) {
    if (slot < 0 || !match_.steerable(slot)) return;
    remember_press(slot);
    if (role_ == ROLE_HOST) {
        queue_host_turn(slot, dir);
    } else if (out_turn_count_ < MAX_TURNS_PER_PACKET) {
        out_turns_[out_turn_count_++] = (uint8_t)(slot * 2 + (dir ? 1 : 0));
    }
}

// ---------------------------------------------------------------------------
// Starting a match

void session::start_here(brelion* game, const packet& start) {
    reset_match_state();
    match_number_ = start.match;
    map_ = start.map;
    difficulty_ = start.difficulty;
    delay_ = start.delay;
    apply_table(start.slots);
    match_.start_match(game, menu_.sources(), map_, start.seed);
    game->tick_interval = match_.tick_ms(difficulty_);
    running_ = true;
    stats_.ticks_run = 0;
    stats_.matches_started++;
    count_bytes();
    bytes_sent_at_start_ = stats_.bytes_sent;
    bytes_received_at_start_ = stats_.bytes_received;
    if (role_ == ROLE_CLIENT) phase_ = PHASE_MATCH;
    message_[0] = '\0';
}

void session::host_start(brelion* game, int map) {
    // players who left took their slots along: a race needs two still there
    int players = 0;
    for (int i = 0; i < SLOTS; ++i) players += entry_of(i).owner != MACHINE_NONE;
    if (players < 2) {
        say("NEED AT LEAST 2 PLAYERS TO BEGIN");
        return;
    }
    if (map < 0 || map > MAX_MAP) map = random.next() % (MAX_MAP + 1);
    packet start = make(START);
    start.map = (uint8_t)map;
    start.difficulty = (uint8_t)(game->user_difficulty == 1 ? 1 : 0);
    start.delay = (uint8_t)INPUT_DELAY;
    start.match = (uint8_t)(match_number_ + 1);
    start.seed = (uint32_t)random.next();
    table_of(start.slots);
    send_to_machines(start);
    start_here(game, start);
    // the first sets go out at once, so the others never wait for the start
    for (int i = 0; i < delay_; ++i) publish_set();
}

void session::host_race_again(brelion* game) { host_start(game, map_); }

// ---------------------------------------------------------------------------
// Packets as the host takes them

void session::host_refuse(int peer, uint8_t reason) {
    packet r = make(REFUSE);
    r.reason = reason;
    send(peer, r);
    if (peer == NO_PEER || !net_) return;
    net_->disconnect(peer, HANG_UP_AFTER_SENDING);
    // the refusal gets the time a hello gets before the connection is let go
    strangers_[peer] = now_ms_;
}

int session::machine_of_peer(int peer) const {
    for (int m = 1; m < MAX_MACHINES; ++m)
        if (machines_[m].present && machines_[m].peer == peer) return m;
    return -1;
}

void session::host_receive(brelion* game, int m, int peer, const uint8_t* data, size_t size) {
    packet p;
    if (!decode(data, size, p)) {
        drop_packet();
        return;
    }
    machine* from = m >= 1 && m < MAX_MACHINES ? &machines_[m] : nullptr;
    if (p.type == BEAT) return;
    if (p.type == HELLO) {
        if (from && from->welcomed) {
            drop_untimely();
            return;
        }
        // a machine place is given at hello, so that connections that never say it hold none
        int place = m;
        for (int k = 1; k < MAX_MACHINES && place < 0; ++k)
            if (!machines_[k].present) place = k;
        if (p.version != PROTOCOL_VERSION) host_refuse(peer, REFUSE_VERSION);
        else if (place < 0 || !room_for_newcomer()) host_refuse(peer, REFUSE_FULL);
        else if (!game || game->status != STATUS_SPLIT_JOIN || running_) host_refuse(peer, REFUSE_RUNNING);
        else {
            if (!from) {
                m = place;
                from = &machines_[m];
                *from = machine();
                from->present = true;
                from->peer = peer;
                from->heard_ms = from->since_ms = now_ms_;
                strangers_.erase(peer);
            }
            from->welcomed = true;
            packet w = make(WELCOME);
            w.machine = (uint8_t)m;
            send(peer, w);
            last_lobby_size_ = 0; // the newcomer needs the table
        }
        return;
    }
    if (!from || !from->welcomed) {
        drop_packet();
        return;
    }
    switch (p.type) {
    case SEAT:
        if (!game || game->status != STATUS_SPLIT_JOIN || running_) return; // a late press, harmless
        toggle_remote_seat(m, p.source);
        return;
    case TURNS: {
        if (!running_) return;
        if (p.seq != from->last_seq + 1) {
            drop_packet(); // replayed or out of order
            return;
        }
        for (int i = 0; i < p.turn_count; ++i) {
            int slot = p.turns[i] >> 1;
            if (entry_of(slot).owner != m) {
                drop_packet(); // a machine steers only the slots it was given
                return;
            }
        }
        from->last_seq = p.seq;
        for (int i = 0; i < p.turn_count; ++i) queue_host_turn(p.turns[i] >> 1, p.turns[i] & 1);
        return;
    }
    case CHECKSUM: {
        if (!running_) return;
        bool on_beat = p.tick != 0 && p.tick % CHECKSUM_EVERY == 0;
        if (!on_beat || p.tick <= from->last_sum_tick || p.tick > next_set_) {
            drop_packet();
            return;
        }
        from->last_sum_tick = p.tick;
        sum_entry& e = from->sums[(p.tick / CHECKSUM_EVERY) % SUM_RING];
        e.tick = p.tick;
        e.sum = p.checksum;
        e.have = true;
        compare_sums(m, p.tick, p.checksum);
        return;
    }
    default:
        drop_packet(); // only the host sends the others
        return;
    }
}

void session::host_machine_left(brelion* game, int m) {
    if (m < 1 || m >= MAX_MACHINES) return;
    bool was_welcomed = machines_[m].welcomed;
    machines_[m] = machine();
    if (!was_welcomed) return;
    // its players go with it from every screen, so that no later race has them driverless;
    // in a race their light-cycles go out with the next set
    if (running_) out_pending_ |= slots_of_machine(m);
    free_slots_of(m);
    packet left = make(NOTICE);
    left.reason = NOTICE_LEFT;
    left.machine = (uint8_t)m;
    send_to_machines(left);
    say("MACHINE %d LEFT THE GAME", m + 1);
    (void)game;
}

// ---------------------------------------------------------------------------
// Packets as a client takes them

void session::send_seat(int source) {
    packet s = make(SEAT);
    s.source = (int8_t)source;
    send(server_, s);
}

void session::client_receive(brelion* game, const uint8_t* data, size_t size) {
    packet p;
    if (!decode(data, size, p)) {
        drop_packet();
        return;
    }
    bool welcomed = phase_ == PHASE_LOBBY || phase_ == PHASE_MATCH;
    switch (p.type) {
    case BEAT: return;
    case WELCOME:
        if (phase_ != PHASE_CONNECTING) {
            drop_untimely();
            return;
        }
        me_ = p.machine;
        phase_ = PHASE_LOBBY;
        // the seats joined here so far come along into the host's slots; computer players are
        // the host's to add
        for (int i = 0; i < SLOTS; ++i) {
            int source = menu_.slot_input_source(i);
            if (source != SOURCE_EMPTY && split_screen_menu::remote_machine_of(source) < 0 && !is_computer_source(source))
                send_seat(source);
        }
        menu_.reset();
        message_[0] = '\0';
        return;
    case REFUSE: {
        const char* why = p.reason == REFUSE_VERSION ? "REFUSED: THE HOST RUNS ANOTHER VERSION"
                          : p.reason == REFUSE_FULL  ? "REFUSED: THE GAME IS FULL"
                                                     : "REFUSED: THE MATCH HAS ALREADY STARTED";
        host_gone(game, why);
        return;
    }
    case LOBBY:
        if (!welcomed) {
            drop_untimely();
            return;
        }
        host_phase_ = p.phase;
        host_cursor_ = p.map_cursor;
        if (phase_ == PHASE_LOBBY) apply_table(p.slots);
        return;
    case START:
        if (!welcomed || !game || (phase_ == PHASE_MATCH && p.match == match_number_)) {
            drop_untimely();
            return;
        }
        // the host races again only once its match is over, and the sets that ended it came
        // first: a START while the match still runs here after them is none the host sent
        if (running_) run_sets_here(game);
        if (running_) {
            drop_untimely();
            return;
        }
        start_here(game, p);
        return;
    case TICKSET: {
        if (phase_ != PHASE_MATCH) {
            drop_untimely();
            return;
        }
        if (p.tick != next_set_) {
            drop_packet(); // replayed, out of order, or from before this match
            return;
        }
        if (next_set_ - next_run_ >= SET_RING) {
            host_gone(game, "THIS MACHINE FELL TOO FAR BEHIND");
            return;
        }
        tick_set& set = sets_[p.tick % SET_RING];
        set.tick = p.tick;
        set.have = true;
        set.input.out_mask = p.out_mask;
        std::memcpy(set.input.turns, p.slot_turns, sizeof set.input.turns);
        ++next_set_;
        return;
    }
    case NOTICE:
        if (!welcomed) {
            drop_packet();
            return;
        }
        if (p.reason == NOTICE_LEFT) say("MACHINE %d LEFT THE GAME", p.machine + 1);
        else if (p.reason == NOTICE_NO_SEAT) say("NO MORE SLOTS FOR THIS MACHINE");
        else say("A PLAYER HERE MADE ROOM FOR MACHINE %d", p.machine + 1);
        return;
    case END:
        if (phase_ != PHASE_MATCH) {
            drop_untimely();
            return;
        }
        host_gone(game, "THE HOST LEFT - THE MATCH IS OVER");
        return;
    case OUT:
        if (phase_ != PHASE_MATCH) {
            drop_untimely();
            return;
        }
        // the set that puts this machine's players out follows; the match goes on without them
        say("THIS MACHINE SAW ANOTHER MATCH - ITS PLAYERS ARE OUT");
        match_word_ = true;
        return;
    default:
        drop_packet();
        return;
    }
}

// ---------------------------------------------------------------------------
// Events from the transport

void session::connected(brelion*, int peer) {
    if (role_ == ROLE_HOST) {
        // a stranger until it says hello
        if (machine_of_peer(peer) < 0) strangers_[peer] = now_ms_;
        return;
    }
    if (role_ != ROLE_CLIENT || peer != server_) return;
    server_heard_ms_ = now_ms_;
    send(server_, make(HELLO));
}

void session::received(brelion* game, int peer, const uint8_t* data, size_t size) {
    if (role_ == ROLE_HOST) {
        int m = machine_of_peer(peer);
        if (m >= 0) machines_[m].heard_ms = now_ms_;
        host_receive(game, m, peer, data, size);
        return;
    }
    if (role_ != ROLE_CLIENT || peer != server_) {
        drop_packet();
        return;
    }
    server_heard_ms_ = now_ms_;
    client_receive(game, data, size);
}

void session::disconnected(brelion* game, int peer) {
    if (role_ == ROLE_HOST) {
        strangers_.erase(peer);
        host_machine_left(game, machine_of_peer(peer));
        return;
    }
    if (role_ != ROLE_CLIENT || peer != server_) return;
    server_ = NO_PEER;
    if (phase_ == PHASE_CONNECTING) {
        char why[MESSAGE_SIZE];
        std::snprintf(why, sizeof why, "NO ANSWER FROM %s", target_name_);
        host_gone(game, why);
    } else {
        host_gone(game, "LOST THE HOST - THE MATCH IS OVER");
    }
}

// Anyone on the LAN may answer, first and as often as it likes: the search goes on past
// everything but a well-formed answer of this version.
bool session::lan_answer(const uint8_t* data, size_t size, int from_port) {
    packet p;
    if (phase_ != PHASE_DISCOVERING || !data || !decode(data, size, p) || p.type != ANSWER) {
        drop_packet();
        return false;
    }
    if (p.version != PROTOCOL_VERSION) {
        other_version_answered_ = true;
        drop_packet();
        return false;
    }
    // a game answers from the port it was asked on and names that port; an answer that
    // points elsewhere would send the join wherever its writer likes
    if (from_port != port_ || p.port != port_) {
        drop_packet();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Once a frame

void session::search(brelion* game) {
    if ((int)(now_ms_ - probe_deadline_) >= 0 && probe_deadline_ != 0) {
        host_gone(game, other_version_answered_ ? "FOUND ONLY A GAME OF ANOTHER VERSION ON THE LAN"
                                                : "NO GAME FOUND ON THE LAN");
        return;
    }
    if (next_probe_ == 0 || (int)(now_ms_ - next_probe_) >= 0) {
        if (probe_deadline_ == 0) probe_deadline_ = now_ms_ + DISCOVERY_MS;
        next_probe_ = now_ms_ + PROBE_EVERY_MS;
        uint8_t out[MAX_PACKET];
        size_t n = encode(make(PROBE), out, sizeof out);
        if (net_) net_->broadcast(out, n);
    }
}

// A machine that has sent nothing at all for the drop time (not even a beat) has stalled or
// gone. ENet's own timeout would wait for a reliable packet to go unanswered, and backs off
// while it retries, so on a lossy line it is both slower and less sure than the beats.
bool session::silent(unsigned heard_ms) const {
    unsigned quiet = now_ms_ - heard_ms;
    return quiet < 0x80000000u && quiet > DROP_AFTER_MS;
}

// A connection that is no machine of the game is let go once it has been around for
// HELLO_WITHIN_MS: connections that never say hello cannot fill the host however fast they
// come. (The transport lets go of the handshakes that never finish alike.)
void session::let_go_of_strangers() {
    for (auto it = strangers_.begin(); it != strangers_.end();) {
        unsigned age = now_ms_ - it->second;
        if (age >= 0x80000000u || age <= HELLO_WITHIN_MS) {
            ++it;
            continue;
        }
        if (net_) net_->disconnect(it->first, HANG_UP_NOW);
        it = strangers_.erase(it);
    }
}

void session::drop_silent_peers(brelion* game) {
    if (role_ == ROLE_HOST) {
        let_go_of_strangers();
        for (int m = 1; m < MAX_MACHINES; ++m) {
            const machine& k = machines_[m];
            if (!k.present || k.peer == NO_PEER) continue;
            // a connection that never says hello would hold its place for good, beats or not
            if (!silent(k.heard_ms) && (k.welcomed || !silent(k.since_ms))) continue;
            if (net_) net_->disconnect(k.peer, HANG_UP_NOW);
            host_machine_left(game, m);
        }
    } else if (server_ != NO_PEER && phase_ == PHASE_CONNECTING) {
        if (server_heard_ms_ == 0) server_heard_ms_ = now_ms_;
        if (join_began_ms_ == 0) join_began_ms_ = now_ms_;
        unsigned waited = now_ms_ - server_heard_ms_;
        // a host that speaks but never lets this machine in would hold it here for good
        unsigned joining = now_ms_ - join_began_ms_;
        bool unanswered = waited < 0x80000000u && waited > CONNECT_GIVE_UP_MS;
        if (unanswered || (joining < 0x80000000u && joining > JOIN_GIVE_UP_MS)) {
            if (net_) net_->disconnect(server_, HANG_UP_SILENTLY);
            server_ = NO_PEER;
            char why[MESSAGE_SIZE];
            std::snprintf(why, sizeof why, unanswered ? "NO ANSWER FROM %s" : "NO WELCOME FROM %s - GAVE UP",
                          target_name_);
            host_gone(game, why);
        }
    } else if (server_ != NO_PEER && silent(server_heard_ms_)) {
        if (net_) net_->disconnect(server_, HANG_UP_NOW);
        server_ = NO_PEER;
        host_gone(game, "LOST THE HOST - THE MATCH IS OVER");
    }
}

// Unsequenced, so that a beat never waits behind a reliable packet being sent again.
void session::send_beats() {
    if ((int)(now_ms_ - next_beat_ms_) < 0) return;
    next_beat_ms_ = now_ms_ + BEAT_EVERY_MS;
    uint8_t buf[MAX_PACKET];
    size_t n = encode(make(BEAT), buf, sizeof buf);
    if (!net_) return;
    if (role_ == ROLE_HOST) {
        for (int m = 1; m < MAX_MACHINES; ++m)
            if (machines_[m].present && machines_[m].peer != NO_PEER) net_->send(machines_[m].peer, buf, n, false);
    } else if (server_ != NO_PEER) {
        net_->send(server_, buf, n, false);
    }
}

void session::broadcast_lobby_if_changed(brelion* game) {
    if (!game || running_) return;
    packet l = make(LOBBY);
    l.phase = game->status == STATUS_SPLIT_MAP ? PHASE_MAP : PHASE_JOIN;
    int cursor = game->map_cursor;
    l.map_cursor = (int8_t)(cursor >= -1 && cursor <= MAX_MAP ? cursor : -1);
    table_of(l.slots);
    uint8_t buf[MAX_PACKET];
    size_t n = encode(l, buf, sizeof buf);
    if (n == 0 || (n == last_lobby_size_ && std::memcmp(buf, last_lobby_, n) == 0)) return;
    std::memcpy(last_lobby_, buf, n);
    last_lobby_size_ = n;
    send_to_machines(l);
}

void session::flush_turns() {
    if (out_turn_count_ == 0 || !running_) {
        out_turn_count_ = 0;
        return;
    }
    packet t = make(TURNS);
    t.seq = ++turn_seq_;
    t.turn_count = (uint8_t)out_turn_count_;
    std::memcpy(t.turns, out_turns_, (size_t)out_turn_count_);
    send(server_, t);
    out_turn_count_ = 0;
}

void session::poll(brelion* game, unsigned now_ms) {
    if (role_ == ROLE_NONE) return;
    now_ms_ = now_ms;
    if (net_) net_->deliver(*this, game, now_ms);
    if (phase_ == PHASE_DISCOVERING) search(game);
    if (linked_) drop_silent_peers(game);
    if (linked_) send_beats();
    if (role_ == ROLE_HOST) broadcast_lobby_if_changed(game);
    if (role_ == ROLE_CLIENT) {
        flush_turns();
        // a machine behind the host's pace (a slow start, a slow frame) catches up a few
        // ticks a frame, so that slow drawing cannot leave it ever further behind
        for (int i = 0; i < CATCH_UP_PER_FRAME && running_ && game && game->status == STATUS_SPLIT_MATCH &&
                        next_set_ - next_run_ > (uint32_t)delay_ + 1 && !(net_ && net_->out_of_time());
             ++i)
            run_due_set(game);
    }
    if (linked_ && net_) net_->flush();
    count_bytes();
    // a session whose game left the split-screen screens is over
    if (game && !is_split_status(game->status)) close(game);
}

// ---------------------------------------------------------------------------
// Without a network

void session::begin_for_test(brelion* game, int role) {
    forget();
    role_ = role == ROLE_HOST ? ROLE_HOST : ROLE_CLIENT;
    message_[0] = '\0';
    if (role_ == ROLE_HOST) {
        machines_[0].present = true;
        me_ = 0;
    } else {
        me_ = 1;
        phase_ = PHASE_LOBBY;
        menu_.reset();
    }
    (void)game;
}

void session::receive_for_test(brelion* game, int from, const uint8_t* data, size_t size) {
    if (role_ == ROLE_HOST) {
        if (from >= 1 && from < MAX_MACHINES && !machines_[from].present) machines_[from].present = true;
        host_receive(game, from, NO_PEER, data, size);
    } else if (role_ == ROLE_CLIENT) {
        client_receive(game, data, size);
    }
}

} // namespace net_session
