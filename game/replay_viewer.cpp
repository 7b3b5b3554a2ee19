// replay_viewer.cpp - a replay shown through the game's own rules, ticks and screens.
#include "replay_viewer.h"

#include <cstdio>
#include <cstring>

#include <SDL_opengl.h>

#include "brelion.h"
#include "button.h"
#include "key_bindings.h"
#include "shell_modes.h"
#include "text_backdrop.h"

namespace {

bool round_status(int s) {
    return s == STATUS_FLY_IN || s == STATUS_COUNTDOWN || s == STATUS_PLAYING || s == STATUS_CRASHED ||
           s == STATUS_TUTORIAL;
}

// x of a caption centred on the 480-wide screen.
float centred(const char* text, float scale) {
    const int n = (int)std::strlen(text);
    // Widths are estimated, not measured: each character after the first advances 5.5 units and
    // the last takes 5, all times scale. For "REPLAY" at 1.6 the width is (5 × 5.5 + 5) × 1.6 =
    // 52, so the caption starts at 240 − 26 = 214.
    return 240.0f - 0.5f * ((n > 0 ? n - 1 : 0) * 5.5f + 5.0f) * scale;
}

} // namespace

bool replay_viewer::start(brelion& game, shell_modes& modes, const replay::record& r, bool hand_back, std::string* why) {
    // Round replays mark a custom stage by their stage, match replays by their map index. The same
    // test is repeated in leave to know whether the custom slot was borrowed.
    const bool custom = r.kind == replay::KIND_ROUND ? r.stage == STAGE_CUSTOM : r.map == kCustomStageIndex;
    custom_stage_slot stage = {};
    if (custom) {
        // The stage is built in a local slot first, so a replay that cannot be built returns false
        // before the viewer or the game changes. An empty cube list is refused too, and so is one
        // larger than the slot's fixed kMaxStageCubes array.
        if (r.cubes.empty() || (int)r.cubes.size() > kMaxStageCubes) {
            if (why) *why = "THE REPLAY'S OWN STAGE CANNOT BE BUILT";
            return false;
        }
        stage.present = true;
        // snprintf cuts a long name to the slot's buffer. An empty recorded name is stored as
        // "custom".
        std::snprintf(stage.name, sizeof stage.name, "%s", r.stage_name.empty() ? "custom" : r.stage_name.c_str());
        stage.count = (int)r.cubes.size();
        for (int i = 0; i < stage.count; ++i)
            for (int a = 0; a < 3; ++a) stage.cubes[i][a] = r.cubes[i][a];
    }
    r_ = r;
    hand_back_ = hand_back;
    paused_ = fast_ = ended_ = alike_ = false;
    verdict_.clear();
    ticks_ = 0;
    next_command_ = next_set_ = 0;
    // The player's own settings are copied before anything below overwrites them, so give_back and
    // leave can put them back.
    kept_difficulty_ = game.user_difficulty;
    kept_tutorial_ = game.tutorial_active;
    kept_tutorial_step_ = game.tutorial_step;
    kept_browser_pick_ = game.browser_pick;
    kept_high_score_ = game.new_high_score;
    // The custom slot is always copied, but only leave restores it, and only when the replay
    // borrowed it.
    kept_custom_ = game.custom_stage;

    game.replaying = true;
    game.paused = false;
    if (custom) game.set_custom_stage(stage);
    // A match still held by the shell is cleared, so a round replay never runs on top of it and a
    // match replay starts fresh.
    modes.match.clear();
    active_ = true;
    if (r.kind == replay::KIND_ROUND) {
        game.user_difficulty = r.difficulty;
        game.tutorial_active = r.tutorial;
        game.tutorial_step = r.tutorial ? 0 : -1;
        game.browser_pick = true; // a clear shown again advances nothing
        game_random& sequence = game.random;
        // The recorded random snapshot is restored before change_stage, so building the stage and
        // every tick after draw the same sequence as the recorded round, and the recorded commands
        // meet the same state.
        sequence.restore(r.random);
        game.enter_status(game.change_stage(r.stage, r.fly_in));
    } else {
        modes.match.start_match(&game, r.sources, r.map, r.seed);
    }
    // A recording of zero ticks has nothing to compare, so it ends at once as not alike; with
    // hand_back that means leaving to the menu.
    if (r_.ticks == 0) end(game, modes, false);
    return true;
}

void replay_viewer::command(brelion& game, shell_modes& modes, const game_command& c) {
    if (!active_ || c.device == DEVICE_WINDOW) return;
    const bool key = c.device == DEVICE_KEYBOARD;
    // BACK is checked before ended_, so it still works on the end screen, where every other key is
    // ignored.
    if (c.kind == CMD_BACK) {
        // a replay watched from a result runs to it: the result is the watcher's to go on from
        if (hand_back_ && !ended_) skip_to_end(game, modes);
        else leave(game, modes);
    } else if (ended_) {
        return;
    } else if (c.kind == CMD_VIEW) {
        // Only a round has a view to flip; 1 − view_mode swaps between 0 and 1.
        if (r_.kind == replay::KIND_ROUND) game.view_mode = 1 - game.view_mode;
    } else if ((key && c.key == SDLK_f) || (!key && c.kind == CMD_RIGHT)) {
        fast_ = !fast_;
    } else if (c.kind == CMD_CONFIRM || c.kind == CMD_SELECT || c.kind == CMD_POINT || (key && c.key == SDLK_p)) {
        paused_ = !paused_;
    }
}

void replay_viewer::step(brelion& game, shell_modes& modes) {
    if (r_.kind == replay::KIND_ROUND) {
        // Every command recorded at a tick count at or below ticks_ is applied before that tick
        // runs. A command entered before the first tick, stored at 0, is applied before the first
        // run_status_tick, the order in which it was recorded.
        while (next_command_ < r_.commands.size() && r_.commands[next_command_].tick <= ticks_)
            apply_status_command(game, modes, r_.commands[next_command_++].command);
        run_status_tick(game, modes);
        ++ticks_;
        // Once all recorded ticks are shown, alike needs both the checksum and the result to match
        // the recording. Leaving the round statuses or the stage before then means the replay went
        // a different way.
        if (ticks_ >= r_.ticks)
            end(game, modes, game.round_checksum() == r_.checksum && game.round_result == r_.result);
        else if (!round_status(game.status) || game.actual_stage != r_.stage)
            end(game, modes, false);
    } else {
        match_input set;
        // At most one input set is taken per tick. Ticks with no recorded set run on a
        // default-constructed match_input.
        if (next_set_ < r_.sets.size() && r_.sets[next_set_].tick == ticks_) set = r_.sets[next_set_++].set;
        modes.match.advance(game.begin_tick());
        modes.match.run(&game, set);
        ++ticks_;
        if (ticks_ >= r_.ticks)
            end(game, modes, modes.match.state_checksum(game) == r_.checksum && modes.match.winner_slot() == r_.result);
        else if (game.status != STATUS_SPLIT_MATCH)
            end(game, modes, false);
    }
}

void replay_viewer::tick(brelion& game, shell_modes& modes) {
    if (!active_ || paused_ || ended_) return;
    const int steps = fast_ ? FAST : 1;
    // The loop checks active_ and ended_ after each step, so an end reached mid-frame, or a
    // hand-back that clears active_, stops the remaining fast steps.
    for (int i = 0; i < steps && active_ && !ended_; ++i) step(game, modes);
}

// This loop has no cap; it ends because step always ends the replay once ticks_ reaches r_.ticks.
void replay_viewer::skip_to_end(brelion& game, shell_modes& modes) {
    while (active_ && !ended_) step(game, modes);
}

void replay_viewer::end(brelion& game, shell_modes& modes, bool alike) {
    ended_ = true;
    alike_ = alike;
    paused_ = false;
    verdict_ = alike ? "REPLAY OVER" : "THE REPLAY DIFFERS FROM ITS RECORDING";
    // Only replays that differ are logged, with the tick at which they stopped.
    if (!alike) std::fprintf(stderr, "[REPLAY] %s after %u ticks\n", verdict_.c_str(), ticks_);
    if (!hand_back_) return;
    // the end of the round watched again is the result it was watched from; one that went
    // elsewhere cannot be handed back
    if (alike) give_back(game);
    else leave(game, modes);
}

// The custom stage and the match are left as they are, so an alike replay hands the watcher the
// replayed result on screen; leave undoes those too.
void replay_viewer::give_back(brelion& game) {
    game.replaying = false;
    game.user_difficulty = kept_difficulty_;
    game.tutorial_active = kept_tutorial_;
    game.tutorial_step = kept_tutorial_step_;
    game.browser_pick = kept_browser_pick_;
    game.new_high_score = kept_high_score_;
    active_ = false;
}

void replay_viewer::leave(brelion& game, shell_modes& modes) {
    // A second call does nothing. The custom test is read before give_back clears active_.
    if (!active_) return;
    const bool custom_borrowed = r_.kind == replay::KIND_ROUND ? r_.stage == STAGE_CUSTOM : r_.map == kCustomStageIndex;
    give_back(game);
    // A match still on screen is first ended through its own leave_to_menu, and only then cleared.
    if (game.status == STATUS_SPLIT_MATCH || game.status == STATUS_SPLIT_OVER) modes.match.leave_to_menu(&game);
    modes.match.clear();
    if (custom_borrowed) game.set_custom_stage(kept_custom_);
    game.execute_action(ACTION_MENU);
}

void replay_viewer::draw_overlay(const key_bindings& bindings) const {
    if (!active_) return;
    begin_2d();
    // the round's own key hints along the bottom steer nothing here: the watcher's keys go over them
    glColor4ub(0, 0, 0, 255);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(480.0f, 0.0f);
    glVertex2f(480.0f, 34.0f);
    glVertex2f(0.0f, 34.0f);
    glEnd();
    backed_text screen;
    // under the stage's name, clear of the score and the message line
    screen.add(fast_ ? "REPLAY  x4" : "REPLAY", 10, 238, 1.6f, 255, 60, 60, 255);
    if (paused_) screen.add("PAUSED", 10, 218, 1.4f, 255, 255, 255, 255);
    screen.next_panel();
    if (ended_) {
        const char* v = verdict_.c_str();
        // A verdict that differs is tinted red by lowering green and blue to 90.
        screen.add(v, centred(v, 1.5f), 150, 1.5f, 255, alike_ ? 255 : 90, alike_ ? 255 : 90, 255);
        screen.add("[ESC] MENU", centred("[ESC] MENU", 1.3f), 14, 1.3f, 200, 200, 200, 230);
    } else {
        // The view key's name comes from the bindings each frame, so a rebound key shows as it is
        // bound now.
        const std::string line = "[SPACE] PAUSE   [F] x4   " + bindings.view_hint() + "   [ESC] LEAVE";
        const char* keys = line.c_str();
        screen.add(keys, centred(keys, 1.2f), 14, 1.2f, 200, 200, 200, 230);
    }
    screen.draw();
    end_2d();
}
