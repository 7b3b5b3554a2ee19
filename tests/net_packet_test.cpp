// The online match's packet reader and writer: every type both ways, and every kind of bad packet refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net_packet.h"

namespace {

using namespace net_packet;
using bytes = std::vector<uint8_t>;

// Returns only the first n bytes that encode wrote, so a packet the writer refuses comes back as
// an empty vector; the later tests rely on that empty result.
bytes encoded(const packet& p) {
    uint8_t buf[MAX_PACKET];
    size_t n = encode(p, buf, sizeof buf);
    return bytes(buf, buf + n);
}

// Decodes into a local packet and copies it out only on success, so a failed decode leaves the
// caller's packet as it was; pass no pointer to check acceptance alone.
bool decodes(const bytes& b, packet* out = nullptr) {
    packet p;
    bool ok = decode(b.data(), b.size(), p);
    if (ok && out) *out = p;
    return ok;
}

// One valid packet of every type.
std::vector<packet> every_type() {
    // The order matters: fields_read_back reaches START as all[5], TICKSET as all[7], CHECKSUM as
    // all[8] and HELLO as all[0], so inserting a type earlier shifts those indices.
    std::vector<packet> all;
    all.push_back(make(HELLO));
    packet w = make(WELCOME);
    w.machine = 3;
    all.push_back(w);
    packet r = make(REFUSE);
    r.reason = REFUSE_RUNNING;
    all.push_back(r);
    packet s = make(SEAT);
    // -5 is accepted here, while the refusal table rejects -6, -7 and -8 as seat sources.
    s.source = -5;
    all.push_back(s);
    packet l = make(LOBBY);
    l.phase = PHASE_MAP;
    // 24 is the highest cursor the reader takes; the table refuses 25.
    l.map_cursor = 24;
    l.slots[0] = {0, -1};
    l.slots[2] = {2, 3};
    all.push_back(l);
    packet st = make(START);
    st.map = 7;
    st.difficulty = 1;
    st.delay = 2;
    st.match = 255;
    st.slots[1] = {1, -3};
    st.slots[2] = {0, SOURCE_COMPUTER_HARD};
    st.slots[3] = {1, -4};
    st.seed = 0xC0FFEE42;
    all.push_back(st);
    packet t = make(TURNS);
    // An all-ones seq exercises the full four bytes; seq 0 is refused.
    t.seq = 0xFFFFFFFF;
    // At the maximum count; the table refuses a count of 9.
    t.turn_count = MAX_TURNS_PER_PACKET;
    for (int i = 0; i < MAX_TURNS_PER_PACKET; ++i) t.turns[i] = (uint8_t)i;
    all.push_back(t);
    packet ts = make(TICKSET);
    ts.tick = 123456;
    // 0x9 puts slots 0 and 3 out.
    ts.out_mask = 0x9;
    const int dirs[3] = {1, 0, 1};
    // Turns pack as the count in the low two bits and one direction per bit from bit 2 upward:
    // {1,0,1} gives 3 | 0x04 | 0x10 = 0x17, and {1} alone gives 0x05.
    ts.slot_turns[0] = pack_turns(dirs, 3);
    ts.slot_turns[2] = pack_turns(dirs, 1);
    all.push_back(ts);
    packet c = make(CHECKSUM);
    c.tick = 64;
    c.checksum = 0xDEADBEEF;
    all.push_back(c);
    packet e = make(END);
    e.reason = END_HOST_LEFT;
    e.winner = 3;
    all.push_back(e);
    all.push_back(make(PROBE));
    packet a = make(ANSWER);
    // The top port value; the table refuses port 0.
    a.port = 65535;
    all.push_back(a);
    all.push_back(make(BEAT));
    packet o = make(OUT);
    o.reason = OUT_MISMATCH;
    all.push_back(o);
    packet n = make(NOTICE);
    n.reason = NOTICE_MADE_ROOM;
    n.machine = 3;
    all.push_back(n);
    return all;
}

TEST(net_packet, every_type_reads_back_as_written) {
    for (const packet& p : every_type()) {
        bytes b = encoded(p);
        // An empty encoding means the writer refused a packet the test believes valid.
        ASSERT_FALSE(b.empty()) << "type " << (int)p.type;
        ASSERT_LE(b.size(), MAX_PACKET);
        packet q;
        ASSERT_TRUE(decodes(b, &q)) << "type " << (int)p.type;
        // Re-encoding the decoded packet must give identical bytes, so any field the reader drops
        // or misreads shows up without listing fields per type.
        EXPECT_EQ(encoded(q), b) << "type " << (int)p.type;
        // one byte short or one byte more is refused
        bytes shorter(b.begin(), b.end() - 1);
        bytes longer = b;
        longer.push_back(0);
        // For a one-byte packet, shorter is empty, and the empty case is already covered by the
        // refusal table.
        if (!shorter.empty()) {
            EXPECT_FALSE(decodes(shorter)) << "type " << (int)p.type;
        }
        EXPECT_FALSE(decodes(longer)) << "type " << (int)p.type;
    }
}

TEST(net_packet, fields_read_back) {
    std::vector<packet> all = every_type();
    packet q;
    ASSERT_TRUE(decodes(encoded(all[5]), &q));
    EXPECT_EQ(q.map, 7);
    EXPECT_EQ(q.delay, 2);
    EXPECT_EQ(q.match, 255);
    EXPECT_EQ(q.slots[3].owner, 1);
    EXPECT_EQ(q.slots[3].source, -4);
    // Slot 0 of START was never assigned above, so it must read back as MACHINE_NONE.
    EXPECT_EQ(q.slots[0].owner, MACHINE_NONE);
    ASSERT_TRUE(decodes(encoded(all[7]), &q));
    EXPECT_EQ(q.tick, 123456u);
    EXPECT_EQ(q.out_mask, 0x9);
    ASSERT_TRUE(decodes(encoded(all[8]), &q));
    EXPECT_EQ(q.checksum, 0xDEADBEEFu);
    ASSERT_TRUE(decodes(encoded(all[0]), &q));
    // make(HELLO) fills in the version by itself; the test never sets it.
    EXPECT_EQ(q.version, PROTOCOL_VERSION);
}

// A valid packet with one byte changed, and what the reader must say about it.
TEST(net_packet, out_of_range_fields_are_refused) {
    struct row {
        const char* what;
        bytes data;
    };
    // Each row is hand-built in wire order. A lobby is type, phase, cursor, then four owner/source
    // pairs, with 255 and 0xFE as an empty slot. A TURNS packet is type, four seq bytes (1,0,0,0
    // reads as 1), count, then turn bytes of slot*2+dir, so 8 is slot 4.
    const row rows[] = {
        {"empty", {}},
        {"unknown type", {0}},
        {"type past the last", {TYPE_LAST + 1, 0}},
        {"hello with another magic", {HELLO, 'X', 'R', 'L', 'N', 1, 0}},
        {"welcome as machine 0", {WELCOME, 0}},
        {"welcome as machine 4", {WELCOME, 4}},
        {"refusal without a reason", {REFUSE, 0, 1, 0}},
        {"refusal reason 4", {REFUSE, 4, 1, 0}},
        {"seat of source -6, a computer player's", {SEAT, 0xFA}},
        {"seat of source -7, a computer player's", {SEAT, 0xF9}},
        {"seat of source -8", {SEAT, 0xF8}},
        {"seat of the empty source", {SEAT, 0xFE}},
        {"seat of controller 4", {SEAT, 4}},
        {"lobby phase 2", {LOBBY, 2, 0xFF, 255, 0xFE, 255, 0xFE, 255, 0xFE, 255, 0xFE}},
        {"lobby cursor 25", {LOBBY, 0, 25, 255, 0xFE, 255, 0xFE, 255, 0xFE, 255, 0xFE}},
        {"lobby slot of machine 4", {LOBBY, 0, 0, 4, 0xFF, 255, 0xFE, 255, 0xFE, 255, 0xFE}},
        {"lobby empty slot with a seat", {LOBBY, 0, 0, 255, 0xFF, 255, 0xFE, 255, 0xFE, 255, 0xFE}},
        {"lobby seat in two slots", {LOBBY, 0, 0, 1, 0xFF, 1, 0xFF, 255, 0xFE, 255, 0xFE}},
        {"lobby computer player of machine 1", {LOBBY, 0, 0, 1, 0xFA, 255, 0xFE, 255, 0xFE, 255, 0xFE}},
        {"lobby computer player of source -8", {LOBBY, 0, 0, 0, 0xF8, 255, 0xFE, 255, 0xFE, 255, 0xFE}},
        {"start without its seed", {START, 0, 0, 2, 1, 255, 0xFE, 255, 0xFE, 255, 0xFE, 255, 0xFE}},
        {"start on map 25", {START, 25, 0, 2, 1, 255, 0xFE, 255, 0xFE, 255, 0xFE, 255, 0xFE, 0, 0, 0, 0}},
        {"start with difficulty 2", {START, 0, 2, 2, 1, 255, 0xFE, 255, 0xFE, 255, 0xFE, 255, 0xFE, 0, 0, 0, 0}},
        {"start without delay", {START, 0, 0, 0, 1, 255, 0xFE, 255, 0xFE, 255, 0xFE, 255, 0xFE, 0, 0, 0, 0}},
        {"start with delay 5", {START, 0, 0, 5, 1, 255, 0xFE, 255, 0xFE, 255, 0xFE, 255, 0xFE, 0, 0, 0, 0}},
        {"turns numbered 0", {TURNS, 0, 0, 0, 0, 1, 0}},
        {"turns without a turn", {TURNS, 1, 0, 0, 0, 0}},
        {"turns count 9", {TURNS, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"turn of slot 4", {TURNS, 1, 0, 0, 0, 1, 8}},
        {"turn count beyond the bytes", {TURNS, 1, 0, 0, 0, 3, 0}},
        {"tick set putting slot 5 out", {TICKSET, 0, 0, 0, 0, 0x10, 0, 0, 0, 0}},
        {"tick set direction beyond its count", {TICKSET, 0, 0, 0, 0, 0, 0x09, 0, 0, 0}},
        {"tick set top bits", {TICKSET, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}},
        {"end reason 3", {END, 3, 0xFF}},
        {"end as a draw for differing matches, which is no more", {END, 1, 0xFF}},
        {"end winner 4", {END, 2, 4}},
        {"end winner -2", {END, 2, 0xFE}},
        {"out without a reason", {OUT, 0}},
        {"out reason 2", {OUT, 2}},
        {"answer on port 0", {ANSWER, 'B', 'R', 'L', 'N', 1, 0, 0, 0}},
        {"notice of nothing", {NOTICE, 0, 1}},
        {"notice 4", {NOTICE, 4, 1}},
        {"notice of machine 4", {NOTICE, NOTICE_LEFT, 4}},
    };
    // Every row must be refused; a row that decodes means the reader accepts an out-of-range byte.
    for (const row& r : rows) EXPECT_FALSE(decodes(r.data)) << r.what;

    // Zeros after a TURNS type byte; the packet is one byte longer than MAX_PACKET, which decode
    // must refuse.
    bytes oversized(MAX_PACKET + 1, 0);
    oversized[0] = TURNS;
    EXPECT_FALSE(decodes(oversized));
}

TEST(net_packet, the_writer_refuses_what_the_reader_would) {
    packet w = make(WELCOME);
    w.machine = 0;
    EXPECT_TRUE(encoded(w).empty());
    packet t = make(TURNS);
    t.seq = 1;
    t.turn_count = 0;
    EXPECT_TRUE(encoded(t).empty());
    // Type 0 is no known type, so the writer refuses it just as the reader refuses the byte {0}.
    packet bad_type = make(0);
    EXPECT_TRUE(encoded(bad_type).empty());
    uint8_t small[4];
    // A HELLO takes more than four bytes, so encode must return 0 rather than a partial length.
    EXPECT_EQ(encode(make(HELLO), small, sizeof small), 0u); // no room: nothing half-written counts
}

TEST(net_packet, turns_pack_into_one_byte) {
    struct row {
        std::vector<int> dirs;
        uint8_t packed;
    };
    const row rows[] = {
        {{}, 0x00}, {{0}, 0x01}, {{1}, 0x05}, {{1, 0}, 0x06}, {{0, 1}, 0x0A}, {{1, 1, 1}, 0x1F}, {{0, 0, 0}, 0x03},
    };
    for (const row& r : rows) {
        EXPECT_EQ(pack_turns(r.dirs.data(), (int)r.dirs.size()), r.packed);
        int dirs[MAX_TURNS_PER_TICK];
        ASSERT_EQ(unpack_turns(r.packed, dirs), (int)r.dirs.size());
        for (size_t i = 0; i < r.dirs.size(); ++i) EXPECT_EQ(dirs[i], r.dirs[i]);
    }
    // a fourth turn waits for the next tick rather than being packed
    const int four[4] = {1, 1, 1, 1};
    // Only the first three directions fit in the three direction bits, so four rights pack the
    // same as three.
    EXPECT_EQ(pack_turns(four, 4), 0x1F);
    int dirs[MAX_TURNS_PER_TICK];
    // Each byte either has a direction bit at or past its count (0x04 with count 0, 0x23 with
    // count 3 and bit 5) or sets bits above the three direction bits, and unpack_turns returns -1
    // for it.
    for (uint8_t b : {0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x23}) EXPECT_EQ(unpack_turns(b, dirs), -1) << (int)b;
}

} // namespace
