// shell_modes.cpp - the modes beside the game object, their keys and buttons, and the table of handlers by status.
#include "shell_modes.h"

#include <SDL.h>

#include <cstdio>

#include "brelion.h"
#include "button.h"
#include "main.h"
#include "net_overlay.h"

using net_session::PHASE_CLOSED;
using net_session::PHASE_LOBBY;
using net_session::ROLE_CLIENT;
using net_session::ROLE_HOST;
using net_session::ROLE_NONE;

shell_modes::shell_modes(unsigned seed_value) : online(menu, match) {
    online.set_transport(&enet);
    seed(seed_value);
}

void shell_modes::seed(unsigned seed_value) {
    match.random.seed(stream_seed(seed_value, 1));
    online.random.seed(stream_seed(seed_value, 2));
}

bool shell_modes::host(int port) { return enet.host(online, port); }

bool shell_modes::serve(int port) {
    if (!enet.host(online, port)) return false;
    online.begin_server(online.port());
    return true;
}

bool shell_modes::join(brelion* game, const char* address, int port) { return enet.join(online, game, address, port); }

void shell_modes::shut_down() {
    online.close(nullptr);
    match.clear();
}

void shell_modes::queue(const game_command& command) {
    if (commands.size() < MAX_FRAME_COMMANDS) commands.push_back(command);
}

void shell_modes::reset_input() {
    running = true;
    input = shell_input();
    window_visible = true;
    commands.clear();
}

namespace {

bool is_confirm(int k) { return k == SDLK_RETURN || k == SDLK_SPACE || k == SDLK_z; }

// ---------------------------------------------------------------------------
// The leading machine of a server's game: its join-screen keys ask the server for what a
// host's own keys do, and while the server is on the map, they choose it. True when used.

bool lead_key(net_session::session& online, int key) {
    using namespace net_packet;
    if (online.host_phase() == PHASE_MAP) {
        if (key == SDLK_LEFT || key == SDLK_a) online.lead_cursor_step(-1);
        else if (key == SDLK_RIGHT || key == SDLK_d) online.lead_cursor_step(1);
        else if (is_confirm(key)) online.lead(LEAD_START, online.host_cursor());
        else if (key == SDLK_ESCAPE) online.lead(LEAD_BACK);
        else return false;
        return true;
    }
    if (key == SDLK_s) online.lead(LEAD_MAP_SCREEN);
    else if (key == split_screen_menu::KEY_ADD_EASY) online.lead(LEAD_ADD_COMPUTER, SOURCE_COMPUTER_EASY);
    else if (key == split_screen_menu::KEY_ADD_HARD) online.lead(LEAD_ADD_COMPUTER, SOURCE_COMPUTER_HARD);
    else if (key == split_screen_menu::KEY_REMOVE_COMPUTER) online.lead(LEAD_REMOVE_COMPUTER);
    else return false;
    return true;
}

// The same for a controller: START on, the d-pad adds (up easy, down hard) and removes
// (left); on the map A starts, left and right browse, B goes back.
bool lead_pad(net_session::session& online, const game_command& c) {
    using namespace net_packet;
    if (online.host_phase() == PHASE_MAP) {
        if (c.kind == CMD_LEFT) online.lead_cursor_step(-1);
        else if (c.kind == CMD_RIGHT) online.lead_cursor_step(1);
        else if (c.kind == CMD_CONFIRM) online.lead(LEAD_START, online.host_cursor());
        else if (c.kind == CMD_VIEW) online.lead(LEAD_BACK);
        else return false;
        return true;
    }
    if (c.kind == CMD_BACK) online.lead(LEAD_MAP_SCREEN);
    else if (c.kind == CMD_UP) online.lead(LEAD_ADD_COMPUTER, SOURCE_COMPUTER_EASY);
    else if (c.kind == CMD_DOWN) online.lead(LEAD_ADD_COMPUTER, SOURCE_COMPUTER_HARD);
    else if (c.kind == CMD_LEFT) online.lead(LEAD_REMOVE_COMPUTER);
    else return false;
    return true;
}

// ---------------------------------------------------------------------------
// Online: the commands of the split-screen screens while a session runs, and the keys that
// host or join from the join screen. True when the command was used here; else the screen's
// own handler takes it.

bool online_key(brelion& game, shell_modes& m, const game_command& c) {
    const int key = c.key;
    net_session::session& online = m.online;
    const int status = game.status;
    if (online.role() == ROLE_NONE) {
        if (status != STATUS_SPLIT_JOIN) return false;
        if (key == SDLK_h) {
            m.host(0);
            return true;
        }
        if (key == SDLK_n) {
            m.join(&game, nullptr, 0);
            return true;
        }
        return false;
    }
    if (key == SDLK_h || key == SDLK_n) return status == STATUS_SPLIT_JOIN;
    if (online.role() == ROLE_CLIENT && online.phase() == PHASE_CLOSED) {
        // the host is gone: the result stays up until the player leaves it
        if (key == SDLK_ESCAPE || is_confirm(key)) online.leave(&game);
        return true;
    }
    if (status == STATUS_SPLIT_JOIN) {
        if (online.leads() && lead_key(online, key)) return true;
        if (key == SDLK_ESCAPE) {
            online.close(&game);
            return false; // the join screen goes back to the menu as always
        }
        int seat = game.keys.seat_joined_by(key);
        if (online.role() == ROLE_HOST) {
            if (seat >= 0) online.room_for_host_seat(split_screen_menu::KEYBOARD_SEATS[seat].source);
            return false; // the host's seats join as on one machine
        }
        // until the host answers, seats join here and come along once it does
        if (seat >= 0 && online.phase() != PHASE_LOBBY) return false;
        if (seat >= 0) online.send_seat(split_screen_menu::KEYBOARD_SEATS[seat].source);
        return true; // a client neither starts nor picks the map
    }
    if (status == STATUS_SPLIT_MAP) {
        if (online.role() != ROLE_HOST) return true;
        // online maps are the catalogue's: the custom stage is this machine's own
        if (key == SDLK_LEFT || key == SDLK_a)
            game.map_cursor = split_screen_menu::map_cursor_back(game.map_cursor, false);
        else if (key == SDLK_RIGHT || key == SDLK_d)
            game.map_cursor = split_screen_menu::map_cursor_forward(game.map_cursor, false);
        else if (is_confirm(key)) online.host_start(&game, game.map_cursor);
        else return false;
        return true;
    }
    if (status == STATUS_SPLIT_MATCH || status == STATUS_SPLIT_OVER) {
        if (key == SDLK_ESCAPE) {
            online.leave(&game);
            return true;
        }
        if (status == STATUS_SPLIT_OVER) {
            if (is_confirm(key) && online.role() == ROLE_HOST) online.host_race_again(&game);
            else if (is_confirm(key)) online.lead(net_packet::LEAD_AGAIN);
            return true;
        }
        int dir = 0;
        int slot = m.match.steering_for(c, game.keys, dir);
        if (slot >= 0) online.local_turn(slot, dir);
        return true;
    }
    return false;
}

// A controller's command: A joins and confirms, B or START goes back, left and right browse
// and steer. `pad` is the controller's slot.
bool online_pad(brelion& game, shell_modes& m, const game_command& c) {
    net_session::session& online = m.online;
    if (online.role() == ROLE_NONE) return false;
    const int status = game.status;
    const bool a = c.kind == CMD_CONFIRM;
    const bool b = c.kind == CMD_VIEW;
    const bool back = b || c.kind == CMD_BACK;
    if (online.role() == ROLE_CLIENT && online.phase() == PHASE_CLOSED) {
        if (back || a) online.leave(&game);
        return true;
    }
    if (status == STATUS_SPLIT_JOIN) {
        if (online.leads() && lead_pad(online, c)) return true;
        if (b) {
            online.close(&game);
            return false;
        }
        if (online.role() == ROLE_HOST) {
            if (a) online.room_for_host_seat(c.pad);
            return false;
        }
        if (a && online.phase() != PHASE_LOBBY) return false;
        if (a) online.send_seat(c.pad);
        return true;
    }
    if (status == STATUS_SPLIT_MAP) {
        if (online.role() != ROLE_HOST) return true;
        if (a) online.host_start(&game, game.map_cursor);
        else if (c.kind == CMD_LEFT) game.map_cursor = split_screen_menu::map_cursor_back(game.map_cursor, false);
        else if (c.kind == CMD_RIGHT) game.map_cursor = split_screen_menu::map_cursor_forward(game.map_cursor, false);
        else return false;
        return true;
    }
    if (status == STATUS_SPLIT_MATCH || status == STATUS_SPLIT_OVER) {
        int dir = 0;
        int slot = status == STATUS_SPLIT_MATCH ? m.match.steering_for(c, game.keys, dir) : -1;
        if (slot >= 0) {
            online.local_turn(slot, dir);
        } else if (back) {
            online.leave(&game);
        } else if (status == STATUS_SPLIT_OVER && a && online.role() == ROLE_HOST) {
            online.host_race_again(&game);
        } else if (status == STATUS_SPLIT_OVER && a) {
            online.lead(net_packet::LEAD_AGAIN);
        }
        return true;
    }
    return false;
}

bool online_command(brelion& game, shell_modes& m, const game_command& c) {
    if (c.device == DEVICE_KEYBOARD) return online_key(game, m, c);
    if (c.device == DEVICE_CONTROLLER && c.pad >= 0) return online_pad(game, m, c);
    return false;
}

// ---------------------------------------------------------------------------
// The game object's own screens

void game_tick(brelion& game, shell_modes&) { game.main_loop(); }
void game_draw(brelion& game, shell_modes&) { game.print(); }
void game_command_row(brelion& game, shell_modes& m, const game_command& c) { apply_command(&game, c, m.input); }

// ---------------------------------------------------------------------------
// The split-screen screens

void join_tick(brelion& game, shell_modes&) { game.begin_tick(); }

void map_tick(brelion& game, shell_modes&) {
    game.begin_tick();
    split_screen_menu::update_map_select(&game);
}

// An online match runs on the host's sets; a match on this machine alone ticks by itself.
void match_tick(brelion& game, shell_modes& m) {
    m.match.advance(game.begin_tick());
    if (m.online.in_match()) m.online.tick(&game);
    else m.match.tick(&game);
}

void over_tick(brelion& game, shell_modes& m) { m.match.advance(game.begin_tick()); }

// While a server's leading machine chooses the map, its join screen is its map screen.
bool leader_on_map(const net_session::session& online) {
    return online.leads() && online.host_phase() == net_packet::PHASE_MAP;
}

// What a guest's join screen says of who begins: its host, or on a server the leading machine;
// the leader choosing the map reads its keys there.
const char* guest_line(const net_session::session& online) {
    static char line[48];
    const int leader = online.leader();
    if (leader_on_map(online)) return "[ENTER] BEGIN   [ESC] BACK";
    if (online.role() != ROLE_CLIENT || leader == 0 || leader == net_packet::LEADER_NONE) return nullptr;
    std::snprintf(line, sizeof line, "MACHINE %d BEGINS THE MATCH", leader + 1);
    return line;
}

void split_draw(brelion& game, shell_modes& m) {
    if (game.actual_stage == STAGE_SPLIT) {
        m.match.print_match(game);
        if (game.status == STATUS_SPLIT_OVER) m.match.print_match_over(m.online.result_keys());
        print_net_overlay(game, m.online, m.menu, m.match);
    } else if (game.actual_stage == STAGE_MENU && game.status == STATUS_SPLIT_JOIN) {
        game.print_stage();
        const bool guest = m.online.role() == ROLE_CLIENT && (!m.online.leads() || leader_on_map(m.online));
        m.menu.print_join_screen(guest, game.keys, guest_line(m.online));
        print_net_overlay(game, m.online, m.menu, m.match);
    } else if (game.actual_stage == STAGE_BROWSER && game.status == STATUS_SPLIT_MAP) {
        game.print_stage();
        split_screen_menu::print_map_select(game.custom_stage, game.map_cursor);
        print_net_overlay(game, m.online, m.menu, m.match);
    } else {
        game.print_screen();
    }
    game.print_save_notice();
}

void menu_command(brelion& game, shell_modes& m, const game_command& c) {
    if (!online_command(game, m, c)) m.menu.apply(&game, m.match, c);
}

void match_command(brelion& game, shell_modes& m, const game_command& c) {
    if (!online_command(game, m, c)) m.match.apply(&game, c);
}

struct status_row {
    int status;
    status_handlers handlers;
};

constexpr status_handlers GAME_ROW = {game_tick, game_draw, game_command_row};

const status_row STATUS_TABLE[] = {
    {STATUS_PLAYING, GAME_ROW},                                     // a round in play
    {STATUS_CRASHED, GAME_ROW},                                     // the player's cycle crashed
    {STATUS_COUNTDOWN, GAME_ROW},                                   // a wait before the next status
    {STATUS_FLY_IN, GAME_ROW},                                      // the camera flies to a stage
    {STATUS_MENU, GAME_ROW},                                        // the main menu and its pages
    {STATUS_STAGE_OVER, GAME_ROW},                                  // a round's result
    {STATUS_BROWSER, GAME_ROW},                                     // the stage browser
    {STATUS_TUTORIAL, GAME_ROW},                                    // the tutorial's steps
    {STATUS_MENU_RETURN, GAME_ROW},                                 // the camera back to the menu
    {STATUS_IDLE, GAME_ROW},                                        // nothing runs
    {STATUS_CREDITS, GAME_ROW},                                     // the credits pages
    {STATUS_INTRO, GAME_ROW},                                       // the opening fly-through
    {STATUS_SPLIT_JOIN, {join_tick, split_draw, menu_command}},    // slots join over the menu battle
    {STATUS_SPLIT_MAP, {map_tick, split_draw, menu_command}},      // the map of the match
    {STATUS_SPLIT_MATCH, {match_tick, split_draw, match_command}}, // the race, alone or online
    {STATUS_SPLIT_OVER, {over_tick, split_draw, match_command}},  // the match's result
};

} // namespace

const status_handlers& handlers_for(int status) {
    for (const status_row& row : STATUS_TABLE)
        if (row.status == status) return row.handlers;
    return GAME_ROW;
}

namespace {

// What any press does before its screen sees it: the last device used decides the HUD's
// hints, and anything but Escape takes the main menu's quit question back.
void note_press(brelion& game, const game_command& c) {
    if (c.device == DEVICE_WINDOW) return;
    game.touch_last = c.device == DEVICE_TOUCH;
    if (!(c.device == DEVICE_KEYBOARD && c.key == SDLK_ESCAPE)) game.quit_prompt_ms = 0;
}

} // namespace

void apply_status_command(brelion& game, shell_modes& modes, const game_command& c) {
    const int before = game.status;
    note_press(game, c);
    handlers_for(before).command(game, modes, c);
    game.settle_status();
    entered_from(game, modes, before);
}

bool watch_again_offered(const brelion& game, const shell_modes& modes) {
    return !modes.viewer.active() && modes.online.role() == ROLE_NONE &&
           modes.recorder.last_is_on_screen(game, modes.match);
}

void apply_commands(brelion& game, shell_modes& modes) {
    for (const game_command& c : modes.commands) {
        if (modes.viewer.active()) {
            modes.viewer.command(game, modes, c);
            continue;
        }
        if (c.device == DEVICE_KEYBOARD && c.key == KEY_WATCH_AGAIN && watch_again_offered(game, modes)) {
            modes.viewer.start(game, modes, *modes.recorder.last(), true, nullptr);
            continue;
        }
        const bool was_paused = game.paused;
        modes.recorder.before_command(game);
        apply_status_command(game, modes, c);
        modes.recorder.after_command(game, modes.match, c, was_paused, modes.online.role() != ROLE_NONE);
    }
    modes.commands.clear();
}

void run_status_tick(brelion& game, shell_modes& modes) {
    const int before = game.status;
    handlers_for(before).tick(game, modes);
    game.settle_status();
    entered_from(game, modes, before);
}

void run_tick(brelion& game, shell_modes& modes) {
    if (modes.viewer.active()) {
        modes.viewer.tick(game, modes);
        return;
    }
    run_status_tick(game, modes);
    modes.recorder.after_tick(game, modes.match, modes.online.role() != ROLE_NONE);
}

void animate_frame(brelion& game, shell_modes& modes, unsigned now_ms) {
    game.animate(now_ms);
    modes.match.animate();
}

void draw_screen(brelion& game, shell_modes& modes) {
    handlers_for(game.status).draw(game, modes);
    if (modes.viewer.active()) {
        modes.viewer.draw_overlay(game.keys);
    } else if (watch_again_offered(game, modes)) {
        begin_2d();
        draw_hud_text(WATCH_AGAIN_TEXT, 190, 86, 1.2f, 255, 255, 0, 230);
        end_2d();
    }
}

void entered_from(brelion& game, shell_modes& modes, int status_before) {
    if (!is_split_status(status_before) && game.status == STATUS_SPLIT_JOIN) modes.menu.reset();
}
