// net_overlay.cpp - the online lines over the join screen, the map screen and an online match.
#include "net_overlay.h"

#include <cstdio>
#include <cstring>

#include "brelion.h"
#include "button.h"
#include "net_session.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"
#include "text_backdrop.h"

namespace {

using namespace net_session;

// Builds the single status line the join screen shows for a running session. A host reports how
// many other machines are in the game, with the plural added: 1 gives "1 OTHER MACHINE", 2 gives
// "2 OTHER MACHINES". A client's line depends on its phase, and any phase without a case leaves
// out as an empty string.
void session_line(const session& online, const custom_stage_slot& custom, char* out, int size) {
    if (online.role() == ROLE_HOST) {
        int n = online.machines_in_game();
        std::snprintf(out, size, "HOSTING ON PORT %d - %d OTHER MACHINE%s", online.port(), n, n == 1 ? "" : "S");
        return;
    }
    switch (online.phase()) {
    case PHASE_DISCOVERING: std::snprintf(out, size, "LOOKING FOR A GAME ON THE LAN, PORT %d", online.port()); break;
    case PHASE_CONNECTING: std::snprintf(out, size, "CONNECTING TO %s", online.target_name()); break;
    // Picks one of six lobby lines from two questions: does this machine lead, and is the host on
    // the map screen? A leader of 0 means the host itself. Machine numbers are zero-based and
    // shown plus one, so machine 1 reads "MACHINE 2".
    case PHASE_LOBBY: {
        // on a server the machine in the game longest stands in for the host
        const int leader = online.leader();
        const char* map = split_screen_menu::map_name(custom, online.host_cursor());
        if (online.leads() && online.host_phase() == net_packet::PHASE_MAP)
            std::snprintf(out, size, "YOU CHOOSE THE MAP: %s   [LEFT:RIGHT] BROWSE", map);
        else if (online.leads())
            std::snprintf(out, size, "MACHINE %d ON %s - YOU LEAD", online.machine_number() + 1, online.target_name());
        else if (online.host_phase() == net_packet::PHASE_MAP && leader != 0)
            std::snprintf(out, size, "MACHINE %d CHOOSES THE MAP: %s", leader + 1, map);
        else if (online.host_phase() == net_packet::PHASE_MAP)
            std::snprintf(out, size, "THE HOST CHOOSES THE MAP: %s", map);
        else if (leader != 0)
            std::snprintf(out, size, "MACHINE %d ON %s - MACHINE %d STARTS", online.machine_number() + 1,
                          online.target_name(), leader + 1);
        else
            std::snprintf(out, size, "MACHINE %d ON %s - THE HOST STARTS", online.machine_number() + 1,
                          online.target_name());
        break;
    }
    default: out[0] = '\0'; break;
    }
}

} // namespace

// Checks three screens in order: the join screen, the map screen, then a match or its result. Each
// branch that draws pairs begin_2d with end_2d and returns, so only one overlay is drawn per call.
void print_net_overlay(const brelion& game, const session& online, const split_screen_menu::menu& menu,
                       const split_screen_match::match& match) {
    const int status = game.status;
    const char* message = online.message();
    char line[MESSAGE_SIZE];
    // Drawn only while the menu battle runs behind the join screen, over the same backdrop as the
    // rest of that screen.
    if (status == STATUS_SPLIT_JOIN && game.actual_stage == STAGE_MENU) {
        begin_2d();
        // over the menu battle, like the rest of the join screen
        backed_text lines;
        if (online.role() == ROLE_NONE) {
            lines.add("[H] HOST AN ONLINE GAME   [N] JOIN ONE ON THE LAN", 60, 205, 1.1f, 255, 255, 0, 220);
        } else {
            session_line(online, game.custom_stage, line, sizeof line);
            lines.add(line, 60, 205, 1.1f, 0, 255, 255, 240);
        }
        // The message goes into a separate panel at the top left, apart from the key or state
        // line.
        lines.next_panel();
        if (message[0]) lines.add(message, 10, 6, 1.1f, 255, 120, 120, 240);
        lines.draw();
        end_2d();
        return;
    }
    if (status == STATUS_SPLIT_MAP) {
        // the host chooses the map: a machine that leaves meanwhile is named under the keys
        if (online.role() == ROLE_NONE || !message[0]) return;
        begin_2d();
        draw_hud_text(message, 10, 6, 1.1f, 255, 120, 120, 240);
        end_2d();
        return;
    }
    if (game.actual_stage != STAGE_SPLIT || (status != STATUS_SPLIT_MATCH && status != STATUS_SPLIT_OVER)) return;
    if (online.role() == ROLE_NONE) return;
    begin_2d();
    // the players of other machines, each in its slot's colour
    float x = 10.0f;
    bool any = false;
    // A slot whose input source gives no remote machine (a negative owner) is skipped. The
    // "ONLINE:" label is drawn once, before the first remote slot, and not at all when no slot is
    // remote.
    for (int i = 0; i < net_packet::SLOTS; ++i) {
        int source = menu.slot_input_source(i);
        int owner = split_screen_menu::remote_machine_of(source);
        if (owner < 0) continue;
        if (!any) {
            draw_hud_text("ONLINE:", x, 6, 1.1f, 220, 220, 220, 230);
            x += 60.0f;
            any = true;
        }
        // A colision_for_slot value of 1 adds " OUT" after the slot's machine.
        std::snprintf(line, sizeof line, "P%d MACHINE %d%s", i + 1, owner + 1,
                      match.colision_for_slot(i) == 1 ? " OUT" : "");
        const int* c = split_screen_menu::SLOT_COLORS[i];
        draw_hud_text(line, x, 6, 1.1f, c[0], c[1], c[2], 230);
        // Moves x by an estimated text width of 7 pixels per character at scale 1.1, plus a
        // 12-pixel gap. "P2 MACHINE 3" has 12 characters, so x moves by 92.4 + 12 = 104.4.
        x += 7.0f * 1.1f * (float)std::strlen(line) + 12.0f;
    }
    // The message sits on a second row, below the players.
    if (message[0]) draw_hud_text(message, 10, 20, 1.1f, 255, 120, 120, 240);
    end_2d();
}
