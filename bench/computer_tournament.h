// computer_tournament.h - computer players against each other on the split-screen maps, headless:
// one-on-one matches between a random turner, easy and hard, and how long each survives alone.
// The benchmark program prints the table; a test holds the players to their targets.
#pragma once

#include <cstdio>
#include <string>

#include "brelion.h"
#include "game_codes.h"
#include "game_random.h"
#include "ship.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"

namespace computer_tournament {

// The contestants: a light-cycle turning at random (steered from here through a keyboard seat's
// slot, as a person would), and the two levels of computer player.
enum contestant { RANDOM = 0, EASY = 1, HARD = 2, CONTESTANTS = 3 };
inline const char* name_of(int c) { return c == RANDOM ? "random" : c == EASY ? "easy" : "hard"; }

// The random turner turns one tick in this many, left or right alike.
constexpr int RANDOM_TURN_ODDS = 8;
// A match still running after this many ticks is a draw; a light-cycle alone stops being timed.
constexpr int MAX_TICKS = 4000;

inline int source_of(int c) {
    if (c == EASY) return split_screen_menu::SOURCE_COMPUTER_EASY;
    if (c == HARD) return split_screen_menu::SOURCE_COMPUTER_HARD;
    return split_screen_menu::SOURCE_KEYS_ARROWS;
}

struct results {
    int matches = 0;
    int wins[CONTESTANTS][CONTESTANTS] = {};  // wins[a][b]: matches a won against b
    int played[CONTESTANTS][CONTESTANTS] = {}; // one-on-one matches between a and b (either order)
    long long alone_ticks[CONTESTANTS] = {};   // ticks survived alone on the field, summed
    int alone_runs[CONTESTANTS] = {};
    long long ticks = 0;                       // match ticks run in all

    double win_rate(int a, int b) const { return played[a][b] ? 100.0 * wins[a][b] / played[a][b] : 0.0; }
    double mean_alone(int c) const { return alone_runs[c] ? (double)alone_ticks[c] / alone_runs[c] : 0.0; }
};

class tournament {
public:
    explicit tournament(unsigned seed) : turner_(seed) {
        game_ = new brelion(0, 0, 1, false, 100, false, false, seed);
        match_.random.seed(stream_seed(seed, 1));
    }
    ~tournament() {
        match_.clear();
        delete game_;
    }
    tournament(const tournament&) = delete;
    tournament& operator=(const tournament&) = delete;

    // One match of the contestants in the given slots (-1 for none) on a map; the winner's slot,
    // -1 for a draw. `ticks` gets how long it ran.
    int play(const int contestants[split_screen_menu::SLOT_COUNT], int map, int& ticks) {
        start(contestants, map);
        ticks = 0;
        while (game_->status == STATUS_SPLIT_MATCH && ticks < MAX_TICKS) {
            step(contestants);
            ++ticks;
        }
        return game_->status == STATUS_SPLIT_OVER ? match_.winner_slot() : -1;
    }

    // Ticks one contestant survives alone on a map, up to MAX_TICKS.
    int alone(int contestant, int map) {
        int contestants[split_screen_menu::SLOT_COUNT] = {contestant, -1, -1, -1};
        start(contestants, map);
        // a field with one light-cycle is over at once; it still runs tick by tick
        int ticks = 0;
        while (match_.racing(0) && ticks < MAX_TICKS) {
            step(contestants);
            ++ticks;
        }
        return ticks;
    }

    // Every pairing one-on-one on every catalogue map, each side in either slot, `rounds` times,
    // and every contestant alone on every map.
    results run(int rounds) {
        results r;
        const int maps = game_->stage_count() < kCatalogueStages ? game_->stage_count() : kCatalogueStages;
        static const int PAIRS[3][2] = {{HARD, EASY}, {EASY, RANDOM}, {HARD, RANDOM}};
        for (int round = 0; round < rounds; ++round) {
            for (int map = 0; map < maps; ++map) {
                for (const auto& pair : PAIRS) {
                    for (int order = 0; order < 2; ++order) {
                        const int a = pair[order], b = pair[1 - order];
                        int contestants[split_screen_menu::SLOT_COUNT] = {a, b, -1, -1};
                        int ticks = 0;
                        const int winner = play(contestants, map, ticks);
                        r.ticks += ticks;
                        ++r.matches;
                        ++r.played[a][b];
                        ++r.played[b][a];
                        if (winner == 0) ++r.wins[a][b];
                        else if (winner == 1) ++r.wins[b][a];
                    }
                }
                for (int c = 0; c < CONTESTANTS; ++c) {
                    r.alone_ticks[c] += alone(c, map);
                    ++r.alone_runs[c];
                }
            }
        }
        return r;
    }

    brelion* game() { return game_; }
    split_screen_match::match& match() { return match_; }

private:
    brelion* game_ = nullptr;
    split_screen_match::match match_;
    game_random turner_;

    void start(const int contestants[split_screen_menu::SLOT_COUNT], int map) {
        int sources[split_screen_menu::SLOT_COUNT];
        for (int i = 0; i < split_screen_menu::SLOT_COUNT; ++i)
            sources[i] = contestants[i] < 0 ? split_screen_menu::SOURCE_EMPTY : source_of(contestants[i]);
        match_.start_match(game_, sources, map);
        while (match_.count_ticks_left() > 0) match_.tick(game_);
    }

    void step(const int contestants[split_screen_menu::SLOT_COUNT]) {
        for (int i = 0; i < split_screen_menu::SLOT_COUNT; ++i)
            if (contestants[i] == RANDOM && match_.steerable(i) && turner_.next() % RANDOM_TURN_ODDS == 0)
                match_.turn(i, turner_.next() % 2);
        match_.tick(game_);
    }
};

// The table as the closing notes and the docs show it.
inline std::string table(const results& r) {
    char line[160];
    std::string out;
    std::snprintf(line, sizeof line, "%d one-on-one matches on the %s maps, %lld match ticks\n", r.matches,
                  "catalogue", r.ticks);
    out += line;
    out += "| pairing         | matches | first wins | second wins | draws |\n";
    out += "|-----------------|---------|------------|-------------|-------|\n";
    static const int PAIRS[3][2] = {{HARD, EASY}, {EASY, RANDOM}, {HARD, RANDOM}};
    for (const auto& p : PAIRS) {
        const int a = p[0], b = p[1];
        const int n = r.played[a][b];
        const int draws = n - r.wins[a][b] - r.wins[b][a];
        std::snprintf(line, sizeof line, "| %-6s v %-6s | %7d | %4d %4.0f%% | %5d %4.0f%% | %5d |\n", name_of(a),
                      name_of(b), n, r.wins[a][b], r.win_rate(a, b), r.wins[b][a], r.win_rate(b, a), draws);
        out += line;
    }
    out += "\n| alone on the field | mean ticks survived |\n|--------------------|---------------------|\n";
    for (int c = 0; c < CONTESTANTS; ++c) {
        std::snprintf(line, sizeof line, "| %-18s | %19.1f |\n", name_of(c), r.mean_alone(c));
        out += line;
    }
    std::snprintf(line, sizeof line, "\nhard survives %.1f times as long as the random turner\n",
                  r.mean_alone(RANDOM) > 0 ? r.mean_alone(HARD) / r.mean_alone(RANDOM) : 0.0);
    out += line;
    return out;
}

} // namespace computer_tournament
