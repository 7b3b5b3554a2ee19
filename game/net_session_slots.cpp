// net_session_slots.cpp - the online session's slot table: who holds which slot, the machines' shares of seats.
#include "net_session.h"

#include "split_screen_menu.h"

namespace net_session {

using namespace net_packet;

// Owner and seat of a slot as the packets carry them, from the host's join screen.
slot_entry session::entry_of(int slot) const {
    slot_entry e;
    int source = menu_.slot_input_source(slot);
    if (source == SOURCE_EMPTY) return e;
    if (is_computer_source(source)) {
        e.owner = 0; // the host's, whoever looks
        e.source = (int8_t)source;
        return e;
    }
    int remote = split_screen_menu::remote_machine_of(source);
    e.owner = (uint8_t)(remote >= 0 ? remote : me_);
    e.source = (int8_t)(remote >= 0 ? remote_source_[slot] : source);
    return e;
}

void session::table_of(slot_entry* slots) const {
    for (int i = 0; i < SLOTS; ++i) slots[i] = entry_of(i);
}

// A machine's view of the table: its own seats as themselves, everyone else's as remote.
void session::apply_table(const slot_entry* slots) {
    for (int i = 0; i < SLOTS; ++i) {
        int source = SOURCE_EMPTY;
        if (is_computer_source(slots[i].source)) source = slots[i].source; // every machine steers them
        else if (slots[i].owner == me_) source = slots[i].source;
        else if (slots[i].owner != MACHINE_NONE) source = split_screen_menu::remote_source(slots[i].owner);
        menu_.set_slot_source(i, source);
        remote_source_[i] = slots[i].source;
    }
}

int session::slot_of(int owner, int source) const {
    for (int i = 0; i < SLOTS; ++i) {
        slot_entry e = entry_of(i);
        if (e.owner == owner && e.source == source) return i;
    }
    return -1;
}

// The machines in the game besides the host.
int session::machines_in_game() const {
    int n = 0;
    for (int m = 1; m < MAX_MACHINES; ++m)
        if (machines_[m].present && machines_[m].welcomed) ++n;
    return n;
}

void session::tell(int m, uint8_t what, int about) {
    packet n = make(NOTICE);
    n.reason = what;
    n.machine = (uint8_t)about;
    send(machines_[m].peer, n);
}

// A machine with no player yet always finds a slot: when all are taken, the last computer
// player leaves, or else the machine holding the most (of two alike, the later) gives up its
// last one.
void session::make_room_for(int owner) {
    // a computer player gives way first
    for (int i = SLOTS - 1; i >= 0; --i) {
        if (!is_computer_source(menu_.slot_input_source(i))) continue;
        menu_.set_slot_source(i, SOURCE_EMPTY);
        remote_source_[i] = SOURCE_EMPTY;
        return;
    }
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
    menu_.set_slot_source(last, SOURCE_EMPTY);
    remote_source_[last] = SOURCE_EMPTY;
    if (victim == me_) say("A PLAYER HERE MADE ROOM FOR MACHINE %d", owner + 1);
    else tell(victim, NOTICE_MADE_ROOM, owner);
}

// A remote seat joins the first empty slot or leaves its own, as a local one would. A
// machine's first player always gets a slot; further ones only up to its share, four less
// one for every other machine in the game (the host included), and only into a free slot.
void session::toggle_remote_seat(int owner, int source) {
    int held = slot_of(owner, source);
    if (held >= 0) {
        menu_.set_slot_source(held, SOURCE_EMPTY);
        remote_source_[held] = SOURCE_EMPTY;
        return;
    }
    int have = __builtin_popcount(slots_of_machine(owner));
    if (have > 0 && (have >= SLOTS - machines_in_game() || !has_empty_slot())) {
        tell(owner, NOTICE_NO_SEAT, owner);
        return;
    }
    if (!has_empty_slot()) make_room_for(owner);
    for (int i = 0; i < SLOTS; ++i) {
        if (menu_.slot_input_source(i) != SOURCE_EMPTY) continue;
        menu_.set_slot_source(i, split_screen_menu::remote_source(owner));
        remote_source_[i] = source;
        return;
    }
}

uint8_t session::slots_of_machine(int owner) const {
    uint8_t mask = 0;
    for (int i = 0; i < SLOTS; ++i)
        if (entry_of(i).owner == owner) mask |= (uint8_t)(1u << i);
    return mask;
}

void session::free_slots_of(int owner) {
    for (int i = 0; i < SLOTS; ++i) {
        if (entry_of(i).owner != owner) continue;
        menu_.set_slot_source(i, SOURCE_EMPTY);
        remote_source_[i] = SOURCE_EMPTY;
    }
}

bool session::has_empty_slot() const {
    for (int i = 0; i < SLOTS; ++i)
        if (menu_.slot_input_source(i) == SOURCE_EMPTY) return true;
    return false;
}

bool session::room_for_newcomer() const {
    for (int i = 0; i < SLOTS; ++i) {
        const int source = menu_.slot_input_source(i);
        if (source == SOURCE_EMPTY || is_computer_source(source)) return true;
    }
    return false;
}

// The host's own first player makes room like any other machine's; its further ones join
// as on one machine, into a free slot.
void session::room_for_host_seat(int source) {
    uint8_t people = slots_of_machine(me_);
    for (int i = 0; i < SLOTS; ++i)
        if (is_computer_source(menu_.slot_input_source(i))) people &= (uint8_t)~(1u << i);
    if (slot_of(me_, source) < 0 && people == 0 && !has_empty_slot()) make_room_for(me_);
}

int session::slot_owner(int slot) const { return slot >= 0 && slot < SLOTS ? entry_of(slot).owner : MACHINE_NONE; }

} // namespace net_session
