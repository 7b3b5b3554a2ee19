// net_packet.h - every message of an online match as bytes: one checked writer and one checked reader.
#pragma once

#include <cstddef>
#include <cstdint>

// Pure: no sockets, no game state. Every field is range-checked on the way in and
// on the way out, so a packet that decodes is one the game could have sent.
namespace net_packet {

// Raised whenever a packet's layout or meaning changes; machines of two versions refuse each other.
constexpr uint16_t PROTOCOL_VERSION = 3;
constexpr uint32_t MAGIC = 0x4E4C5242; // "BRLN" in little-endian order
constexpr int DEFAULT_PORT = 27411;

constexpr int SLOTS = 4;
constexpr int MAX_MACHINES = 4;          // the host (machine 0) and up to three others
constexpr uint8_t MACHINE_NONE = 0xFF;   // owner of an empty slot
constexpr int MAX_TURNS_PER_TICK = 3;    // turns of one slot in one tick's set
constexpr int MAX_TURNS_PER_PACKET = 8;  // turns a machine sends in one packet
constexpr int MAX_MAP = 24;              // online matches run on the catalogue only
constexpr int MAX_DELAY = 4;             // ticks of input delay
constexpr size_t MAX_PACKET = 32;        // no packet is longer

// Local input sources a slot may come from on its own machine (split_screen_menu's codes).
constexpr int SOURCE_MIN = -5;
constexpr int SOURCE_MAX = 3;
constexpr int SOURCE_EMPTY = -2;
// Computer players: only the host adds them, so in a slot table they belong to machine 0, and no
// machine asks for one as a seat of its own.
constexpr int SOURCE_COMPUTER_EASY = -6;
constexpr int SOURCE_COMPUTER_HARD = -7;
constexpr bool is_computer_source(int source) {
    return source == SOURCE_COMPUTER_EASY || source == SOURCE_COMPUTER_HARD;
}

enum type : uint8_t {
    HELLO = 1,   // machine -> host: magic, version
    WELCOME,     // host -> machine: the machine number it got
    REFUSE,      // host -> machine: why not, and the host's version
    SEAT,        // machine -> host: one of its local seats joins or leaves
    LOBBY,       // host -> all: join or map screen, map cursor, who holds each slot
    START,       // host -> all: map, pace, input delay, match number, the slots, the computer players' seed
    TURNS,       // machine -> host: numbered batch of turns of its own slots
    TICKSET,     // host -> all: the turns of every slot for one tick, slots put out
    CHECKSUM,    // machine -> host: match state checksum after a tick
    END,         // host -> all: the match ends, why, and the winner
    PROBE,       // anyone -> broadcast: is there a game on this port?
    ANSWER,      // host -> prober: yes, with its version
    BEAT,        // anyone -> its peers, unreliable, a few times a second: still here
    OUT,         // host -> one machine: its players are out of the match, and why
    NOTICE,      // host -> machines: what happened to a machine or its seats
    TYPE_LAST = NOTICE,
};

constexpr uint8_t REFUSE_VERSION = 1;
constexpr uint8_t REFUSE_FULL = 2;
constexpr uint8_t REFUSE_RUNNING = 3;

constexpr uint8_t END_HOST_LEFT = 2;  // the host closed the game (1 was a draw for differing matches)

constexpr uint8_t OUT_MISMATCH = 1;   // the machine's match differs from the host's

constexpr uint8_t NOTICE_LEFT = 1;       // machine `machine` left the game, its players with it
constexpr uint8_t NOTICE_NO_SEAT = 2;    // to a machine: its seat was refused, it holds all the slots it may
constexpr uint8_t NOTICE_MADE_ROOM = 3;  // to a machine: one of its players gave a slot to machine `machine`

constexpr uint8_t PHASE_JOIN = 0;
constexpr uint8_t PHASE_MAP = 1;

struct slot_entry {
    uint8_t owner = MACHINE_NONE; // machine number 0..3, MACHINE_NONE when empty
    int8_t source = SOURCE_EMPTY; // the seat on its owner's machine
};

// One decoded packet; only the fields of its type mean anything.
struct packet {
    uint8_t type = 0;
    uint16_t version = 0;     // HELLO, REFUSE, PROBE, ANSWER
    uint8_t machine = 0;      // WELCOME, NOTICE
    uint8_t reason = 0;       // REFUSE, END, OUT, NOTICE
    int8_t source = 0;        // SEAT
    uint8_t phase = 0;        // LOBBY
    int8_t map_cursor = -1;   // LOBBY: -1 random, 0..MAX_MAP
    slot_entry slots[SLOTS];  // LOBBY, START
    uint8_t map = 0;          // START
    uint8_t difficulty = 0;   // START: 0 easy, 1 hard (the tick pace)
    uint8_t delay = 1;        // START: 1..MAX_DELAY
    uint8_t match = 0;        // START: counts the host's matches, so a retry is a new match
    uint32_t seed = 0;        // START: seeds the computer players' choices alike on every machine
    uint32_t seq = 0;         // TURNS: 1, 2, 3, ... per machine and match
    uint8_t turn_count = 0;   // TURNS: 1..MAX_TURNS_PER_PACKET
    uint8_t turns[MAX_TURNS_PER_PACKET] = {}; // TURNS: slot * 2 + (1 right, 0 left)
    uint32_t tick = 0;        // TICKSET, CHECKSUM
    uint8_t out_mask = 0;     // TICKSET: slots put out of the match at this tick
    uint8_t slot_turns[SLOTS] = {}; // TICKSET: packed turns of each slot (pack_turns)
    uint32_t checksum = 0;    // CHECKSUM
    int8_t winner = -1;       // END: -1 draw, 0..3
    uint16_t port = 0;        // ANSWER
};

// Writes the packet into out (at least MAX_PACKET bytes); returns its length, 0 when a
// field is out of range (nothing valid is ever refused).
size_t encode(const packet& p, uint8_t* out, size_t capacity);
// Reads one packet; false when the length, the type or any field is wrong.
bool decode(const uint8_t* data, size_t size, packet& out);

// A slot's turns in one tick as a byte: bits 0-1 the count (0..3), bit 2 + i set when turn
// i is a right turn; every other bit is 0. dirs hold TURN_LEFT (0) or TURN_RIGHT (1).
uint8_t pack_turns(const int* dirs, int count);
// Back to the turns; -1 for a byte pack_turns never makes.
int unpack_turns(uint8_t packed, int dirs[MAX_TURNS_PER_TICK]);

// Short helpers for the common packets.
packet make(uint8_t type);

} // namespace net_packet
