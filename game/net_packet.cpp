// net_packet.cpp - the byte layout of the online match's packets, little-endian, checked both ways.
#include "net_packet.h"

namespace net_packet {

namespace {

// Appends bytes up to capacity. Once a byte does not fit, ok turns false and later bytes are
// dropped, so encode checks ok only once, at the end.
struct writer {
    uint8_t* out;
    size_t capacity;
    size_t at = 0;
    bool ok = true;

    void u8(unsigned v) {
        if (at >= capacity) {
            ok = false;
            return;
        }
        out[at++] = (uint8_t)v;
    }
    // Little-endian: u16(0x1234) writes 0x34 then 0x12, and u32 writes its low half first.
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
};

// Reading past the end returns 0 and clears ok. Callers keep going, and decode rejects the packet
// through done().
struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool ok = true;

    unsigned u8() {
        if (at >= size) {
            ok = false;
            return 0;
        }
        return data[at++];
    }
    int s8() { return (int8_t)u8(); }
    unsigned u16() {
        // The low byte is read into its own variable first, because the operands of | may be
        // evaluated in either order and the bytes could come out swapped.
        unsigned lo = u8();
        return lo | (u8() << 8);
    }
    uint32_t u32() {
        uint32_t lo = u16();
        return lo | ((uint32_t)u16() << 16);
    }
    // Requires every byte to be used, so a packet with trailing bytes is refused.
    bool done() const { return ok && at == size; }
};

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

// An empty owner needs SOURCE_EMPTY, a computer source needs owner 0, and any other entry needs an
// owner below MAX_MACHINES and a local source that is not empty. For example, {owner 2, source -6}
// and {0xFF, source 1} both fail.
bool valid_entry(const slot_entry& e) {
    if (e.owner == MACHINE_NONE) return e.source == SOURCE_EMPTY;
    if (is_computer_source(e.source)) return e.owner == 0;
    return e.owner < MAX_MACHINES && in_range(e.source, SOURCE_MIN, SOURCE_MAX) && e.source != SOURCE_EMPTY;
}

// A seat sits in one slot at most.
bool valid_table(const slot_entry* slots) {
    // Each slot is compared with the slots before it. Empty slots never conflict, and the same
    // source on two different machines is allowed.
    for (int i = 0; i < SLOTS; ++i) {
        if (!valid_entry(slots[i])) return false;
        for (int j = 0; j < i; ++j)
            if (slots[i].owner != MACHINE_NONE && slots[i].owner == slots[j].owner && slots[i].source == slots[j].source)
                return false;
    }
    return true;
}

// Whether every field of the packet's type is in its range.
bool valid(const packet& p) {
    // The same check runs in encode and decode, so a packet that decodes would also encode.
    switch (p.type) {
    case HELLO:
    case PROBE: return true;
    case WELCOME: return in_range(p.machine, 1, MAX_MACHINES - 1);
    case REFUSE: return in_range(p.reason, REFUSE_VERSION, REFUSE_RUNNING);
    case SEAT: return in_range(p.source, SOURCE_MIN, SOURCE_MAX) && p.source != SOURCE_EMPTY;
    case LOBBY: return p.phase <= PHASE_MAP && in_range(p.map_cursor, -1, MAX_MAP) && valid_table(p.slots);
    case START:
        return p.map <= MAX_MAP && p.difficulty <= 1 && in_range(p.delay, 1, MAX_DELAY) && valid_table(p.slots);
    case TURNS:
        // seq starts at 1, so 0 is refused. Each turn is slot * 2 + direction, so it must stay
        // below SLOTS * 2 = 8.
        if (p.seq == 0 || !in_range(p.turn_count, 1, MAX_TURNS_PER_PACKET)) return false;
        for (int i = 0; i < p.turn_count; ++i)
            if (p.turns[i] >= SLOTS * 2) return false;
        return true;
    case TICKSET:
        // Only the low SLOTS bits may be set; with 4 slots the mask is below 16. Each slot's byte
        // must be one that pack_turns makes.
        if (p.out_mask >= (1u << SLOTS)) return false;
        for (uint8_t t : p.slot_turns) {
            int dirs[MAX_TURNS_PER_TICK];
            if (unpack_turns(t, dirs) < 0) return false;
        }
        return true;
    case CHECKSUM:
    case BEAT: return true;
    case END: return p.reason == END_HOST_LEFT && in_range(p.winner, -1, SLOTS - 1);
    case OUT: return p.reason == OUT_MISMATCH;
    case ANSWER: return p.port != 0;
    case NOTICE: return in_range(p.reason, NOTICE_LEFT, NOTICE_MADE_ROOM) && p.machine < MAX_MACHINES;
    default: return false;
    }
}

// Each slot takes two bytes, owner then source, so a table is 8 bytes.
void write_slots(writer& w, const slot_entry* slots) {
    for (int i = 0; i < SLOTS; ++i) {
        w.u8(slots[i].owner);
        w.u8((uint8_t)slots[i].source);
    }
}

void read_slots(reader& r, slot_entry* slots) {
    for (int i = 0; i < SLOTS; ++i) {
        slots[i].owner = (uint8_t)r.u8();
        slots[i].source = (int8_t)r.s8();
    }
}

} // namespace

packet make(uint8_t type) {
    packet p;
    p.type = type;
    p.version = PROTOCOL_VERSION;
    return p;
}

// The count is clamped to 0..3, and any nonzero direction counts as right. For dirs {1,0,1} with
// count 3, the byte is 3 | 1<<2 | 1<<4 = 23.
uint8_t pack_turns(const int* dirs, int count) {
    if (count < 0) count = 0;
    if (count > MAX_TURNS_PER_TICK) count = MAX_TURNS_PER_TICK;
    uint8_t b = (uint8_t)count;
    for (int i = 0; i < count; ++i)
        if (dirs[i] != 0) b |= (uint8_t)(1u << (2 + i));
    return b;
}

// The count is the low two bits, and every bit from 2 + count upward must be 0. For 23 the count
// is 3, 23 >> 5 is 0, and dirs become 1,0,1. For 8 the count is 0 and 8 >> 2 is 2, so it returns
// -1.
int unpack_turns(uint8_t packed, int dirs[MAX_TURNS_PER_TICK]) {
    int count = packed & 3;
    if (packed >> (2 + count)) return -1; // direction bits beyond the count, or the top bits
    for (int i = 0; i < count; ++i) dirs[i] = (packed >> (2 + i)) & 1;
    return count;
}

size_t encode(const packet& p, uint8_t* out, size_t capacity) {
    if (!out || !valid(p)) return 0;
    // Capacity is capped at MAX_PACKET, so even a larger buffer never gets a longer packet.
    writer w{out, capacity < MAX_PACKET ? capacity : MAX_PACKET};
    w.u8(p.type);
    switch (p.type) {
    case HELLO:
    case PROBE:
        w.u32(MAGIC);
        w.u16(p.version);
        break;
    case WELCOME: w.u8(p.machine); break;
    case REFUSE:
        w.u8(p.reason);
        w.u16(p.version);
        break;
    case SEAT: w.u8((uint8_t)p.source); break;
    case LOBBY:
        w.u8(p.phase);
        // A cursor of -1 goes out as 0xFF, and decode's s8 turns it back into -1.
        w.u8((uint8_t)p.map_cursor);
        write_slots(w, p.slots);
        break;
    case START:
        w.u8(p.map);
        w.u8(p.difficulty);
        w.u8(p.delay);
        w.u8(p.match);
        write_slots(w, p.slots);
        w.u32(p.seed);
        break;
    case TURNS:
        w.u32(p.seq);
        w.u8(p.turn_count);
        for (int i = 0; i < p.turn_count; ++i) w.u8(p.turns[i]);
        break;
    case TICKSET:
        w.u32(p.tick);
        w.u8(p.out_mask);
        for (uint8_t t : p.slot_turns) w.u8(t);
        break;
    case CHECKSUM:
        w.u32(p.tick);
        w.u32(p.checksum);
        break;
    case BEAT: break;
    case END:
        w.u8(p.reason);
        w.u8((uint8_t)p.winner);
        break;
    case OUT: w.u8(p.reason); break;
    case ANSWER:
        w.u32(MAGIC);
        w.u16(p.version);
        w.u16(p.port);
        break;
    case NOTICE:
        w.u8(p.reason);
        w.u8(p.machine);
        break;
    default: return 0;
    }
    return w.ok ? w.at : 0;
}

// The packet is built in a local and copied to out only on success, so out is left unchanged when
// decoding fails.
bool decode(const uint8_t* data, size_t size, packet& out) {
    if (!data || size == 0 || size > MAX_PACKET) return false;
    reader r{data, size};
    packet p;
    p.type = (uint8_t)r.u8();
    switch (p.type) {
    case HELLO:
    case PROBE:
        if (r.u32() != MAGIC) return false;
        p.version = (uint16_t)r.u16();
        break;
    case WELCOME: p.machine = (uint8_t)r.u8(); break;
    case REFUSE:
        p.reason = (uint8_t)r.u8();
        p.version = (uint16_t)r.u16();
        break;
    case SEAT: p.source = (int8_t)r.s8(); break;
    case LOBBY:
        p.phase = (uint8_t)r.u8();
        p.map_cursor = (int8_t)r.s8();
        read_slots(r, p.slots);
        break;
    case START:
        p.map = (uint8_t)r.u8();
        p.difficulty = (uint8_t)r.u8();
        p.delay = (uint8_t)r.u8();
        p.match = (uint8_t)r.u8();
        read_slots(r, p.slots);
        p.seed = r.u32();
        break;
    case TURNS:
        p.seq = r.u32();
        p.turn_count = (uint8_t)r.u8();
        // Checked before the loop, so a count byte of up to 255 cannot overrun turns.
        if (p.turn_count > MAX_TURNS_PER_PACKET) return false;
        for (int i = 0; i < p.turn_count; ++i) p.turns[i] = (uint8_t)r.u8();
        break;
    case TICKSET:
        p.tick = r.u32();
        p.out_mask = (uint8_t)r.u8();
        for (uint8_t& t : p.slot_turns) t = (uint8_t)r.u8();
        break;
    case CHECKSUM:
        p.tick = r.u32();
        p.checksum = r.u32();
        break;
    case BEAT: break;
    case END:
        p.reason = (uint8_t)r.u8();
        p.winner = (int8_t)r.s8();
        break;
    case OUT: p.reason = (uint8_t)r.u8(); break;
    case ANSWER:
        if (r.u32() != MAGIC) return false;
        p.version = (uint16_t)r.u16();
        p.port = (uint16_t)r.u16();
        break;
    case NOTICE:
        p.reason = (uint8_t)r.u8();
        p.machine = (uint8_t)r.u8();
        break;
    default: return false;
    }
    // Both the length and the ranges must be exact. A short packet fails here, because its reads
    // cleared ok.
    if (!r.done() || !valid(p)) return false;
    out = p;
    return true;
}

} // namespace net_packet
