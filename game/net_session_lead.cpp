// net_session_lead.cpp - a server's game: which machine leads, and what its requests do on the server.
#include "net_session.h"

#include "brelion.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"

namespace net_session {

using namespace net_packet;

bool session::machine_in_game(int m) const {
    if (m == 0) return role_ == ROLE_HOST;
    return m > 0 && m < MAX_MACHINES && machines_[m].present && machines_[m].welcomed;
}

int session::leader() const {
    if (role_ == ROLE_CLIENT) return leader_;
    if (role_ != ROLE_HOST) return LEADER_NONE;
    if (!serving_) return 0;
    // the machine in the game longest: a newcomer given a freed lower number does not take over
    int best = LEADER_NONE;
    for (int m = 1; m < MAX_MACHINES; ++m)
        if (machine_in_game(m) && (best == LEADER_NONE || machines_[m].order < machines_[best].order)) best = m;
    return best;
}

bool session::leads() const {
    return role_ == ROLE_CLIENT && (phase_ == PHASE_LOBBY || phase_ == PHASE_MATCH) && leader_ != 0 &&
           leader_ == me_;
}

void session::lead(uint8_t action, int value) {
    if (!leads()) return;
    packet l = make(LEAD);
    l.action = action;
    l.value = (int8_t)value;
    send(server_, l); // a request out of range is never written
}

// Online maps are the catalogue's: the custom stage is this machine's own.
void session::lead_cursor_step(int direction) {
    lead(LEAD_CURSOR, direction < 0 ? split_screen_menu::map_cursor_back(host_cursor_, false)
                                    : split_screen_menu::map_cursor_forward(host_cursor_, false));
}

// What the host's own keys would do, asked for by the leading machine. A request from any
// other machine is forged or stale and counts as dropped; one from the leader that makes no
// sense on the server's screen now is untimely.
void session::server_lead(brelion* game, int m, const packet& p) {
    if (!serving_ || m != leader()) {
        drop_packet();
        return;
    }
    if (!game) return;
    const int status = game->status;
    const bool joining = status == STATUS_SPLIT_JOIN && !running_;
    const bool choosing = status == STATUS_SPLIT_MAP && !running_;
    switch (p.action) {
    case LEAD_MAP_SCREEN:
        if (!joining) break;
        if (menu_.occupied_slots() < 2) {
            tell(m, NOTICE_TOO_FEW, m);
            return;
        }
        game->map_cursor = split_screen_menu::MAP_RANDOM;
        game->enter_status(STATUS_SPLIT_MAP);
        return;
    case LEAD_CURSOR:
        if (!choosing) break;
        game->map_cursor = p.value;
        return;
    case LEAD_BACK:
        if (!choosing) break;
        game->enter_status(STATUS_SPLIT_JOIN);
        return;
    case LEAD_START:
        if (!choosing) break;
        host_start(game, p.value);
        if (!running_) tell(m, NOTICE_TOO_FEW, m); // players left meanwhile
        return;
    case LEAD_AGAIN:
        if (status != STATUS_SPLIT_OVER || running_) break;
        host_race_again(game);
        if (!running_) tell(m, NOTICE_TOO_FEW, m);
        return;
    case LEAD_ADD_COMPUTER:
        if (!joining) break;
        menu_.add_computer(p.value);
        return;
    case LEAD_REMOVE_COMPUTER:
        if (!joining) break;
        menu_.remove_computer();
        return;
    default: break;
    }
    drop_untimely();
}

// Everybody left a server: whatever ran ends, the computer players go, and the join screen
// waits for the next machines.
void session::server_to_lobby(brelion* game) {
    reset_match_state();
    menu_.reset();
    for (int& r : remote_source_) r = SOURCE_EMPTY;
    match_.clear();
    last_lobby_size_ = 0;
    if (!game) return;
    game->actual_stage = STAGE_MENU;
    game->enter_status(STATUS_SPLIT_JOIN);
}

} // namespace net_session
