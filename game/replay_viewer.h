// replay_viewer.h - plays a replay on the game itself: the recorded input, tick by tick, through
// the same rules, with the watcher's own views, pause and fast-forward.
#pragma once

#include <string>

#include "game_command.h"
#include "game_data.h"
#include "replay.h"

class brelion;
class key_bindings;
class shell_modes;

class replay_viewer {
public:
    // Ticks shown per tick while fast-forwarding.
    static constexpr int FAST = 4;

    // Sets up the state the replay began from and starts showing it. With hand_back, the game is
    // the watcher's own once the replay reaches its end alike (the result it was watched from);
    // without, the end stays on screen until the watcher leaves. False, with why, for a replay
    // the game cannot show (its custom stage cannot be built).
    bool start(brelion& game, shell_modes& modes, const replay::record& r, bool hand_back, std::string* why);
    bool active() const { return active_; }
    // Whether the frame loop holds the ticks: paused, or the end reached.
    bool holds_ticks() const { return active_ && (paused_ || ended_); }
    bool fast() const { return fast_; }
    bool paused() const { return paused_; }
    bool ended() const { return ended_; }
    // The end reached with the recorded checksum and result.
    bool alike() const { return alike_; }
    // "" while it runs; what the end says.
    const std::string& verdict() const { return verdict_; }
    uint32_t ticks_shown() const { return ticks_; }

    // The watcher's own input: the view, pause, fast-forward, leaving. The recorded input is
    // the replay's; nothing the watcher presses steers.
    void command(brelion& game, shell_modes& modes, const game_command& c);
    // One tick of the frame loop: one recorded tick, FAST of them while fast-forwarding.
    void tick(brelion& game, shell_modes& modes);
    // Runs the rest of the replay at once; handed back, the game is the watcher's again.
    void skip_to_end(brelion& game, shell_modes& modes);
    // Back to the main menu, everything the replay borrowed as it was.
    void leave(brelion& game, shell_modes& modes);
    // "REPLAY" over the frame, with fast-forward, pause and the end; `keys` name the view key.
    void draw_overlay(const key_bindings& keys) const;

private:
    replay::record r_;
    bool active_ = false;
    bool hand_back_ = false;
    bool paused_ = false;
    bool fast_ = false;
    bool ended_ = false;
    bool alike_ = false;
    std::string verdict_;
    uint32_t ticks_ = 0;
    size_t next_command_ = 0;
    size_t next_set_ = 0;
    // what the replay borrows from the player's game, given back as it was
    int kept_difficulty_ = 0;
    bool kept_tutorial_ = false;
    int kept_tutorial_step_ = -1;
    bool kept_browser_pick_ = false;
    bool kept_high_score_ = false;
    custom_stage_slot kept_custom_ = {};

    void step(brelion& game, shell_modes& modes);
    void end(brelion& game, shell_modes& modes, bool alike);
    void give_back(brelion& game);
};
