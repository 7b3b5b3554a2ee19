// A game plays alike at any frame rate: the same seed and the same ticks give the same game,
// however many frames (the animations' step, and the drawing where there is a window) come
// between two ticks, or none at all, as behind a hidden window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "flow_test_support.h"
#include "gfx_gl_fixture.h"
#include "main.h"
#include "shell_modes.h"

[[maybe_unused]] static ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new flow_scratch_dir);

namespace {

constexpr unsigned SEED = 4242;

// One cell's trail, burst and age in one word.
uint64_t cell_word(const piece& c) {
    uint64_t w = static_cast<uint64_t>(c.taken) | static_cast<uint64_t>(c.expiring) << 1 |
                 static_cast<uint64_t>(c.phase & 0x3) << 2 | static_cast<uint64_t>(c.state & 0x3) << 4 |
                 static_cast<uint64_t>((c.owner + 2) & 0xFF) << 8 |
                 static_cast<uint64_t>(static_cast<int64_t>(c.age * 4) & 0xFFFF) << 16;
    return w ^ static_cast<uint64_t>(c.burst_end_ms) << 32;
}

void describe_ship(std::ostringstream& out, const char* what, int slot, const ship* s) {
    out << ' ' << what << slot << ':' << s->x << ',' << s->y << ',' << s->z << " h" << s->heading << " f" << s->face
        << " s" << s->state << " t" << s->animation_ms;
}

// What the rules decided by the end of a tick: where the game is, every light-cycle with the
// clock of its appear or explosion, and every cell of the field with its trail, burst and age.
std::string snapshot(const brelion& g, const shell_modes& modes) {
    std::ostringstream out;
    out << "status " << g.status << " stage " << g.actual_stage << " mode " << g.play_mode << " result "
        << g.round_result << " score " << g.score << " left " << g.eletrons_left;
    if (g.proton) describe_ship(out, "p", 0, g.proton);
    for (int i = 0; i < MAX_SHIPS; ++i)
        if (g.eletrons[i]) describe_ship(out, "e", i, g.eletrons[i]);
    for (int slot = 0; slot < split_screen_menu::SLOT_COUNT; ++slot)
        if (const player* p = modes.match.player_at_slot(slot)) {
            describe_ship(out, "slot", slot, p);
            out << " out" << modes.match.colision_for_slot(slot);
        }
    uint64_t cells = 1469598103934665603ull;
    const terrain* field = g.stage_terrain;
    for (int f = 0; field && f < field->faces_in_use(); ++f) {
        const plane* face = field->planes[f];
        for (int k = 0; face && k < face->cell_count(); ++k)
            if (face->pieces[k]) cells = (cells ^ cell_word(*face->pieces[k])) * 1099511628211ull;
    }
    out << " cells " << cells;
    return out.str();
}

// A turn now and then, from the game's own sequence, so that the seed alone replays it.
int whim(brelion& g) {
    const int r = g.random.next() % 10;
    return r == 0 ? TURN_LEFT : r == 1 ? TURN_RIGHT : -1;
}

void play_and_retry(brelion& g, shell_modes&) {
    if (g.status == STATUS_PLAYING) {
        const int turn = whim(g);
        if (turn >= 0) g.execute_action(turn == TURN_LEFT ? ACTION_TURN_LEFT : ACTION_TURN_RIGHT);
    } else if (g.status == STATUS_STAGE_OVER && g.over_buttons_shown) {
        if (g.round_result == ROUND_LOST) g.execute_action(ACTION_RETRY);
        else g.next_level();
    }
}

void train(brelion& g, shell_modes& modes) {
    // a new enemy whenever the arena is empty, the player's loss included
    if (g.status == STATUS_PLAYING && g.ship_count == 1) g.execute_action(ACTION_LOAD_ENEMY);
    play_and_retry(g, modes);
}

void race(brelion& g, shell_modes& modes) {
    if (g.status == STATUS_SPLIT_OVER) {
        handle_key_down(&g, modes, SDLK_RETURN);
        return;
    }
    const int turn = whim(g);
    const int seat = g.random.next() % 2;
    if (turn < 0) return;
    const SDL_Keycode keys[2][2] = {{SDLK_LEFT, SDLK_RIGHT}, {SDLK_a, SDLK_d}};
    handle_key_down(&g, modes, keys[seat][turn == TURN_LEFT ? 0 : 1]);
}

void from_the_fly_in(brelion& g, shell_modes&) { g.execute_action(ACTION_CONTINUE); }

void in_the_arena(brelion& g, shell_modes&) { g.execute_action(ACTION_TRAINING); }

void behind_the_menu(brelion& g, shell_modes&) {
    g.actual_stage = STAGE_MENU;
    g.status = STATUS_MENU;
}

void two_keyboard_seats(brelion& g, shell_modes& modes) {
    modes.menu.reset();
    g.actual_stage = STAGE_MENU;
    g.status = STATUS_SPLIT_JOIN;
    handle_key_down(&g, modes, SDLK_RETURN);
    handle_key_down(&g, modes, SDLK_w);
    modes.match.start_match(&g, modes.menu.sources(), 0);
}

struct scenario {
    const char* name;
    int difficulty;
    void (*start)(brelion&, shell_modes&);
    void (*inputs)(brelion&, shell_modes&);      // before every tick
    int ticks;
    bool appears;                  // the player's appear runs in it
    bool bursts;                   // trails burst in it
};

const scenario SCENARIOS[] = {
    {"a stage from its fly-in, lost and retried", 1, from_the_fly_in, play_and_retry, 2000, true, true},
    {"the training arena, which waits out every explosion", 0, in_the_arena, train, 2000, true, true},
    {"the menu battle, whose bots come back after exploding", 0, behind_the_menu, nullptr, 1500, false, false},
    {"a split-screen match and its retries", 0, two_keyboard_seats, race, 1500, false, true},
};

// What the test saw of the animations, to be sure the scenario reached them.
struct seen {
    bool appear = false, explosion_ended = false, burst = false;
};

// `exploding`: how many light-cycles were exploding after the last tick.
void look(const brelion& g, const shell_modes& modes, seen& s, int& exploding) {
    int now = 0;
    if (g.proton) now += g.proton->state == SHIP_EXPLODING;
    for (const enemy* e : g.eletrons)
        if (e) now += e->state == SHIP_EXPLODING;
    for (int slot = 0; slot < split_screen_menu::SLOT_COUNT; ++slot)
        if (const player* p = modes.match.player_at_slot(slot)) now += p->state == SHIP_EXPLODING;
    if (now < exploding) s.explosion_ended = true;
    exploding = now;
    if (g.proton && g.proton->state == SHIP_APPEARING) s.appear = true;
    const terrain* field = g.stage_terrain;
    for (int f = 0; field && f < field->faces_in_use() && !s.burst; ++f)
        for (int k = 0; field->planes[f] && k < field->planes[f]->cell_count(); ++k)
            if (field->planes[f]->pieces[k] && field->planes[f]->pieces[k]->phase == PIECE_PHASE_BURSTING) s.burst = true;
}

// The scenario's ticks with `frames` frames after each; `draw` draws them too. The
// snapshot of every tick, in order.
std::vector<std::string> play(const scenario& sc, int ticks, int frames, bool draw, seen* saw = nullptr) {
    std::vector<std::string> trace;
    brelion g(0, sc.difficulty, 1, false, 0, false, true, SEED);
    shell_modes modes(SEED);
    sc.start(g, modes);
    int exploding = 0;
    for (int t = 0; t < ticks; ++t) {
        if (sc.inputs) sc.inputs(g, modes);
        run_tick(g, modes);
        for (int f = 0; f < frames; ++f) {
            animate_frame(g, modes, SDL_GetTicks());
            if (draw) draw_game_frame(&g, modes, GFX_WINDOW_W, GFX_WINDOW_H);
        }
        trace.push_back(snapshot(g, modes));
        if (saw) look(g, modes, *saw, exploding);
    }
    modes.shut_down();
    return trace;
}

// The first tick at which two traces part, with both snapshots; empty when they agree.
std::string first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (size_t t = 0; t < a.size() && t < b.size(); ++t)
        if (a[t] != b[t]) return "tick " + std::to_string(t) + ":\n  " + a[t] + "\n  " + b[t];
    return a.size() == b.size() ? "" : "traces of different lengths";
}

} // namespace

TEST(flow_frame_rate, every_frame_rate_plays_the_same_game) {
    // frames between two ticks: none (a hidden window), one, and a display far faster than the ticks
    const int frame_rates[] = {0, 1, 3, 10};
    for (const scenario& sc : SCENARIOS) {
        SCOPED_TRACE(sc.name);
        seen saw;
        const std::vector<std::string> reference = play(sc, sc.ticks, 1, false, &saw);
        EXPECT_TRUE(saw.explosion_ended) << "no explosion ran to its end";
        EXPECT_EQ(saw.appear, sc.appears);
        EXPECT_EQ(saw.burst, sc.bursts);
        for (int frames : frame_rates) {
            SCOPED_TRACE(testing::Message() << frames << " frames a tick");
            EXPECT_EQ(first_difference(reference, play(sc, sc.ticks, frames, false)), "");
        }
    }
}

// With the drawing between the ticks as well: drawing changes nothing the rules read.
using flow_frame_rate_drawn = gl_test;

TEST_F(flow_frame_rate_drawn, drawn_frames_change_nothing_either) {
    // the fly-in, the appear, the first fight and its explosions, two frames a tick
    const scenario& sc = SCENARIOS[0];
    const int ticks = 400;
    seen saw;
    EXPECT_EQ(first_difference(play(sc, ticks, 0, false), play(sc, ticks, 2, true, &saw)), "");
    EXPECT_TRUE(saw.appear);
    EXPECT_TRUE(saw.explosion_ended);
}
