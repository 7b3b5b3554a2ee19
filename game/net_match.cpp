// net_match.cpp - hosting and joining an online split-screen match, the lockstep sets, checksums and faults.
#include "net_match.h"

#include <enet/enet.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brelion.h"
#include "button.h"
#include "controller_input.h"
#include "net_packet.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"
#include "text_backdrop.h"

namespace {

using namespace net_packet;
using split_screen_menu::SLOT_COUNT;

constexpr int SET_RING = 512;         // sets kept (half a minute of match); a machine this far behind is out
constexpr int CATCH_UP_PER_FRAME = 8;
constexpr int SUM_RING = 16;          // checksums kept per machine
constexpr int PENDING_TURNS = 16;     // turns of one slot waiting for a set
constexpr int CHANNELS = 1;           // one reliable, ordered channel for everything
// As many peers as ENet allows: connections that never become machines are let go after
// HELLO_WITHIN_MS, so a thousand requests a second that never finish leave most of it free.
constexpr size_t HOST_PEERS = ENET_PROTOCOL_MAXIMUM_PEER_ID;
// What ENet may hold for one peer: no packet is longer than ours, and a few hundred of them
// are many seconds of a match waiting for one that was lost.
constexpr size_t WAITING_DATA = 256 * MAX_PACKET;
// The host's socket holds a second or two of such a flood, so that a frame or two without the
// processor loses no joiner's datagram (ENet asks for 256 kB; the system may allow less).
constexpr int HOST_RECEIVE_BUFFER = 2 * 1024 * 1024;
constexpr int MESSAGE_SIZE = 200;

struct tick_set {
    uint32_t tick = 0;
    bool have = false;
    uint8_t out_mask = 0;
    uint8_t turns[SLOTS] = {};
};

struct sum_entry {
    uint32_t tick = 0;
    uint32_t sum = 0;
    bool have = false;
};

// A connection to the host that is not (yet) a machine: a handshake under way, or one
// that has not said hello. The host lets it go HELLO_WITHIN_MS after it first saw it.
struct stranger {
    uint32_t connect_id = 0; // ENet's id of the connection, so that a reused peer is seen anew
    unsigned seen_ms = 0;
    bool known = false;
};

// Another machine as the host sees it.
struct machine {
    ENetPeer* peer = nullptr;
    bool present = false;       // connected, or stood in for by a test
    bool welcomed = false;
    unsigned heard_ms = 0;      // when anything last came from it
    unsigned since_ms = 0;      // when it connected
    uint32_t last_seq = 0;      // last TURNS batch taken in this match
    uint32_t last_sum_tick = 0; // last checksum tick taken, 0 before any
    bool differed = false;      // its match was found unlike the host's; out of this one
    sum_entry sums[SUM_RING];
};

int s_role = net_match::ROLE_NONE;
int s_phase = net_match::PHASE_OFF;
bool s_enet_ready = false;
ENetHost* s_host = nullptr;
ENetPeer* s_server = nullptr;     // a client's link to the host
unsigned s_server_heard_ms = 0;   // when anything last came from the host
unsigned s_join_began_ms = 0;     // when this machine began to connect; 0 until the first poll
unsigned s_now_ms = 0;            // the time of this frame's poll
unsigned (*s_clock)() = SDL_GetTicks; // what the poll measures its own work with
unsigned s_poll_started_ms = 0;   // by s_clock
unsigned s_next_beat_ms = 0;
ENetSocket s_probe = ENET_SOCKET_NULL;
ENetAddress s_discovery_target = {ENET_HOST_BROADCAST, 0};
unsigned s_probe_deadline = 0;
unsigned s_next_probe = 0;
bool s_other_version_answered = false; // the search heard a game it cannot join
int s_port = DEFAULT_PORT;
char s_target_name[128] = {};

int s_me = 0;                       // this machine's number
machine s_machines[MAX_MACHINES];   // the host's view; index 0 is the host itself
stranger s_strangers[HOST_PEERS];   // the host's view of each ENet peer that is no machine
int s_remote_source[SLOTS] = {SOURCE_EMPTY, SOURCE_EMPTY, SOURCE_EMPTY, SOURCE_EMPTY};
uint8_t s_last_lobby[MAX_PACKET] = {};
size_t s_last_lobby_size = 0;
int s_host_phase = PHASE_JOIN;      // as the last LOBBY told a client
int s_host_cursor = -1;

// The match.
bool s_running = false;
int s_match = 0;
int s_map = 0;
int s_difficulty = 0;
int s_delay = net_match::INPUT_DELAY;
uint32_t s_next_run = 0;            // next tick to run here
uint32_t s_next_set = 0;            // host: next set to send; client: next set expected
tick_set s_sets[SET_RING];
int s_pending[SLOTS][PENDING_TURNS]; // host: turns waiting for a set
int s_pending_count[SLOTS] = {};
uint8_t s_out_pending = 0;          // host: slots to put out in the next set
uint32_t s_turn_seq = 0;            // client: last TURNS batch sent
uint8_t s_out_turns[MAX_TURNS_PER_PACKET];
int s_out_turn_count = 0;
uint32_t s_queued_at[SLOTS][PENDING_TURNS]; // tick at which each of this machine's turns was pressed
int s_queued_count[SLOTS] = {};
bool s_match_reported = false;
bool s_match_word = false;          // the message says how the last match ended; a later goodbye leaves it

net_match::counters s_stats;
unsigned s_bytes_sent_at_start = 0;
unsigned s_bytes_received_at_start = 0;
char s_message[MESSAGE_SIZE] = {};

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(s_message, sizeof s_message, format, args);
    va_end(args);
    // the same words on standard output, where a player's report or a test can read them
    std::printf("[NET] %s\n", s_message);
    std::fflush(stdout);
}

bool ensure_enet() {
    if (s_enet_ready) return true;
    if (enet_initialize() != 0) return false;
    std::atexit(enet_deinitialize);
    s_enet_ready = true;
    return true;
}

void drop_packet() { ++s_stats.dropped; }

// Whether this frame's network work has had its time; what is left waits for the next frame,
// so that no flood, however cheap or dear each packet, can take the frames from the drawing.
bool out_of_time() { return s_clock() - s_poll_started_ms >= net_match::POLL_BUDGET_MS; }

// A packet that could be right at another moment of the session, but not now.
void drop_untimely() {
    ++s_stats.untimely;
    drop_packet();
}

// Our packets are a few bytes: ENet refuses anything longer, so that no peer can make this
// machine set aside megabytes for a packet it merely announces.
void limit_packets(ENetHost* host) {
    host->maximumPacketSize = MAX_PACKET;
    host->maximumWaitingData = WAITING_DATA;
}

void send_to(ENetPeer* peer, const packet& p) {
    uint8_t buf[MAX_PACKET];
    size_t n = encode(p, buf, sizeof buf);
    if (!peer || n == 0) return;
    ENetPacket* out = enet_packet_create(buf, n, ENET_PACKET_FLAG_RELIABLE);
    if (out && enet_peer_send(peer, 0, out) != 0) enet_packet_destroy(out);
}

void send_to_machines(const packet& p) {
    for (int m = 1; m < MAX_MACHINES; ++m)
        if (s_machines[m].present && s_machines[m].welcomed) send_to(s_machines[m].peer, p);
}

void count_bytes() {
    if (!s_host) return;
    s_stats.bytes_sent = s_host->totalSentData;
    s_stats.bytes_received = s_host->totalReceivedData;
}

// ---------------------------------------------------------------------------
// The slot table

// Owner and seat of a slot as the packets carry them, from the host's join screen.
slot_entry entry_of(int slot) {
    slot_entry e;
    int source = split_screen_menu::slot_input_source(slot);
    if (source == SOURCE_EMPTY) return e;
    int remote = split_screen_menu::remote_machine_of(source);
    e.owner = (uint8_t)(remote >= 0 ? remote : s_me);
    e.source = (int8_t)(remote >= 0 ? s_remote_source[slot] : source);
    return e;
}

void table_of(slot_entry* slots) {
    for (int i = 0; i < SLOTS; ++i) slots[i] = entry_of(i);
}

// A machine's view of the table: its own seats as themselves, everyone else's as remote.
void apply_table(const slot_entry* slots) {
    for (int i = 0; i < SLOTS; ++i) {
        int source = SOURCE_EMPTY;
        if (slots[i].owner == s_me) source = slots[i].source;
        else if (slots[i].owner != MACHINE_NONE) source = split_screen_menu::remote_source(slots[i].owner);
        split_screen_menu::set_slot_source(i, source);
        s_remote_source[i] = slots[i].source;
    }
}

int slot_of(int owner, int source) {
    for (int i = 0; i < SLOTS; ++i) {
        slot_entry e = entry_of(i);
        if (e.owner == owner && e.source == source) return i;
    }
    return -1;
}

uint8_t slots_of_machine(int owner);
bool has_empty_slot();

// The machines in the game besides the host.
int welcomed_machines() {
    int n = 0;
    for (int m = 1; m < MAX_MACHINES; ++m)
        if (s_machines[m].present && s_machines[m].welcomed) ++n;
    return n;
}

void tell(int m, uint8_t what, int about) {
    packet n = make(NOTICE);
    n.reason = what;
    n.machine = (uint8_t)about;
    send_to(s_machines[m].peer, n);
}

// A machine with no player yet always finds a slot: when all are taken, the machine holding
// the most (of two alike, the later) gives up its last one.
void make_room_for(int owner) {
    int victim = -1, most = 2;
    for (int m = 0; m < MAX_MACHINES; ++m) {
        int n = __builtin_popcount(slots_of_machine(m));
        if (m != owner && n >= most) {
            most = n;
            victim = m;
        }
    }
    if (victim < 0) return;
    int last = 31 - __builtin_clz(slots_of_machine(victim));
    split_screen_menu::set_slot_source(last, SOURCE_EMPTY);
    s_remote_source[last] = SOURCE_EMPTY;
    if (victim == s_me) say("A PLAYER HERE MADE ROOM FOR MACHINE %d", owner + 1);
    else tell(victim, NOTICE_MADE_ROOM, owner);
}

// A remote seat joins the first empty slot or leaves its own, as a local one would. A
// machine's first player always gets a slot; further ones only up to its share, four less
// one for every other machine in the game (the host included), and only into a free slot.
void toggle_remote_seat(int owner, int source) {
    int held = slot_of(owner, source);
    if (held >= 0) {
        split_screen_menu::set_slot_source(held, SOURCE_EMPTY);
        s_remote_source[held] = SOURCE_EMPTY;
        return;
    }
    int have = __builtin_popcount(slots_of_machine(owner));
    if (have > 0 && (have >= SLOTS - welcomed_machines() || !has_empty_slot())) {
        tell(owner, NOTICE_NO_SEAT, owner);
        return;
    }
    if (!has_empty_slot()) make_room_for(owner);
    for (int i = 0; i < SLOTS; ++i) {
        if (split_screen_menu::slot_input_source(i) != SOURCE_EMPTY) continue;
        split_screen_menu::set_slot_source(i, split_screen_menu::remote_source(owner));
        s_remote_source[i] = source;
        return;
    }
}

uint8_t slots_of_machine(int owner) {
    uint8_t mask = 0;
    for (int i = 0; i < SLOTS; ++i)
        if (entry_of(i).owner == owner) mask |= (uint8_t)(1u << i);
    return mask;
}

void free_slots_of(int owner) {
    for (int i = 0; i < SLOTS; ++i) {
        if (entry_of(i).owner != owner) continue;
        split_screen_menu::set_slot_source(i, SOURCE_EMPTY);
        s_remote_source[i] = SOURCE_EMPTY;
    }
}

bool has_empty_slot() {
    for (int i = 0; i < SLOTS; ++i)
        if (split_screen_menu::slot_input_source(i) == SOURCE_EMPTY) return true;
    return false;
}

// The host's own first player makes room like any other machine's; its further ones join
// as on one machine, into a free slot.
void room_for_host_seat(int source) {
    if (slot_of(s_me, source) < 0 && slots_of_machine(s_me) == 0 && !has_empty_slot()) make_room_for(s_me);
}

// ---------------------------------------------------------------------------
// Ending and resetting

void reset_match_state() {
    s_running = false;
    s_next_run = 0;
    s_next_set = 0;
    for (tick_set& t : s_sets) t = tick_set();
    for (int i = 0; i < SLOTS; ++i) {
        s_pending_count[i] = 0;
        s_queued_count[i] = 0;
    }
    s_out_pending = 0;
    s_turn_seq = 0;
    s_out_turn_count = 0;
    s_match_reported = false;
    s_match_word = false;
    for (machine& m : s_machines) {
        m.last_seq = 0;
        m.last_sum_tick = 0;
        m.differed = false;
        for (sum_entry& e : m.sums) e = sum_entry();
    }
}

void destroy_transport() {
    if (s_probe != ENET_SOCKET_NULL) {
        enet_socket_destroy(s_probe);
        s_probe = ENET_SOCKET_NULL;
    }
    if (s_host) {
        enet_host_flush(s_host);
        enet_host_destroy(s_host);
        s_host = nullptr;
    }
    s_server = nullptr;
    for (machine& m : s_machines) m = machine();
}

void forget_session() {
    destroy_transport();
    reset_match_state();
    s_role = net_match::ROLE_NONE;
    s_phase = net_match::PHASE_OFF;
    s_me = 0;
    s_last_lobby_size = 0;
    for (int& r : s_remote_source) r = SOURCE_EMPTY;
}

// The end of a match on this machine, once: the result every machine must agree on.
void report_end(brelion* game) {
    if (s_match_reported || !game) return;
    s_match_reported = true;
    s_stats.matches_over++;
    s_stats.last_winner = split_screen_match::winner_slot();
    s_stats.last_checksum = split_screen_match::state_checksum(game);
    s_stats.last_tick = s_next_run;
    count_bytes();
    s_stats.match_bytes_sent = s_stats.bytes_sent - s_bytes_sent_at_start;
    s_stats.match_bytes_received = s_stats.bytes_received - s_bytes_received_at_start;
    std::printf("[NET] match %d over: winner %d, tick %u, checksum %08x\n", s_match, s_stats.last_winner,
                (unsigned)s_next_run, (unsigned)s_stats.last_checksum);
    std::fflush(stdout);
}

void end_here(brelion* game, int winner) {
    if (game && (game->status == STATUS_SPLIT_MATCH || game->status == STATUS_SPLIT_OVER))
        split_screen_match::end_match(game, winner);
    s_running = false;
    report_end(game);
}

// A client lost its host: a match stays on screen with its message, the join screen
// goes back to a local one.
void host_gone(brelion* game, const char* why) {
    bool in_match = game && (game->status == STATUS_SPLIT_MATCH || game->status == STATUS_SPLIT_OVER) &&
                    s_phase == net_match::PHASE_MATCH;
    if (in_match && game->status == STATUS_SPLIT_MATCH) end_here(game, -1);
    // a match keeps the word on why this machine was put out of it over the host's goodbye
    if (!(in_match && s_match_word)) say("%s", why);
    destroy_transport();
    reset_match_state();
    if (in_match) {
        s_phase = net_match::PHASE_CLOSED;
        return;
    }
    s_role = net_match::ROLE_NONE;
    s_phase = net_match::PHASE_OFF;
    // this machine's own seats stay joined for a game on this machine
    int local[SLOT_COUNT];
    int n = 0;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        int source = split_screen_menu::slot_input_source(i);
        if (source != SOURCE_EMPTY && split_screen_menu::remote_machine_of(source) < 0) local[n++] = source;
    }
    split_screen_menu::reset(game);
    for (int i = 0; i < n; ++i) split_screen_menu::set_slot_source(i, local[i]);
}

// ---------------------------------------------------------------------------
// The lockstep sets

void record_latency(int slot, uint32_t applied) {
    if (s_queued_count[slot] <= 0) return;
    uint32_t pressed = s_queued_at[slot][0];
    for (int i = 1; i < s_queued_count[slot]; ++i) s_queued_at[slot][i - 1] = s_queued_at[slot][i];
    --s_queued_count[slot];
    // a turn pressed before tick n runs would apply at n alone; anything beyond is added delay
    s_stats.latency_ticks += applied > pressed ? applied - pressed : 0;
    s_stats.latency_turns++;
}

void remember_press(int slot) {
    if (s_queued_count[slot] >= PENDING_TURNS) return;
    s_queued_at[slot][s_queued_count[slot]++] = s_next_run;
}

bool local_slot(int slot) { return entry_of(slot).owner == s_me; }

// Runs one set: machines that left go out, every turn is made, then the ordinary tick.
void run_set(brelion* game, const tick_set& set) {
    for (int i = 0; i < SLOTS; ++i)
        if (set.out_mask & (1u << i)) split_screen_match::put_out(game, i);
    for (int i = 0; i < SLOTS; ++i) {
        int dirs[MAX_TURNS_PER_TICK];
        int n = unpack_turns(set.turns[i], dirs);
        for (int k = 0; k < n; ++k) {
            split_screen_match::turn(i, dirs[k]);
            if (local_slot(i)) record_latency(i, set.tick);
        }
    }
    split_screen_match::tick(game);
    game->tick_interval = split_screen_match::tick_ms(s_difficulty);
    s_stats.ticks_run++;
}

void compare_sums(int m, uint32_t tick, uint32_t theirs);

// The host's own checksum of a tick, checked against what the others sent for it.
void host_checksum(brelion* game, uint32_t tick) {
    uint32_t mine = split_screen_match::state_checksum(game);
    sum_entry& own = s_machines[0].sums[(tick / net_match::CHECKSUM_EVERY) % SUM_RING];
    own.tick = tick;
    own.sum = mine;
    own.have = true;
    for (int m = 1; m < MAX_MACHINES && s_running; ++m) {
        const sum_entry& e = s_machines[m].sums[(tick / net_match::CHECKSUM_EVERY) % SUM_RING];
        if (s_machines[m].present && e.have && e.tick == tick) compare_sums(m, tick, e.sum);
    }
}

// The host's match is the one played. A machine that saw another is put out of it, on every
// machine at the same tick through the next set, and hears why; the others race on. So no
// machine, racing or long out, can end anyone else's match by what it claims to have seen.
void compare_sums(int m, uint32_t tick, uint32_t theirs) {
    const sum_entry& own = s_machines[0].sums[(tick / net_match::CHECKSUM_EVERY) % SUM_RING];
    machine& k = s_machines[m];
    if (!own.have || own.tick != tick || own.sum == theirs || !s_running || k.differed) return;
    k.differed = true;
    s_out_pending |= slots_of_machine(m);
    packet out = make(OUT);
    out.reason = OUT_MISMATCH;
    send_to(k.peer, out);
    say("MACHINE %d SAW ANOTHER MATCH - ITS PLAYERS ARE OUT", m + 1);
}

void run_due_set(brelion* game) {
    tick_set& set = s_sets[s_next_run % SET_RING];
    if (!set.have || set.tick != s_next_run) {
        s_stats.sets_waited++;
        return;
    }
    run_set(game, set);
    uint32_t ran = s_next_run++;
    set.have = false;
    if ((ran + 1) % net_match::CHECKSUM_EVERY == 0) {
        if (s_role == net_match::ROLE_HOST) {
            host_checksum(game, ran + 1);
        } else {
            packet sum = make(CHECKSUM);
            sum.tick = ran + 1;
            sum.checksum = split_screen_match::state_checksum(game);
            send_to(s_server, sum);
        }
    }
    if (game->status != STATUS_SPLIT_MATCH) end_here(game, split_screen_match::winner_slot());
}

// Runs every set that came in and is not run yet; the match may end on one of them.
void run_sets_here(brelion* game) {
    while (s_running && game->status == STATUS_SPLIT_MATCH && s_next_run < s_next_set) run_due_set(game);
}

// The host fills the next set from the turns that came in and sends it to everyone.
void publish_set() {
    tick_set& set = s_sets[s_next_set % SET_RING];
    set = tick_set();
    set.tick = s_next_set;
    set.have = true;
    set.out_mask = s_out_pending;
    s_out_pending = 0;
    packet p = make(TICKSET);
    p.tick = set.tick;
    p.out_mask = set.out_mask;
    for (int i = 0; i < SLOTS; ++i) {
        int n = s_pending_count[i] < MAX_TURNS_PER_TICK ? s_pending_count[i] : MAX_TURNS_PER_TICK;
        set.turns[i] = pack_turns(s_pending[i], n);
        for (int k = n; k < s_pending_count[i]; ++k) s_pending[i][k - n] = s_pending[i][k];
        s_pending_count[i] -= n;
        p.slot_turns[i] = set.turns[i];
    }
    send_to_machines(p);
    ++s_next_set;
}

void queue_host_turn(int slot, int dir) {
    if (slot < 0 || slot >= SLOTS || s_pending_count[slot] >= PENDING_TURNS) return;
    s_pending[slot][s_pending_count[slot]++] = dir;
}

// ---------------------------------------------------------------------------
// Starting a match

void start_here(brelion* game, const packet& start) {
    reset_match_state();
    s_match = start.match;
    s_map = start.map;
    s_difficulty = start.difficulty;
    s_delay = start.delay;
    apply_table(start.slots);
    split_screen_match::start_match(game, s_map);
    game->tick_interval = split_screen_match::tick_ms(s_difficulty);
    s_running = true;
    s_stats.ticks_run = 0;
    s_stats.matches_started++;
    count_bytes();
    s_bytes_sent_at_start = s_stats.bytes_sent;
    s_bytes_received_at_start = s_stats.bytes_received;
    if (s_role == net_match::ROLE_CLIENT) s_phase = net_match::PHASE_MATCH;
    s_message[0] = '\0';
}

void host_start(brelion* game, int map) {
    // players who left took their slots along: a race needs two still there
    int players = 0;
    for (int i = 0; i < SLOTS; ++i) players += entry_of(i).owner != MACHINE_NONE;
    if (players < 2) {
        say("NEED AT LEAST 2 PLAYERS TO BEGIN");
        return;
    }
    if (map < 0 || map > MAX_MAP) map = game->online_random.next() % (MAX_MAP + 1);
    packet start = make(START);
    start.map = (uint8_t)map;
    start.difficulty = (uint8_t)(game->user_difficulty == 1 ? 1 : 0);
    start.delay = (uint8_t)net_match::INPUT_DELAY;
    start.match = (uint8_t)(s_match + 1);
    table_of(start.slots);
    send_to_machines(start);
    start_here(game, start);
    // the first sets go out at once, so the others never wait for the start
    for (int i = 0; i < s_delay; ++i) publish_set();
}

// ---------------------------------------------------------------------------
// Packets as the host takes them

void host_refuse(ENetPeer* peer, uint8_t reason) {
    packet r = make(REFUSE);
    r.reason = reason;
    send_to(peer, r);
    if (!peer || !s_host) return;
    enet_peer_disconnect_later(peer, 0);
    // the refusal gets the time a hello gets before the connection is let go
    size_t i = (size_t)(peer - s_host->peers);
    if (i < HOST_PEERS) s_strangers[i] = stranger{peer->connectID, s_now_ms, true};
}

int machine_of_peer(ENetPeer* peer) {
    for (int m = 1; m < MAX_MACHINES; ++m)
        if (s_machines[m].present && s_machines[m].peer == peer) return m;
    return -1;
}

void host_receive(brelion* game, int m, ENetPeer* peer, const uint8_t* data, size_t size) {
    packet p;
    if (!decode(data, size, p)) {
        drop_packet();
        return;
    }
    machine* from = m >= 1 && m < MAX_MACHINES ? &s_machines[m] : nullptr;
    if (p.type == BEAT) return;
    if (p.type == HELLO) {
        if (from && from->welcomed) {
            drop_untimely();
            return;
        }
        // a machine place is given at hello, so that connections that never say it hold none
        int place = m;
        for (int k = 1; k < MAX_MACHINES && place < 0; ++k)
            if (!s_machines[k].present) place = k;
        if (p.version != PROTOCOL_VERSION) host_refuse(peer, REFUSE_VERSION);
        else if (place < 0 || !has_empty_slot()) host_refuse(peer, REFUSE_FULL);
        else if (!game || game->status != STATUS_SPLIT_JOIN || s_running) host_refuse(peer, REFUSE_RUNNING);
        else {
            if (!from) {
                m = place;
                from = &s_machines[m];
                *from = machine();
                from->present = true;
                from->peer = peer;
                from->heard_ms = from->since_ms = s_now_ms;
            }
            from->welcomed = true;
            packet w = make(WELCOME);
            w.machine = (uint8_t)m;
            send_to(peer, w);
            s_last_lobby_size = 0; // the newcomer needs the table
        }
        return;
    }
    if (!from || !from->welcomed) {
        drop_packet();
        return;
    }
    switch (p.type) {
    case SEAT:
        if (!game || game->status != STATUS_SPLIT_JOIN || s_running) return; // a late press, harmless
        toggle_remote_seat(m, p.source);
        return;
    case TURNS: {
        if (!s_running) return;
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
        if (!s_running) return;
        bool on_beat = p.tick != 0 && p.tick % net_match::CHECKSUM_EVERY == 0;
        if (!on_beat || p.tick <= from->last_sum_tick || p.tick > s_next_set) {
            drop_packet();
            return;
        }
        from->last_sum_tick = p.tick;
        sum_entry& e = from->sums[(p.tick / net_match::CHECKSUM_EVERY) % SUM_RING];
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

void host_machine_left(brelion* game, int m) {
    if (m < 1 || m >= MAX_MACHINES) return;
    bool was_welcomed = s_machines[m].welcomed;
    s_machines[m] = machine();
    if (!was_welcomed) return;
    // its players go with it from every screen, so that no later race has them driverless;
    // in a race their light-cycles go out with the next set
    if (s_running) s_out_pending |= slots_of_machine(m);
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

void send_seat(int source) {
    packet s = make(SEAT);
    s.source = (int8_t)source;
    send_to(s_server, s);
}

void client_receive(brelion* game, const uint8_t* data, size_t size) {
    packet p;
    if (!decode(data, size, p)) {
        drop_packet();
        return;
    }
    bool welcomed = s_phase == net_match::PHASE_LOBBY || s_phase == net_match::PHASE_MATCH;
    switch (p.type) {
    case BEAT: return;
    case WELCOME:
        if (s_phase != net_match::PHASE_CONNECTING) {
            drop_untimely();
            return;
        }
        s_me = p.machine;
        s_phase = net_match::PHASE_LOBBY;
        // the seats joined here so far come along into the host's slots
        for (int i = 0; i < SLOT_COUNT; ++i) {
            int source = split_screen_menu::slot_input_source(i);
            if (source != SOURCE_EMPTY && split_screen_menu::remote_machine_of(source) < 0) send_seat(source);
        }
        split_screen_menu::reset(game);
        s_message[0] = '\0';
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
        s_host_phase = p.phase;
        s_host_cursor = p.map_cursor;
        if (s_phase == net_match::PHASE_LOBBY) apply_table(p.slots);
        return;
    case START:
        if (!welcomed || !game || (s_phase == net_match::PHASE_MATCH && p.match == s_match)) {
            drop_untimely();
            return;
        }
        // the host races again only once its match is over, and the sets that ended it came
        // first: a START while the match still runs here after them is none the host sent
        if (s_running) run_sets_here(game);
        if (s_running) {
            drop_untimely();
            return;
        }
        start_here(game, p);
        return;
    case TICKSET: {
        if (s_phase != net_match::PHASE_MATCH) {
            drop_untimely();
            return;
        }
        if (p.tick != s_next_set) {
            drop_packet(); // replayed, out of order, or from before this match
            return;
        }
        if (s_next_set - s_next_run >= SET_RING) {
            host_gone(game, "THIS MACHINE FELL TOO FAR BEHIND");
            return;
        }
        tick_set& set = s_sets[p.tick % SET_RING];
        set.tick = p.tick;
        set.have = true;
        set.out_mask = p.out_mask;
        std::memcpy(set.turns, p.slot_turns, sizeof set.turns);
        ++s_next_set;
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
        if (s_phase != net_match::PHASE_MATCH) {
            drop_untimely();
            return;
        }
        host_gone(game, "THE HOST LEFT - THE MATCH IS OVER");
        return;
    case OUT:
        if (s_phase != net_match::PHASE_MATCH) {
            drop_untimely();
            return;
        }
        // the set that puts this machine's players out follows; the match goes on without them
        say("THIS MACHINE SAW ANOTHER MATCH - ITS PLAYERS ARE OUT");
        s_match_word = true;
        return;
    default:
        drop_packet();
        return;
    }
}

// ---------------------------------------------------------------------------
// Transport

int on_raw_packet(ENetHost* host, ENetEvent*) {
    packet p;
    if (!decode(host->receivedData, host->receivedDataLength, p) || p.type != PROBE) return 0;
    packet a = make(ANSWER);
    a.port = (uint16_t)s_port;
    uint8_t buf[MAX_PACKET];
    size_t n = encode(a, buf, sizeof buf);
    ENetBuffer b;
    b.data = buf;
    b.dataLength = n;
    enet_socket_send(host->socket, &host->receivedAddress, &b, 1);
    return 1;
}

void connect_to(brelion* game, const ENetAddress& address) {
    s_host = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
    if (!s_host) {
        host_gone(game, "NO NETWORK FOR JOINING");
        return;
    }
    limit_packets(s_host);
    s_server = enet_host_connect(s_host, &address, CHANNELS, 0);
    if (!s_server) {
        host_gone(game, "NO NETWORK FOR JOINING");
        return;
    }
    s_server_heard_ms = 0; // counted from the next poll: the join is given up on if nothing answers
    s_join_began_ms = 0;
    char ip[64] = "?";
    enet_address_get_host_ip(&address, ip, sizeof ip);
    std::snprintf(s_target_name, sizeof s_target_name, "%s:%u", ip, (unsigned)address.port);
    s_phase = net_match::PHASE_CONNECTING;
}

void poll_discovery(brelion* game, unsigned now) {
    uint8_t buf[MAX_PACKET + 1];
    ENetBuffer b;
    b.data = buf;
    b.dataLength = sizeof buf;
    ENetAddress from;
    // anyone on the LAN may answer, first and as often as it likes: the search goes on past
    // everything but a well-formed answer of this version
    for (int i = 0; i < 16 && (i == 0 || !out_of_time()); ++i) {
        int n = enet_socket_receive(s_probe, &from, &b, 1);
        if (n == 0) break;
        packet p;
        // a datagram longer than the buffer reads as an error and is gone like any junk
        if (n < 0 || !decode(buf, (size_t)n, p) || p.type != ANSWER) {
            drop_packet();
            continue;
        }
        if (p.version != PROTOCOL_VERSION) {
            s_other_version_answered = true;
            drop_packet();
            continue;
        }
        // a game answers from the port it was asked on and names that port; an answer that
        // points elsewhere would send the join wherever its writer likes
        if (from.port != s_port || p.port != s_port) {
            drop_packet();
            continue;
        }
        enet_socket_destroy(s_probe);
        s_probe = ENET_SOCKET_NULL;
        from.port = p.port;
        connect_to(game, from);
        return;
    }
    if ((int)(now - s_probe_deadline) >= 0 && s_probe_deadline != 0) {
        host_gone(game, s_other_version_answered ? "FOUND ONLY A GAME OF ANOTHER VERSION ON THE LAN"
                                                 : "NO GAME FOUND ON THE LAN");
        return;
    }
    if (s_next_probe == 0 || (int)(now - s_next_probe) >= 0) {
        if (s_probe_deadline == 0) s_probe_deadline = now + net_match::DISCOVERY_MS;
        s_next_probe = now + net_match::PROBE_EVERY_MS;
        packet q = make(PROBE);
        uint8_t out[MAX_PACKET];
        ENetBuffer ob;
        ob.data = out;
        ob.dataLength = encode(q, out, sizeof out);
        ENetAddress to = s_discovery_target;
        to.port = (enet_uint16)s_port;
        enet_socket_send(s_probe, &to, &ob, 1);
    }
}

void service(brelion* game) {
    ENetEvent ev;
    // bounded in count and in time, so that a flood of packets still leaves the frame its
    // drawing; at least one event a frame, so that the session always moves on
    for (int i = 0; i < 256 && s_host && (i == 0 || !out_of_time()) && enet_host_service(s_host, &ev, 0) > 0; ++i) {
        if (s_role == net_match::ROLE_HOST) {
            int m = machine_of_peer(ev.peer);
            switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: break; // a stranger until it says hello
            case ENET_EVENT_TYPE_RECEIVE:
                if (m >= 0) s_machines[m].heard_ms = s_now_ms;
                host_receive(game, m, ev.peer, ev.packet->data, ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: host_machine_left(game, m); break;
            default: break;
            }
        } else {
            switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                s_server_heard_ms = s_now_ms;
                packet hello = make(HELLO);
                send_to(s_server, hello);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                if (ev.peer == s_server) s_server_heard_ms = s_now_ms;
                if (ev.peer == s_server) client_receive(game, ev.packet->data, ev.packet->dataLength);
                else drop_packet();
                enet_packet_destroy(ev.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                s_server = nullptr;
                if (s_phase == net_match::PHASE_CONNECTING) {
                    char why[MESSAGE_SIZE];
                    std::snprintf(why, sizeof why, "NO ANSWER FROM %s", s_target_name);
                    host_gone(game, why);
                } else {
                    host_gone(game, "LOST THE HOST - THE MATCH IS OVER");
                }
                return; // the host is gone, and its events with it
            default: break;
            }
        }
    }
}

// A machine that has sent nothing at all for the drop time (not even a beat) has stalled or
// gone. ENet's own timeout would wait for a reliable packet to go unanswered, and backs off
// while it retries, so on a lossy line it is both slower and less sure than the beats.
bool silent(unsigned heard_ms) {
    unsigned quiet = s_now_ms - heard_ms;
    return quiet < 0x80000000u && quiet > net_match::DROP_AFTER_MS;
}

// Every ENet peer that is no machine of the game, half-open or connected, is let go once it
// has been around for HELLO_WITHIN_MS: requests that never finish, or never say hello,
// cannot fill the peer table however fast they come.
void let_go_of_strangers() {
    for (size_t i = 0; i < s_host->peerCount && i < HOST_PEERS; ++i) {
        ENetPeer* peer = &s_host->peers[i];
        stranger& st = s_strangers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || machine_of_peer(peer) >= 0) {
            st.known = false;
            continue;
        }
        if (!st.known || st.connect_id != peer->connectID) {
            st = stranger{peer->connectID, s_now_ms, true};
            continue;
        }
        unsigned age = s_now_ms - st.seen_ms;
        if (age >= 0x80000000u || age <= net_match::HELLO_WITHIN_MS) continue;
        // a connected one hears that it is let go; a half-open one is simply forgotten
        if (peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(peer, 0);
        else enet_peer_reset(peer);
        st.known = false;
    }
}

void drop_silent_peers(brelion* game) {
    if (s_role == net_match::ROLE_HOST) {
        let_go_of_strangers();
        for (int m = 1; m < MAX_MACHINES; ++m) {
            const machine& k = s_machines[m];
            if (!k.present || !k.peer) continue;
            // a connection that never says hello would hold its place for good, beats or not
            if (!silent(k.heard_ms) && (k.welcomed || !silent(k.since_ms))) continue;
            enet_peer_disconnect_now(s_machines[m].peer, 0);
            host_machine_left(game, m);
        }
    } else if (s_server && s_phase == net_match::PHASE_CONNECTING) {
        if (s_server_heard_ms == 0) s_server_heard_ms = s_now_ms;
        if (s_join_began_ms == 0) s_join_began_ms = s_now_ms;
        unsigned waited = s_now_ms - s_server_heard_ms;
        // a host that speaks but never lets this machine in would hold it here for good
        unsigned joining = s_now_ms - s_join_began_ms;
        bool unanswered = waited < 0x80000000u && waited > net_match::CONNECT_GIVE_UP_MS;
        if (unanswered || (joining < 0x80000000u && joining > net_match::JOIN_GIVE_UP_MS)) {
            enet_peer_reset(s_server);
            s_server = nullptr;
            char why[MESSAGE_SIZE];
            std::snprintf(why, sizeof why, unanswered ? "NO ANSWER FROM %s" : "NO WELCOME FROM %s - GAVE UP", s_target_name);
            host_gone(game, why);
        }
    } else if (s_server && silent(s_server_heard_ms)) {
        enet_peer_disconnect_now(s_server, 0);
        s_server = nullptr;
        host_gone(game, "LOST THE HOST - THE MATCH IS OVER");
    }
}

// Unsequenced, so that a beat never waits behind a reliable packet being sent again.
void send_beats() {
    if ((int)(s_now_ms - s_next_beat_ms) < 0) return;
    s_next_beat_ms = s_now_ms + net_match::BEAT_EVERY_MS;
    uint8_t buf[MAX_PACKET];
    size_t n = encode(make(BEAT), buf, sizeof buf);
    auto beat = [&](ENetPeer* peer) {
        if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return;
        ENetPacket* out = enet_packet_create(buf, n, ENET_PACKET_FLAG_UNSEQUENCED);
        if (out && enet_peer_send(peer, 0, out) != 0) enet_packet_destroy(out);
    };
    if (s_role == net_match::ROLE_HOST) {
        for (int m = 1; m < MAX_MACHINES; ++m)
            if (s_machines[m].present) beat(s_machines[m].peer);
    } else {
        beat(s_server);
    }
}

void broadcast_lobby_if_changed(brelion* game) {
    if (!game || s_running) return;
    packet l = make(LOBBY);
    l.phase = game->status == STATUS_SPLIT_MAP ? PHASE_MAP : PHASE_JOIN;
    int cursor = game->map_cursor;
    l.map_cursor = (int8_t)(cursor >= -1 && cursor <= MAX_MAP ? cursor : -1);
    table_of(l.slots);
    uint8_t buf[MAX_PACKET];
    size_t n = encode(l, buf, sizeof buf);
    if (n == 0 || (n == s_last_lobby_size && std::memcmp(buf, s_last_lobby, n) == 0)) return;
    std::memcpy(s_last_lobby, buf, n);
    s_last_lobby_size = n;
    send_to_machines(l);
}

void flush_turns() {
    if (s_out_turn_count == 0 || !s_running) {
        s_out_turn_count = 0;
        return;
    }
    packet t = make(TURNS);
    t.seq = ++s_turn_seq;
    t.turn_count = (uint8_t)s_out_turn_count;
    std::memcpy(t.turns, s_out_turns, (size_t)s_out_turn_count);
    send_to(s_server, t);
    s_out_turn_count = 0;
}

// A turn pressed on this machine goes into the next set the host sends; one pressed while
// this machine still counts is not sent at all.
void local_turn(int slot, int dir) {
    if (slot < 0 || !split_screen_match::steerable(slot)) return;
    remember_press(slot);
    if (s_role == net_match::ROLE_HOST) {
        queue_host_turn(slot, dir);
    } else if (s_out_turn_count < MAX_TURNS_PER_PACKET) {
        s_out_turns[s_out_turn_count++] = (uint8_t)(slot * 2 + (dir ? 1 : 0));
    }
}

bool is_confirm(SDL_Keycode k) { return k == SDLK_RETURN || k == SDLK_SPACE || k == SDLK_z; }

void leave_to_menu(brelion* game) {
    net_match::close(game);
    split_screen_match::handle_key_down(game, SDLK_ESCAPE);
}

} // namespace

namespace net_match {

bool parse_args(int argc, char** argv, request& out, char* error, int error_size) {
    out = request();
    auto fail = [&](const char* what, const char* arg) {
        if (error && error_size > 0) std::snprintf(error, error_size, "%s%s", what, arg ? arg : "");
        return false;
    };
    auto parse_port = [](const char* text, int& port) {
        if (!text || !*text) return false;
        char* end = nullptr;
        long v = std::strtol(text, &end, 10);
        if (*end != '\0' || v < 1 || v > 65535) return false;
        port = (int)v;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        bool is_host = std::strcmp(argv[i], "--host") == 0;
        bool is_join = std::strcmp(argv[i], "--join") == 0;
        if (!is_host && !is_join) continue;
        if (out.role != ROLE_NONE) return fail("--host and --join cannot be given together", nullptr);
        out.role = is_host ? ROLE_HOST : ROLE_CLIENT;
        const char* next = i + 1 < argc && argv[i + 1] && std::strncmp(argv[i + 1], "--", 2) != 0 ? argv[i + 1] : nullptr;
        if (!next) continue;
        ++i;
        if (is_host) {
            if (!parse_port(next, out.port)) return fail("bad port for --host: ", next);
            continue;
        }
        const char* colon = std::strrchr(next, ':');
        size_t host_len = colon ? (size_t)(colon - next) : std::strlen(next);
        if (host_len >= sizeof out.address) return fail("address too long for --join: ", next);
        if (colon && !parse_port(colon + 1, out.port)) return fail("bad port for --join: ", next);
        std::memcpy(out.address, next, host_len);
        out.address[host_len] = '\0';
    }
    return true;
}

bool host(brelion* game, int port) {
    forget_session();
    s_port = port > 0 ? port : DEFAULT_PORT;
    if (!ensure_enet()) {
        say("NO NETWORK FOR HOSTING");
        return false;
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = (enet_uint16)s_port;
    s_host = enet_host_create(&address, HOST_PEERS, CHANNELS, 0, 0);
    if (!s_host) {
        say("CANNOT HOST: PORT %d IS IN USE OR CLOSED", s_port);
        return false;
    }
    limit_packets(s_host);
    enet_socket_set_option(s_host->socket, ENET_SOCKOPT_RCVBUF, HOST_RECEIVE_BUFFER);
    for (stranger& st : s_strangers) st = stranger();
    s_host->intercept = on_raw_packet;
    s_role = ROLE_HOST;
    s_me = 0;
    s_machines[0].present = true;
    s_message[0] = '\0';
    (void)game;
    return true;
}

bool join(brelion* game, const char* address, int port) {
    forget_session();
    s_port = port > 0 ? port : DEFAULT_PORT;
    if (!ensure_enet()) {
        say("NO NETWORK FOR JOINING");
        return false;
    }
    s_role = ROLE_CLIENT;
    s_message[0] = '\0';
    if (!address || !*address) {
        s_probe = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (s_probe == ENET_SOCKET_NULL) {
            host_gone(game, "NO NETWORK FOR JOINING");
            return false;
        }
        enet_socket_set_option(s_probe, ENET_SOCKOPT_NONBLOCK, 1);
        enet_socket_set_option(s_probe, ENET_SOCKOPT_BROADCAST, 1);
        s_probe_deadline = 0;
        s_next_probe = 0;
        s_other_version_answered = false;
        s_phase = PHASE_DISCOVERING;
        return true;
    }
    ENetAddress target;
    if (enet_address_set_host(&target, address) != 0) {
        char why[MESSAGE_SIZE];
        std::snprintf(why, sizeof why, "UNKNOWN ADDRESS %s", address);
        host_gone(game, why);
        return false;
    }
    target.port = (enet_uint16)s_port;
    connect_to(game, target);
    return s_role == ROLE_CLIENT;
}

void set_discovery_target(const char* address) {
    s_discovery_target.host = ENET_HOST_BROADCAST;
    if (address && *address) enet_address_set_host_ip(&s_discovery_target, address);
}

void close(brelion* game) {
    if (s_role == ROLE_HOST && s_host) {
        packet end = make(END);
        end.reason = END_HOST_LEFT;
        send_to_machines(end);
        for (int m = 1; m < MAX_MACHINES; ++m)
            if (s_machines[m].peer) enet_peer_disconnect_later(s_machines[m].peer, 0);
    } else if (s_role == ROLE_CLIENT && s_server) {
        flush_turns();
        enet_peer_disconnect_later(s_server, 0);
    }
    if (s_host) {
        // one short round so the goodbyes leave before the socket closes
        ENetEvent ev;
        for (int i = 0; i < 8 && enet_host_service(s_host, &ev, 0) > 0; ++i)
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    }
    bool was_online = s_role != ROLE_NONE;
    forget_session();
    if (was_online && game && game->status == STATUS_SPLIT_JOIN) split_screen_menu::reset(game);
}

void shutdown() { close(nullptr); }

void set_clock(unsigned (*clock_ms)()) { s_clock = clock_ms ? clock_ms : SDL_GetTicks; }

void poll(brelion* game, unsigned now_ms) {
    if (s_role == ROLE_NONE) return;
    s_now_ms = now_ms;
    s_poll_started_ms = s_clock();
    if (s_phase == PHASE_DISCOVERING && s_probe != ENET_SOCKET_NULL) poll_discovery(game, now_ms);
    if (s_host) service(game);
    if (s_host) drop_silent_peers(game);
    if (s_host) send_beats();
    if (s_role == ROLE_HOST) broadcast_lobby_if_changed(game);
    if (s_role == ROLE_CLIENT) {
        flush_turns();
        // a machine behind the host's pace (a slow start, a slow frame) catches up a few
        // ticks a frame, so that slow drawing cannot leave it ever further behind
        for (int i = 0; i < CATCH_UP_PER_FRAME && s_running && game && game->status == STATUS_SPLIT_MATCH &&
                        s_next_set - s_next_run > (uint32_t)s_delay + 1 && !out_of_time();
             ++i)
            run_due_set(game);
    }
    if (s_host) enet_host_flush(s_host);
    count_bytes();
    // a session whose game left the split-screen screens is over
    if (game && game->status != STATUS_SPLIT_JOIN && game->status != STATUS_SPLIT_MAP &&
        game->status != STATUS_SPLIT_MATCH && game->status != STATUS_SPLIT_OVER)
        close(game);
}

int role() { return s_role; }
int phase() { return s_phase; }

bool in_match() { return s_role != ROLE_NONE && s_running; }

void tick(brelion* game) {
    if (!game || !s_running) return;
    if (s_role == ROLE_HOST) {
        while (s_next_set < s_next_run + (uint32_t)s_delay + 1) publish_set();
        if (s_host) enet_host_flush(s_host);
    }
    run_due_set(game);
}

bool handle_key_down(brelion* game, SDL_Keycode key) {
    if (!game) return false;
    const int status = game->status;
    if (s_role == ROLE_NONE) {
        if (status != STATUS_SPLIT_JOIN) return false;
        if (key == SDLK_h) {
            host(game, 0);
            return true;
        }
        if (key == SDLK_n) {
            join(game, nullptr, 0);
            return true;
        }
        return false;
    }
    if (key == SDLK_h || key == SDLK_n) return status == STATUS_SPLIT_JOIN;
    if (s_role == ROLE_CLIENT && s_phase == PHASE_CLOSED) {
        // the host is gone: the result stays up until the player leaves it
        if (key == SDLK_ESCAPE || is_confirm(key)) leave_to_menu(game);
        return true;
    }
    if (status == STATUS_SPLIT_JOIN) {
        if (key == SDLK_ESCAPE) {
            close(game);
            return false; // the join screen goes back to the menu as always
        }
        int seat = split_screen_menu::keyboard_seat_joined_by(key);
        if (s_role == ROLE_HOST) {
            if (seat >= 0) room_for_host_seat(split_screen_menu::KEYBOARD_SEATS[seat].source);
            return false; // the host's seats join as on one machine
        }
        // until the host answers, seats join here and come along once it does
        if (seat >= 0 && s_phase != PHASE_LOBBY) return false;
        if (seat >= 0) send_seat(split_screen_menu::KEYBOARD_SEATS[seat].source);
        return true; // a client neither starts nor picks the map
    }
    if (status == STATUS_SPLIT_MAP) {
        if (s_role != ROLE_HOST) return true;
        // online maps are the catalogue's: the custom stage is this machine's own
        if (key == SDLK_LEFT || key == SDLK_a) game->map_cursor = split_screen_menu::map_cursor_back(game->map_cursor, false);
        else if (key == SDLK_RIGHT || key == SDLK_d) game->map_cursor = split_screen_menu::map_cursor_forward(game->map_cursor, false);
        else if (is_confirm(key)) host_start(game, game->map_cursor);
        else return false;
        return true;
    }
    if (status == STATUS_SPLIT_MATCH || status == STATUS_SPLIT_OVER) {
        if (key == SDLK_ESCAPE) {
            leave_to_menu(game);
            return true;
        }
        if (status == STATUS_SPLIT_OVER) {
            if (is_confirm(key) && s_role == ROLE_HOST) host_start(game, s_map);
            return true;
        }
        int dir = 0;
        int slot = split_screen_match::steering_for_key(key, dir);
        if (slot >= 0) local_turn(slot, dir);
        return true;
    }
    return false;
}

bool handle_controller_button_down(brelion* game, const SDL_ControllerButtonEvent& event) {
    if (!game || s_role == ROLE_NONE) return false;
    const int status = game->status;
    const int b = event.button;
    const bool back = b == SDL_CONTROLLER_BUTTON_B || b == SDL_CONTROLLER_BUTTON_START;
    if (s_role == ROLE_CLIENT && s_phase == PHASE_CLOSED) {
        if (back || b == SDL_CONTROLLER_BUTTON_A) leave_to_menu(game);
        return true;
    }
    if (status == STATUS_SPLIT_JOIN) {
        if (b == SDL_CONTROLLER_BUTTON_B) {
            close(game);
            return false;
        }
        int index = controller_input::slot_of_instance(event.which);
        if (s_role == ROLE_HOST) {
            if (b == SDL_CONTROLLER_BUTTON_A && index >= 0) room_for_host_seat(index);
            return false;
        }
        if (b == SDL_CONTROLLER_BUTTON_A && s_phase != PHASE_LOBBY) return false;
        if (b == SDL_CONTROLLER_BUTTON_A && index >= 0) send_seat(index);
        return true;
    }
    if (status == STATUS_SPLIT_MAP) {
        if (s_role != ROLE_HOST) return true;
        if (b == SDL_CONTROLLER_BUTTON_A) host_start(game, game->map_cursor);
        else if (b == SDL_CONTROLLER_BUTTON_LEFTSHOULDER || b == SDL_CONTROLLER_BUTTON_DPAD_LEFT)
            game->map_cursor = split_screen_menu::map_cursor_back(game->map_cursor, false);
        else if (b == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER || b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
            game->map_cursor = split_screen_menu::map_cursor_forward(game->map_cursor, false);
        else return false;
        return true;
    }
    if (status == STATUS_SPLIT_MATCH || status == STATUS_SPLIT_OVER) {
        int dir = 0;
        int slot = status == STATUS_SPLIT_MATCH ? split_screen_match::steering_for_button(event, dir) : -1;
        if (slot >= 0) {
            local_turn(slot, dir);
        } else if (back) {
            leave_to_menu(game);
        } else if (status == STATUS_SPLIT_OVER && b == SDL_CONTROLLER_BUTTON_A && s_role == ROLE_HOST) {
            host_start(game, s_map);
        }
        return true;
    }
    return false;
}

namespace {

int connected_machines() { return welcomed_machines(); }

void session_line(brelion* game, char* out, int size) {
    if (s_role == ROLE_HOST) {
        int n = connected_machines();
        std::snprintf(out, size, "HOSTING ON PORT %d - %d OTHER MACHINE%s", s_port, n, n == 1 ? "" : "S");
        return;
    }
    switch (s_phase) {
    case PHASE_DISCOVERING: std::snprintf(out, size, "LOOKING FOR A GAME ON THE LAN, PORT %d", s_port); break;
    case PHASE_CONNECTING: std::snprintf(out, size, "CONNECTING TO %s", s_target_name); break;
    case PHASE_LOBBY:
        if (s_host_phase == PHASE_MAP)
            std::snprintf(out, size, "THE HOST CHOOSES THE MAP: %s", split_screen_menu::map_name(s_host_cursor));
        else
            std::snprintf(out, size, "MACHINE %d ON %s - THE HOST STARTS", s_me + 1, s_target_name);
        break;
    default: out[0] = '\0'; break;
    }
    (void)game;
}

} // namespace

void print_overlay(brelion* game) {
    if (!game) return;
    const int status = game->status;
    char line[MESSAGE_SIZE];
    if (status == STATUS_SPLIT_JOIN && game->actual_stage == STAGE_MENU) {
        begin_2d();
        // over the menu battle, like the rest of the join screen
        backed_text lines;
        if (s_role == ROLE_NONE) {
            lines.add("[H] HOST AN ONLINE GAME   [N] JOIN ONE ON THE LAN", 60, 205, 1.1f, 255, 255, 0, 220);
        } else {
            session_line(game, line, sizeof line);
            lines.add(line, 60, 205, 1.1f, 0, 255, 255, 240);
        }
        lines.next_panel();
        if (s_message[0]) lines.add(s_message, 10, 6, 1.1f, 255, 120, 120, 240);
        lines.draw();
        end_2d();
        return;
    }
    if (status == STATUS_SPLIT_MAP) {
        // the host chooses the map: a machine that leaves meanwhile is named under the keys
        if (s_role == ROLE_NONE || !s_message[0]) return;
        begin_2d();
        draw_hud_text(s_message, 10, 6, 1.1f, 255, 120, 120, 240);
        end_2d();
        return;
    }
    if (game->actual_stage != STAGE_SPLIT || (status != STATUS_SPLIT_MATCH && status != STATUS_SPLIT_OVER)) return;
    if (s_role == ROLE_NONE) return;
    begin_2d();
    // the players of other machines, each in its slot's colour
    float x = 10.0f;
    bool any = false;
    for (int i = 0; i < SLOTS; ++i) {
        int source = split_screen_menu::slot_input_source(i);
        int owner = split_screen_menu::remote_machine_of(source);
        if (owner < 0) continue;
        if (!any) {
            draw_hud_text("ONLINE:", x, 6, 1.1f, 220, 220, 220, 230);
            x += 60.0f;
            any = true;
        }
        std::snprintf(line, sizeof line, "P%d MACHINE %d%s", i + 1, owner + 1,
                      split_screen_match::colision_for_slot(i) == 1 ? " OUT" : "");
        const int* c = split_screen_menu::SLOT_COLORS[i];
        draw_hud_text(line, x, 6, 1.1f, c[0], c[1], c[2], 230);
        x += 7.0f * 1.1f * (float)std::strlen(line) + 12.0f;
    }
    if (s_message[0]) draw_hud_text(s_message, 10, 20, 1.1f, 255, 120, 120, 240);
    end_2d();
}

const char* result_keys() {
    if (s_role == ROLE_HOST) return split_screen_match::RESULT_KEYS;
    if (s_role != ROLE_CLIENT) return nullptr;
    // only the host starts the next race; once it is gone either key leaves
    return s_phase == PHASE_CLOSED ? "ENTER OR ESC MENU" : "WAITING FOR HOST   ESC LEAVE";
}

const char* message() { return s_message; }

const counters& stats() { return s_stats; }

int slot_owner(int slot) { return slot >= 0 && slot < SLOTS ? entry_of(slot).owner : MACHINE_NONE; }

void begin_for_test(brelion* game, int role) {
    forget_session();
    s_role = role == ROLE_HOST ? ROLE_HOST : ROLE_CLIENT;
    s_message[0] = '\0';
    if (s_role == ROLE_HOST) {
        s_machines[0].present = true;
        s_me = 0;
    } else {
        s_me = 1;
        s_phase = PHASE_LOBBY;
        split_screen_menu::reset(game);
    }
}

void receive_for_test(brelion* game, int from, const uint8_t* data, size_t size) {
    if (s_role == ROLE_HOST) {
        if (from >= 1 && from < MAX_MACHINES && !s_machines[from].present) s_machines[from].present = true;
        host_receive(game, from, nullptr, data, size);
    } else if (s_role == ROLE_CLIENT) {
        client_receive(game, data, size);
    }
}

} // namespace net_match
