// replay_recorder.h - records every round and match the shell runs as a replay file.
#pragma once

#include <string>

#include "game_command.h"
#include "replay.h"

class brelion;
namespace split_screen_match {
class match;
}

// Watches the shell's one input path and its ticks. A round begins where the game begins one
// (brelion::last_round) and ends on its result, or where the player leaves it; a match ends on
// its result. What ended is written to the replays folder and kept for WATCH AGAIN.
class replay_recorder {
public:
    // Off until the shell turns it on: tests and the self-check write no replays of their own.
    bool enabled = false;
    std::string folder = replay::FOLDER;

    // Before a command is applied: a round under way notes its state, which is the state its
    // replay ends on should the command end the round.
    void before_command(const brelion& game);
    // After a command was applied; `was_paused`: the game was paused before it.
    void after_command(brelion& game, const split_screen_match::match& match, const game_command& c, bool was_paused,
                       bool online);
    // After a tick of whatever the status runs.
    void after_tick(brelion& game, const split_screen_match::match& match, bool online);

    // The replay that ended last, null before any: what WATCH AGAIN shows.
    const replay::record* last() const { return have_last_ ? &last_ : nullptr; }
    // Whether the result on screen is that replay's end: the round or match it recorded is
    // the one whose result shows.
    bool last_is_on_screen(const brelion& game, const split_screen_match::match& match) const;
    // Where the last replay was written; "" when it could not be.
    const std::string& last_path() const { return last_path_; }

private:
    bool recording_ = false;      // a round is being recorded
    replay::record round_;
    unsigned serial_ = 0;         // the round last seen begun
    uint32_t ticks_ = 0;          // ticks of the round so far
    uint32_t sum_ = 0;            // the round's checksum after tick sum_tick_
    uint32_t sum_tick_ = UINT32_MAX;
    int sum_result_ = 0;          // the round's result then
    unsigned match_saved_ = 0;    // the match whose result was recorded last
    unsigned match_online_ = 0;   // the match last seen running online: the tick that ends one
                                  // ends the session's match too, so its end alone cannot tell
    bool have_last_ = false;
    replay::record last_;
    int last_kind_ = replay::KIND_ROUND;
    unsigned last_serial_ = 0;    // of the round or match `last_` recorded
    std::string last_path_;

    void notice_round(brelion& game);
    void finish_round(uint32_t checksum, int result);
    void notice_match(const brelion& game, const split_screen_match::match& match, bool online);
    void keep(const replay::record& r, int kind, unsigned serial);
};
