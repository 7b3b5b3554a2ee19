// net_match.h - the split-screen match between machines: hosting, joining, lockstep turns, checksums and faults, over ENet.
#pragma once

#include <SDL.h>

#include <cstdint>

class brelion;

// One machine hosts (machine 0): it owns the four slots, the map and the clock. Every
// other machine brings its local seats into those slots. During a match only turns
// travel: the host gathers every machine's turns into one set per tick, sends the set
// out ahead of time by the input delay, and every machine runs the same split-screen
// tick on the same sets. The network is polled once a frame and never waited for.
namespace net_match {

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
constexpr unsigned DISCOVERY_MS = 3000;   // how long --join without an address looks around
constexpr unsigned PROBE_EVERY_MS = 500;
constexpr unsigned POLL_BUDGET_MS = 8;    // network work one frame may take; the rest waits for the next

// What the command line asked for.
struct request {
    int role = ROLE_NONE;
    int port = 0;            // 0 for the default port
    char address[128] = {};  // empty: find a game on the LAN
};
// Reads --host [PORT] and --join [ADDRESS][:PORT]. False, with a one-line reason in
// error, for a bad port, an address too long, or both switches at once.
bool parse_args(int argc, char** argv, request& out, char* error, int error_size);

// Starts hosting on the port (0: the default); false with a message when the port cannot
// be opened. The game should be on the join screen.
bool host(brelion* game, int port);
// Joins the host at address:port (0: the default port), or, with an empty or null
// address, the first game that answers a broadcast on the port.
bool join(brelion* game, const char* address, int port);
// Where join without an address sends its question; the broadcast address unless a test
// keeps it on the loopback address.
void set_discovery_target(const char* address);
// Leaves the online game: the host tells every machine it ends, a client hangs up.
void close(brelion* game);
// close, for the end of the program.
void shutdown();

// Once a frame, with the time in milliseconds: takes in what the network brought, as much as
// fits in POLL_BUDGET_MS, sends what is due, and lets a machine that fell behind catch up.
void poll(brelion* game, unsigned now_ms);
// The clock a poll measures its own work with, in milliseconds: SDL_GetTicks unless a test
// hands in its own; null restores SDL_GetTicks.
void set_clock(unsigned (*clock_ms)());

int role();
int phase();
// True while this machine plays an online match (status 23 or 24 run by the host's sets).
bool in_match();
// One game tick of an online match, run by the game's tick in status 23: the host sends
// out the set of a later tick and runs the set due now; another machine runs the next
// set once it has it and otherwise waits.
void tick(brelion* game);

// Keys and controller buttons of the split-screen states while online, and the keys that
// host or join from the join screen; true when the press was used here.
bool handle_key_down(brelion* game, SDL_Keycode key);
bool handle_controller_button_down(brelion* game, const SDL_ControllerButtonEvent& event);

// The online lines over the join screen and the match: keys to host and join, the
// session's state or last message, the remote players.
void print_overlay(brelion* game);

// The key line under an online match's result on this machine; null when not online.
const char* result_keys();

// The last message for the player ("" for none).
const char* message();

struct counters {
    unsigned dropped = 0;          // packets refused by the reader or the session's checks
    unsigned untimely = 0;         // of those, packets that made no sense in the session's phase
    unsigned matches_started = 0;  // matches started here (each builds a field) since the program began
    unsigned ticks_run = 0;        // ticks of the current match run here
    unsigned sets_waited = 0;      // ticks the game wanted to run but had no set for yet
    unsigned latency_ticks = 0;    // sum over this machine's turns of the ticks they waited
    unsigned latency_turns = 0;    // how many turns that sum covers
    unsigned bytes_sent = 0;       // UDP payload bytes, ENet's headers included
    unsigned bytes_received = 0;
    unsigned match_bytes_sent = 0; // the same, from the start of the last match to its end
    unsigned match_bytes_received = 0;
    int matches_over = 0;          // matches that ended here since the session began
    int last_winner = -1;          // winner of the last match that ended here
    uint32_t last_checksum = 0;    // state checksum at that end
    unsigned last_tick = 0;        // ticks that match ran
};
const counters& stats();

// The session's slot table as the host keeps it: which machine holds each slot (0xFF for
// none), for tests.
int slot_owner(int slot);

// A session without a network, for the packet fuzzer: a host with nobody connected yet, or
// a client already welcomed as machine 1. Packets it sends go nowhere.
void begin_for_test(brelion* game, int role);
// Hands one packet to the session as if it came from machine `from` (the host's view) or
// from the host (a client's view).
void receive_for_test(brelion* game, int from, const uint8_t* data, size_t size);

} // namespace net_match
