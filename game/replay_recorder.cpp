// replay_recorder.cpp - when a round or match begins and ends, and what of the input goes into its replay.
#include "replay_recorder.h"

#include "brelion.h"
#include "command_line.h"
#include "split_screen_match.h"

namespace {

// The statuses a round runs through from its start to its result.
bool round_status(int s) {
    return s == STATUS_FLY_IN || s == STATUS_COUNTDOWN || s == STATUS_PLAYING || s == STATUS_CRASHED ||
           s == STATUS_TUTORIAL;
}

// What only the player watching chose: the view, pausing and resuming, the window's comings and
// goings. None of it changes the round, and a replay's watcher chooses these for themselves.
bool watched_only(const game_command& c, bool was_paused, bool paused_now) {
    return was_paused || paused_now || c.kind == CMD_VIEW || c.kind == CMD_PAUSE || c.kind == CMD_NONE ||
           c.device == DEVICE_WINDOW;
}

} // namespace

void replay_recorder::keep(const replay::record& r, int kind, unsigned serial) {
    last_ = r;
    last_kind_ = kind;
    last_serial_ = serial;
    have_last_ = true;
    last_path_ = replay::save(r, folder.c_str());
}

void replay_recorder::finish_round(uint32_t checksum, int result) {
    recording_ = false;
    round_.ticks = ticks_;
    round_.checksum = checksum;
    round_.result = result;
    keep(round_, replay::KIND_ROUND, serial_);
}

// A round begun since the last look: the one being recorded ended with the state noted before
// the command that began the new one; a round begun inside a tick cannot end its replay alike.
void replay_recorder::notice_round(brelion& game) {
    if (game.last_round.serial == serial_) return;
    if (recording_ && sum_tick_ == ticks_) finish_round(sum_, sum_result_);
    recording_ = false;
    serial_ = game.last_round.serial;
    if (!brelion::played_stage(game.actual_stage) || game.actual_stage != game.last_round.stage) return;
    const round_origin& o = game.last_round;
    round_ = replay::record();
    round_.kind = replay::KIND_ROUND;
    round_.game_version = BRELION_VERSION;
    round_.stage = o.stage;
    round_.difficulty = o.difficulty;
    for (int i = 0; i < game_random::SNAPSHOT_WORDS; ++i) round_.random[i] = o.random[i];
    round_.fly_in = o.fly_in;
    round_.tutorial = o.tutorial;
    if (o.stage == STAGE_CUSTOM && game.custom_stage.present) {
        round_.stage_name = game.custom_stage.name;
        for (int i = 0; i < game.custom_stage.count && i < kMaxStageCubes; ++i)
            round_.cubes.push_back({game.custom_stage.cubes[i][0], game.custom_stage.cubes[i][1],
                                    game.custom_stage.cubes[i][2]});
    }
    recording_ = true;
    ticks_ = 0;
    sum_tick_ = UINT32_MAX;
}

void replay_recorder::notice_match(const brelion& game, const split_screen_match::match& match, bool online) {
    if (online && match.serial() != 0) match_online_ = match.serial();
    if (game.status != STATUS_SPLIT_OVER || match.serial() == 0 || match.serial() == match_saved_) return;
    match_saved_ = match.serial();
    replay::record r = match.recording(game);
    r.kind = match.serial() == match_online_ ? replay::KIND_ONLINE : replay::KIND_MATCH;
    r.game_version = BRELION_VERSION;
    keep(r, r.kind, match.serial());
}

void replay_recorder::before_command(const brelion& game) {
    if (!enabled || !recording_ || sum_tick_ == ticks_) return;
    sum_ = game.round_checksum();
    sum_result_ = game.round_result;
    sum_tick_ = ticks_;
}

void replay_recorder::after_command(brelion& game, const split_screen_match::match& match, const game_command& c,
                                    bool was_paused, bool online) {
    if (!enabled) return;
    if (recording_ && game.last_round.serial == serial_ && !watched_only(c, was_paused, game.paused) &&
        round_.commands.size() < replay::MAX_ENTRIES)
        round_.commands.push_back({ticks_, c});
    notice_round(game);
    if (recording_ && !(round_status(game.status) && game.actual_stage == round_.stage)) finish_round(sum_, sum_result_);
    notice_match(game, match, online);
}

void replay_recorder::after_tick(brelion& game, const split_screen_match::match& match, bool online) {
    if (!enabled) return;
    if (recording_ && game.last_round.serial == serial_) {
        ++ticks_;
        if (!(round_status(game.status) && game.actual_stage == round_.stage))
            finish_round(game.round_checksum(), game.round_result);
    }
    notice_round(game);
    notice_match(game, match, online);
}

bool replay_recorder::last_is_on_screen(const brelion& game, const split_screen_match::match& match) const {
    if (!have_last_) return false;
    if (game.status == STATUS_STAGE_OVER) return last_kind_ == replay::KIND_ROUND && last_serial_ == game.last_round.serial;
    if (game.status == STATUS_SPLIT_OVER) return last_kind_ == replay::KIND_MATCH && last_serial_ == match.serial();
    return false;
}
