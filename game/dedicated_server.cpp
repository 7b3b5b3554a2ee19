// dedicated_server.cpp - `brelion --server`: the host's session and match with no window, OpenGL or sound.
#include "dedicated_server.h"

#include <SDL.h>

#include <cstdarg>
#include <ctime>

#include "brelion.h"
#include "command_line.h"
#include "main.h"
#include "platform.h"
#include "shell_modes.h"

namespace {

const char* player_of(const shell_modes& modes, int slot, char* out, int size) {
    const int source = modes.menu.slot_input_source(slot);
    const int machine = split_screen_menu::remote_machine_of(source);
    const int level = split_screen_menu::computer_level_of(source);
    if (machine >= 0) std::snprintf(out, size, "player %d (machine %d)", slot + 1, machine + 1);
    else if (level >= 0)
        std::snprintf(out, size, "player %d (computer, %s)", slot + 1,
                      source == split_screen_menu::SOURCE_COMPUTER_HARD ? "hard" : "easy");
    else std::snprintf(out, size, "player %d", slot + 1);
    return out;
}

} // namespace

void server_log::line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(out_, format, args);
    va_end(args);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void server_log::observe(const brelion& game, const shell_modes& modes) {
    const net_session::session& online = modes.online;
    for (int m = 1; m < net_packet::MAX_MACHINES; ++m) {
        const bool in = online.machine_in_game(m);
        if (in != in_[m]) line(in ? "machine %d joined" : "machine %d left", m + 1);
        in_[m] = in;
    }
    const int leader = online.leader();
    if (leader != leader_ && leader != net_packet::LEADER_NONE) line("machine %d leads", leader + 1);
    leader_ = leader;

    const net_session::counters& c = online.stats();
    if (c.matches_started != started_) {
        started_ = c.matches_started;
        int players = 0;
        for (int i = 0; i < net_packet::SLOTS; ++i)
            players += modes.menu.slot_input_source(i) != split_screen_menu::SOURCE_EMPTY;
        const int map = online.match_map();
        line("match %u started on map %d (%s) with %d players", started_, map + 1,
             split_screen_menu::map_name(game.custom_stage, map), players);
    }
    if (c.matches_over != over_) {
        over_ = c.matches_over;
        char who[64];
        if (c.last_winner < 0) line("match %u over: draw", started_);
        else line("match %u over: %s wins", started_, player_of(modes, c.last_winner, who, sizeof who));
    } else if (racing_ && !online.in_match()) {
        line("match %u abandoned: every machine left", started_);
    }
    racing_ = online.in_match();
}

int run_server(int port) {
    // events for SDL's SIGTERM and SIGINT handling, the timer for the clock: no display and
    // no sound card are needed or touched
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "Failed to initialize SDL: %s\n", SDL_GetError());
        return 1;
    }
    catch_hangup();
    const unsigned seed = (unsigned)std::time(nullptr) ^ (unsigned)SDL_GetPerformanceCounter();
    // the game object carries the match's field; its mixer is there but never opened, and
    // nothing is drawn, so no OpenGL call is made
    brelion* game = new brelion(0, 0, 1, false, 0, false, false, seed);
    shell_modes* modes = new shell_modes(seed);
    modes->online.set_echo(false);
    game->actual_stage = STAGE_MENU;
    game->enter_status(STATUS_SPLIT_JOIN);
    server_log log(stdout);
    int status = 0;
    if (!modes->serve(port)) {
        std::fprintf(stderr, "brelion server: %s\n", modes->online.message());
        status = 1;
    } else {
        std::printf("brelion server %s: listening on UDP port %d (protocol %d)\n", BRELION_VERSION,
                    modes->online.port(), (int)net_packet::PROTOCOL_VERSION);
        std::fflush(stdout);
        unsigned last_tick = SDL_GetTicks();
        bool running = true;
        while (running) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                if (event.type == SDL_QUIT) running = false;
            modes->online.poll(game, SDL_GetTicks());
            const bool racing = game->status == STATUS_SPLIT_MATCH && modes->online.in_match();
            if (!racing) last_tick = SDL_GetTicks();
            else if (pace_tick(true, game->tick_interval, false, SDL_GetTicks(), &last_tick) == TICK_RUN)
                run_tick(*game, *modes);
            log.observe(*game, *modes);
            // Each poll walks the host's whole table of connections, so a server polls no more than
            // it must. Racing, only the ticks need the network: turns that came meanwhile go
            // into the next set all the same. Otherwise it sleeps until a packet comes, or the
            // next beat is due.
            const int wait = unwatched_wait_ms(true, racing, game->tick_interval, SDL_GetTicks(), last_tick);
            if (!running || wait <= 0) continue;
            if (racing) SDL_Delay((Uint32)wait);
            else modes->enet.wait_for_packets((unsigned)wait);
        }
        std::printf("brelion server: stopped, the machines were told the game ends\n");
        std::fflush(stdout);
    }
    // the goodbyes go out before the match's light-cycles and the field
    modes->shut_down();
    delete modes;
    delete game;
    SDL_Quit();
    return status;
}
