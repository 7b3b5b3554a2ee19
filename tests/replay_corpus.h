// replay_corpus.h - the scripted games behind tests/replays: each plays a round or match headless,
// on fixed seeds, through the shell's one input path with the recorder on, and hands back its
// replay. tools/record_replays writes them; tests/replay_corpus_test.cpp shows every file again.
#pragma once

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "brelion.h"
#include "computer_player.h"
#include "enemy.h"
#include "game_command.h"
#include "game_random.h"
#include "net_fake_transport.h"
#include "plane.h"
#include "player.h"
#include "replay.h"
#include "shell_modes.h"
#include "split_screen_menu.h"
#include "terrain.h"

namespace replay_corpus {

// Where the corpus lives, from the source folder.
constexpr const char* FOLDER = "tests/replays";

// A game of the corpus: the file it is kept in and what it plays.
struct scripted_game {
    const char* file;
    const char* what;
    // Plays it and returns its replay; false, with why, when it did not end as a replay.
    bool (*play)(const std::string& scratch, replay::record& out, std::string* why);
};

// A game with its shell modes, recording into `scratch`, on the main menu.
struct played {
    brelion game;
    shell_modes modes;
    played(unsigned seed, int stage_reached, const std::string& scratch, int difficulty = 0)
        : game(0, difficulty, stage_reached, false, 100, false, false, seed), modes(seed) {
        modes.recorder.enabled = true;
        modes.recorder.folder = scratch;
        game.actual_stage = STAGE_MENU;
        game.enter_status(STATUS_MENU);
    }
    void key(SDL_Keycode k) {
        game_command c = command_for_key(k);
        c.key = k;
        modes.queue(c);
        apply_commands(game, modes);
    }
    void tick() { run_tick(game, modes); }
};

inline bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// The replay that ended last, once it is of the kind asked for and was written to its folder.
inline bool last_replay(const shell_modes& modes, int kind, replay::record& out, std::string* why) {
    const replay::record* r = modes.recorder.last();
    if (!r) return fail(why, "nothing was recorded");
    if (r->kind != kind) return fail(why, "the replay recorded is of another kind");
    if (modes.recorder.last_path().empty()) return fail(why, "the replay was not written to its folder");
    out = *r;
    return true;
}

// ---------------------------------------------------------------------------
// Rounds

// Steers the player's light-cycle, pressing the arrow keys before the tick. Out of combat, where
// no trail stands in the way, it takes the edge toward the face nearest (in crossings) to one
// where an enemy waits; in combat it drives as a hard computer player would, against the enemies
// racing.
class round_driver {
public:
    // `wild`: it turns at random in combat too, as a careless player would.
    explicit round_driver(unsigned seed, bool wild = false)
        : turns_(seed), choices_(seed + 1), brain_(computer_player::LEVEL_HARD), wild_(wild) {}

    void before_tick(played& p) {
        brelion& g = p.game;
        const bool driving = g.status == STATUS_PLAYING ||
                             (g.status == STATUS_TUTORIAL && (g.tutorial_step == TUTORIAL_STEP_MEET_ENEMY ||
                                                              g.tutorial_step == TUTORIAL_STEP_FIGHT));
        if (!driving || g.paused || !g.proton || !g.stage_terrain || g.proton->state != SHIP_ACTIVE) return;
        if (wild_) {
            if (turns_.next() % 13 == 0) p.key(turns_.next() % 2 ? SDLK_LEFT : SDLK_RIGHT);
            return;
        }
        if (g.play_mode != PLAY_COMBAT) {
            const int turn = toward_waiting_enemy(g);
            if (turn == TURN_LEFT) p.key(SDLK_LEFT);
            else if (turn == TURN_RIGHT) p.key(SDLK_RIGHT);
            return;
        }
        terrain* field = g.stage_terrain;
        computer_player::view v;
        v.faces = field->planes;
        v.face_count = field->faces_in_use();
        // the field as it stands this tick, trails and all
        map_.build(field->planes, v.face_count);
        v.map = &map_;
        v.self = g.proton->pose();
        ship_pose cycles[MAX_SHIPS + 1];
        int n = 0;
        cycles[n++] = v.self;
        for (int j = 0; j <= g.ship_count - 2 && j < MAX_SHIPS; ++j) {
            enemy* e = g.eletrons[j];
            if (!e || e->state != SHIP_ACTIVE || v.rival_count >= 3) continue;
            v.rivals[v.rival_count++] = e->pose();
            cycles[n++] = e->pose();
        }
        map_.follow_cycles(field->planes, cycles, n);
        const int turn = brain_.decide(v, choices_);
        if (turn == TURN_LEFT) p.key(SDLK_LEFT);
        else if (turn == TURN_RIGHT) p.key(SDLK_RIGHT);
    }

private:
    // The turn toward the edge whose face lies fewest crossings from a face where an enemy
    // waits; -1 to go on.
    static int toward_waiting_enemy(brelion& g) {
        plane** faces = g.stage_terrain->planes;
        const player* self = g.proton;
        const int count = g.stage_terrain->faces_in_use();
        if (self->face < 0 || self->face >= count || !faces[self->face]) return -1;
        std::vector<char> waiting((size_t)count, 0);
        for (int j = 0; j <= g.ship_count - 2 && j < MAX_SHIPS; ++j) {
            const enemy* e = g.eletrons[j];
            if (e && e->state == SHIP_DORMANT && e->face >= 0 && e->face < count) waiting[(size_t)e->face] = 1;
        }
        // crossings from a face to the nearest waiting enemy's, over the faces' edges
        auto crossings = [&](int from) {
            if (from < 0 || from >= count || !faces[from]) return INT_MAX;
            std::vector<int> depth((size_t)count, -1), queue = {from};
            depth[(size_t)from] = 0;
            for (size_t i = 0; i < queue.size(); ++i) {
                const int f = queue[i];
                if (waiting[(size_t)f]) return depth[(size_t)f];
                for (int k = 0; k < 4; ++k) {
                    const int n = faces[f]->unions[k];
                    if (n < 0 || n >= count || !faces[n] || depth[(size_t)n] >= 0) continue;
                    depth[(size_t)n] = depth[(size_t)f] + 1;
                    queue.push_back(n);
                }
            }
            return INT_MAX;
        };
        auto cost = [&](int heading) {
            const int slot = edge_slot(self->orientation, heading);
            return slot < 0 ? INT_MAX : crossings(faces[self->face]->unions[slot]);
        };
        const int ahead = cost(self->heading);
        const int left = cost(turned_heading(self->orientation, self->heading, TURN_LEFT));
        const int right = cost(turned_heading(self->orientation, self->heading, TURN_RIGHT));
        if (left < ahead && left <= right) return TURN_LEFT;
        if (right < ahead) return TURN_RIGHT;
        return -1;
    }

    game_random turns_;
    game_random choices_;
    computer_player::brain brain_;
    computer_player::field_map map_;
    bool wild_;
};

// Plays the round begun to its result with the driver.
inline bool round_to_result(played& p, round_driver& driver, replay::record& out, std::string* why) {
    for (int t = 0; t < 30000 && p.game.status != STATUS_STAGE_OVER; ++t) {
        driver.before_tick(p);
        p.tick();
    }
    if (p.game.status != STATUS_STAGE_OVER) return fail(why, "the round did not end");
    return last_replay(p.modes, replay::KIND_ROUND, out, why);
}

// Continues the campaign at `stage` on the difficulty and plays the round to its result.
inline bool campaign_round(const std::string& scratch, int stage, int difficulty, unsigned seed, bool wild,
                           replay::record& out, std::string* why) {
    played p(seed, stage, scratch, difficulty);
    p.key(SDLK_2); // continue: the stage reached
    if (p.game.actual_stage != stage) return fail(why, "the campaign did not continue at stage " + std::to_string(stage));
    round_driver driver(seed, wild);
    return round_to_result(p, driver, out, why);
}

inline bool easy_stage_1(const std::string& s, replay::record& out, std::string* why) {
    return campaign_round(s, 1, 0, 101, false, out, why);
}
inline bool easy_stage_4(const std::string& s, replay::record& out, std::string* why) {
    return campaign_round(s, 4, 0, 104, false, out, why);
}
inline bool hard_stage_2(const std::string& s, replay::record& out, std::string* why) {
    return campaign_round(s, 2, 1, 202, false, out, why);
}
inline bool hard_stage_9(const std::string& s, replay::record& out, std::string* why) {
    return campaign_round(s, 9, 1, 209, false, out, why);
}
inline bool hard_stage_14_wild(const std::string& s, replay::record& out, std::string* why) {
    return campaign_round(s, 14, 1, 214, true, out, why);
}

// The custom stage, picked in the stage browser: a plate of three by three with a tower of three.
inline bool custom_stage_round(const std::string& scratch, replay::record& out, std::string* why) {
    played p(701, 1, scratch);
    custom_stage_slot stage = {};
    stage.present = true;
    std::snprintf(stage.name, sizeof stage.name, "plate and tower");
    const int cubes[][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0},
                            {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}};
    for (const auto& c : cubes) {
        int* slot = stage.cubes[stage.count++];
        for (int a = 0; a < 3; ++a) slot[a] = 2 * c[a]; // the editor's lattice: a cube is two across
    }
    p.game.set_custom_stage(stage);
    p.key(SDLK_4); // the stage browser
    p.key(SDLK_LEFT); // from the first stage back round to the custom one
    p.key(SDLK_RETURN);
    if (p.game.actual_stage != STAGE_CUSTOM) return fail(why, "the browser did not start the custom stage");
    round_driver driver(702);
    return round_to_result(p, driver, out, why);
}

// A new game's tutorial from its first words to its end: its words read with Return, the turns
// it asks for made, the enemy's face found and the enemy fought; it ends where stage 1 begins.
inline bool tutorial(const std::string& scratch, replay::record& out, std::string* why) {
    played p(301, 1, scratch);
    p.key(SDLK_1); // new game: the tutorial
    if (!p.game.tutorial_active) return fail(why, "a new game did not begin with the tutorial");
    round_driver driver(302);
    for (int t = 0; t < 20000 && p.game.tutorial_active; ++t) {
        const int step = p.game.tutorial_step;
        if (p.game.status == STATUS_TUTORIAL && t % 40 == 0) {
            if (step == TUTORIAL_STEP_TURN_LEFT) p.key(SDLK_LEFT);
            else if (step == TUTORIAL_STEP_TURN_RIGHT) p.key(SDLK_RIGHT);
            else if (tutorial_takes_next(step)) p.key(SDLK_RETURN);
        }
        if (!p.game.tutorial_active) break;
        driver.before_tick(p);
        p.tick();
    }
    if (p.game.tutorial_active || p.game.actual_stage != 1) return fail(why, "the tutorial did not end in stage 1");
    return last_replay(p.modes, replay::KIND_ROUND, out, why);
}

// The training arena: enemies called in with Return now and then and fought by the driver, then
// paused and left.
inline bool training(const std::string& scratch, replay::record& out, std::string* why) {
    played p(401, 1, scratch);
    p.key(SDLK_3);
    if (p.game.actual_stage != STAGE_TRAINING) return fail(why, "the training arena did not open");
    round_driver driver(402);
    int fights = 0;
    bool fighting = false;
    for (int t = 0; t < 1500; ++t) {
        if (p.game.status == STATUS_PLAYING && t % 150 == 20) p.key(SDLK_RETURN); // call in an enemy
        driver.before_tick(p);
        p.tick();
        const bool now = p.game.play_mode == PLAY_COMBAT;
        fights += now && !fighting ? 1 : 0;
        fighting = now;
    }
    if (fights == 0) return fail(why, "no enemy was fought");
    p.key(SDLK_ESCAPE); // pause
    p.key(SDLK_ESCAPE); // and leave
    if (p.game.actual_stage == STAGE_TRAINING) return fail(why, "the training arena was not left");
    return last_replay(p.modes, replay::KIND_ROUND, out, why);
}

// ---------------------------------------------------------------------------
// Matches

// A key pressed once the match has run `tick` ticks (the count's included).
struct press {
    unsigned tick;
    SDL_Keycode key;
};

// Four on one machine: the arrow keys and A D steered by scripted turns, an easy and a hard
// computer player.
inline bool split_screen(const std::string& scratch, replay::record& out, std::string* why) {
    played p(501, 1, scratch);
    p.game.enter_status(STATUS_SPLIT_JOIN);
    p.key(SDLK_RETURN); // the arrows' seat
    p.key(SDLK_w);      // the A D seat
    p.key(split_screen_menu::KEY_ADD_EASY);
    p.key(split_screen_menu::KEY_ADD_HARD);
    if (p.modes.menu.occupied_slots() != 4) return fail(why, "the join screen did not fill its four slots");
    p.key(SDLK_s);
    for (int i = 0; i < 3; ++i) p.key(SDLK_RIGHT);
    p.key(SDLK_RETURN);
    if (p.game.status != STATUS_SPLIT_MATCH) return fail(why, "the match did not start");
    const unsigned go = split_screen_match::COUNT_TICKS;
    const std::vector<press> presses = {{go + 3, SDLK_LEFT},  {go + 5, SDLK_d},      {go + 14, SDLK_LEFT},
                                        {go + 20, SDLK_a},    {go + 27, SDLK_RIGHT}, {go + 33, SDLK_d},
                                        {go + 41, SDLK_RIGHT}, {go + 48, SDLK_a},    {go + 60, SDLK_LEFT}};
    size_t next = 0;
    for (unsigned t = 0; t < 20000 && p.game.status == STATUS_SPLIT_MATCH; ++t) {
        while (next < presses.size() && presses[next].tick <= t) p.key(presses[next++].key);
        p.tick();
    }
    if (p.game.status != STATUS_SPLIT_OVER) return fail(why, "the match did not end");
    return last_replay(p.modes, replay::KIND_MATCH, out, why);
}

// One machine of an online match over a network in memory.
struct machine {
    brelion game;
    shell_modes modes;
    net_fake::endpoint net;
    std::vector<press> presses;
    size_t next_press = 0;

    machine(net_fake::network& network, unsigned seed, const std::string& scratch)
        : game(0, 0, 1, false, 100, false, false, seed), modes(seed), net(network) {
        modes.recorder.enabled = true;
        modes.recorder.folder = scratch;
        game.actual_stage = STAGE_MENU;
        game.status = STATUS_SPLIT_JOIN;
    }
    void key(SDL_Keycode k) {
        game_command c = command_for_key(k);
        c.key = k;
        modes.queue(c);
        apply_commands(game, modes);
    }
    // One frame as the shell runs it: the network, the presses due, one tick.
    void frame(unsigned now) {
        modes.online.poll(&game, now);
        const bool racing = game.status == STATUS_SPLIT_MATCH && modes.online.in_match();
        while (racing && next_press < presses.size() && modes.online.stats().ticks_run >= presses[next_press].tick)
            key(presses[next_press++].key);
        run_tick(game, modes);
    }
    bool over() const { return modes.online.stats().matches_over >= 1; }
};

constexpr int ONLINE_PORT = 27455;

// A host with the arrow seat and two computer players, a guest with the arrow seat; both
// machines record the match. `guest_side`: the guest's replay rather than the host's.
inline bool online_match(const std::string& scratch, bool guest_side, replay::record& out, std::string* why) {
    net_fake::network network;
    machine host(network, 601, scratch);
    machine guest(network, 602, scratch);
    const unsigned go = split_screen_match::COUNT_TICKS;
    host.presses = {{go + 4, SDLK_LEFT}, {go + 12, SDLK_RIGHT}, {go + 30, SDLK_LEFT}, {go + 44, SDLK_LEFT}};
    guest.presses = {{go + 6, SDLK_RIGHT}, {go + 15, SDLK_RIGHT}, {go + 26, SDLK_LEFT}, {go + 39, SDLK_RIGHT}};
    host.key(SDLK_RETURN);
    host.key(split_screen_menu::KEY_ADD_EASY);
    host.key(split_screen_menu::KEY_ADD_HARD);
    guest.key(SDLK_RETURN);
    host.net.host(host.modes.online, ONLINE_PORT);
    guest.net.join(guest.modes.online, host.net, ONLINE_PORT);
    bool started = false;
    for (int f = 0; f < 20000 && !(host.over() && guest.over()); ++f) {
        network.now_ms += 20;
        if (!started && host.game.status == STATUS_SPLIT_JOIN && host.modes.menu.occupied_slots() == 4) {
            host.key(SDLK_s);
            for (int i = 0; i < 6 && host.game.status == STATUS_SPLIT_MAP; ++i) host.key(SDLK_RIGHT);
            host.key(SDLK_RETURN);
            started = host.game.status == STATUS_SPLIT_MATCH;
        }
        host.frame(network.now_ms);
        guest.frame(network.now_ms);
    }
    if (!started) return fail(why, "the online match did not start");
    if (!host.over() || !guest.over()) return fail(why, "the online match did not end on both machines");
    const machine& side = guest_side ? guest : host;
    const bool recorded = last_replay(side.modes, replay::KIND_ONLINE, out, why);
    host.modes.online.close(&host.game);
    guest.modes.online.close(&guest.game);
    host.modes.match.clear();
    guest.modes.match.clear();
    return recorded;
}

inline bool online_host(const std::string& s, replay::record& out, std::string* why) {
    return online_match(s, false, out, why);
}
inline bool online_guest(const std::string& s, replay::record& out, std::string* why) {
    return online_match(s, true, out, why);
}

// ---------------------------------------------------------------------------

inline const std::vector<scripted_game>& games() {
    static const std::vector<scripted_game> all = {
        {"round-easy-stage-01.txt", "stage 1 on easy, steered by the round driver", easy_stage_1},
        {"round-easy-stage-04.txt", "stage 4 on easy, steered by the round driver", easy_stage_4},
        {"round-hard-stage-02.txt", "stage 2 on hard, steered by the round driver", hard_stage_2},
        {"round-hard-stage-09.txt", "stage 9 on hard, steered by the round driver", hard_stage_9},
        {"round-hard-stage-14-careless.txt", "stage 14 on hard, turning at random", hard_stage_14_wild},
        {"round-custom-stage.txt", "a custom stage picked in the browser", custom_stage_round},
        {"tutorial.txt", "the tutorial from its first words to stage 1", tutorial},
        {"training.txt", "the training arena with enemies called in and fought, then left", training},
        {"match-four-players.txt", "split screen: two people and two computer players", split_screen},
        {"online-host.txt", "online, as the host saw it: two machines, two computer players", online_host},
        {"online-guest.txt", "the same online match as the guest saw it", online_guest},
    };
    return all;
}

// Shows a replay headless in a game of another seed and history, start to end; whether it ends
// alike, with the viewer's verdict, and whether a round came to its result screen (rather than
// being left).
inline bool shows_alike(const replay::record& r, std::string* verdict, bool* on_result = nullptr) {
    brelion game(0, 0, 25, false, 100, false, false, 4242);
    shell_modes modes(4242);
    game.actual_stage = STAGE_MENU;
    game.enter_status(STATUS_MENU);
    std::string why;
    if (!modes.viewer.start(game, modes, r, false, &why)) {
        if (verdict) *verdict = why;
        return false;
    }
    modes.viewer.skip_to_end(game, modes);
    if (verdict) *verdict = modes.viewer.verdict() + " after " + std::to_string(modes.viewer.ticks_shown()) + " ticks";
    const bool alike = modes.viewer.alike();
    if (on_result) *on_result = game.status == STATUS_STAGE_OVER;
    modes.viewer.leave(game, modes);
    return alike;
}

// A line about a replay: its kind, ticks and result; `on_result` as shows_alike tells it.
inline std::string describe(const replay::record& r, bool on_result = true) {
    static const char* const KINDS[replay::KIND_COUNT] = {"round", "match", "online"};
    std::string s = KINDS[r.kind >= 0 && r.kind < replay::KIND_COUNT ? r.kind : 0];
    if (r.kind == replay::KIND_ROUND) {
        s += r.stage == STAGE_TRAINING ? " training" : (r.tutorial ? " tutorial" : " stage " + std::to_string(r.stage));
        s += r.difficulty ? " hard" : " easy";
        s += ", " + std::to_string(r.ticks) + " ticks, ";
        s += r.result == ROUND_LOST ? "lost" : !on_result ? "left" : r.result == ROUND_TRAINING_WON ? "won" : "cleared";
    } else {
        s += " on map " + std::to_string(r.map) + ", " + std::to_string(r.ticks) + " ticks, ";
        s += r.result < 0 ? "no winner" : "slot " + std::to_string(r.result) + " won";
    }
    return s;
}

} // namespace replay_corpus
