// Replays: the file's reader and writer, the folder that keeps them, and rounds and matches played
// again through the same rules to the same end.
#include <gtest/gtest.h>

#include "main.h"
#include "input_workdir.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "brelion.h"
#include "command_line.h"
#include "game_random.h"
#include "replay.h"
#include "shell_modes.h"
#include "split_screen_menu.h"

namespace {

using replay::record;

// A round record with a little of everything the reader checks.
record sample_round() {
    // Builds a round record that touches most of what the reader checks: a custom stage with a
    // name and two cubes, hard difficulty, a random state taken mid-sequence, a keyboard turn and
    // a touch tap with fractional coordinates, and two commands on the same tick.
    record r;
    r.kind = replay::KIND_ROUND;
    r.game_version = BRELION_VERSION;
    r.stage = STAGE_CUSTOM;
    r.stage_name = "my stage";
    r.cubes = {{0, 0, 0}, {1, 0, 0}};
    r.difficulty = 1;
    game_random g(77);
    // One draw before the snapshot puts the saved state past the sequence's start; the refusal
    // test rewrites this state's last word.
    g.next();
    g.snapshot(r.random);
    r.fly_in = false;
    game_command turn;
    turn.kind = CMD_LEFT;
    turn.device = DEVICE_KEYBOARD;
    turn.key = SDLK_LEFT;
    game_command tap;
    tap.kind = CMD_POINT;
    tap.device = DEVICE_TOUCH;
    tap.x = 12.25f;
    tap.y = 200.5f;
    // The second turn at tick 7 follows the tap at tick 7; the refusal test moves it to tick 3 to
    // make a command earlier than the one before it.
    r.commands = {{0, turn}, {7, tap}, {7, turn}};
    r.ticks = 40;
    // The refusal test expects this checksum to appear as "deadbeef" in the written text.
    r.checksum = 0xdeadbeef;
    r.result = ROUND_LOST;
    return r;
}

// Comparing the read-back record's text with the original covers every field at once; the second
// record covers the online kind with its seat sources, map, seed and input sets.
TEST(replay_file, every_field_reads_back_as_written) {
    const record r = sample_round();
    const std::string text = replay::to_text(r);
    record back;
    std::string why;
    ASSERT_TRUE(replay::from_text(text, back, &why)) << why << "\n" << text;
    EXPECT_EQ(replay::to_text(back), text);
    EXPECT_EQ(back.commands.size(), 3u);
    // Exact float equality holds because 12.25 has an exact binary form.
    EXPECT_EQ(back.commands[1].command.x, 12.25f);
    record m;
    m.kind = replay::KIND_ONLINE;
    m.game_version = BRELION_VERSION;
    m.sources[0] = split_screen_menu::SOURCE_COMPUTER_HARD;
    m.sources[1] = split_screen_menu::remote_source(2);
    m.map = 24;
    // This seed lies above the largest signed 32-bit value, so the round trip covers the seed's
    // unsigned range.
    m.seed = 4000000000u;
    match_input set;
    set.out_mask = 2;
    const int dirs[2] = {1, 0};
    set.turns[3] = net_packet::pack_turns(dirs, 2);
    m.sets = {{36, set}, {90, set}};
    m.ticks = 91;
    m.result = -1;
    ASSERT_TRUE(replay::from_text(replay::to_text(m), back, &why)) << why;
    EXPECT_EQ(replay::to_text(back), replay::to_text(m));
}

// Each row damages the good text in one place. `replaced` fails the test if the fragment it looks
// for is missing, so a change in the writer's format shows up instead of silently testing
// unchanged text.
TEST(replay_file, anything_but_a_replay_of_this_version_is_refused) {
    const record sample = sample_round();
    const std::string good = replay::to_text(sample);
    // the last turn's line, and the random state's last word (where the sequence's front stands)
    const std::string turn_line = "c 7 " + std::to_string((int)CMD_LEFT) + " ";
    // The random state's last word is matched together with the following "start" line, so only
    // that word is replaced.
    const std::string front = " " + std::to_string(sample.random[game_random::SNAPSHOT_WORDS - 1]) + "\nstart";
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    struct row {
        const char* what;
        std::string text;
        const char* why;
    };
    // The number rows refuse forms that strtol and strtod would accept: trailing text, leading
    // whitespace, a plus sign and hexadecimal floats.
    const row rows[] = {
        {"empty", "", "NOT A REPLAY"},
        {"another format", replaced("brelion-replay 1", "brelion-replay 2"), "REPLAY OF ANOTHER FORMAT"},
        {"another game version", replaced(std::string("game ") + BRELION_VERSION, "game 0.9"), "REPLAY OF ANOTHER GAME VERSION"},
        {"cut short", good.substr(0, good.size() - 5), "CUT SHORT"},
        {"without its end", good.substr(0, good.find("end ")), "NO END"},
        {"text after the end", good + "c 41 1 0 0 0 -1 1 0 0\n", "TEXT AFTER THE END"},
        {"a stage beyond the catalogue", replaced("stage 26", "stage 27"), "BAD STAGE"},
        {"the custom stage without its cubes", replaced("cube 0 0 0\ncube 1 0 0\n", ""), "CUSTOM STAGE IS MISSING"},
        {"a command before the one before it", replaced(turn_line, "c 3 " + std::to_string((int)CMD_LEFT) + " "), "BAD COMMAND"},
        {"a command kind beyond the last", replaced("c 0 1 0", "c 0 99 0"), "BAD COMMAND"},
        {"a tap far off the screen", replaced("12.25", "1e30"), "BAD COMMAND"},
        {"a number with text after it", replaced("difficulty 1", "difficulty 1x"), "BAD DIFFICULTY"},
        {"a number with a tab before it", replaced("difficulty 1", "difficulty \t1"), "BAD DIFFICULTY"},
        {"a number with a plus sign", replaced("end 40", "end +40"), "BAD END"},
        {"a tap written in hexadecimal", replaced("12.25", "0x1p3"), "BAD COMMAND"},
        {"a tap with a plus sign", replaced("12.25", "+12.25"), "BAD COMMAND"},
        {"a random state no sequence has", replaced(front, " 31\nstart"), "BAD RANDOM"},
        {"a checksum that is no number", replaced("deadbeef", "deadbeeg"), "BAD END"},
        {"a line with a NUL", replaced("name my stage", std::string("name my\0stage", 13)), "BAD NAME"},
    };
    // Each row must be refused, and the reason must contain the row's expected words.
    for (const row& r : rows) {
        record out;
        std::string why;
        EXPECT_FALSE(replay::from_text(r.text, out, &why)) << r.what;
        EXPECT_NE(why.find(r.why), std::string::npos) << r.what << ": " << why;
    }
}

// Saves KEEP+3 records. The first is renamed at once, so it no longer counts as recorded, leaving
// KEEP+2 recorded saves. Pruning must remove the oldest recorded ones while sparing the renamed
// file.
TEST(replay_file, the_folder_keeps_the_last_thirty_and_what_the_player_renamed) {
    const std::string folder = "keep-test";
    record r = sample_round();
    std::vector<std::string> paths;
    for (int i = 0; i < replay::KEEP + 3; ++i) {
        r.result = i % 2;
        paths.push_back(replay::save(r, folder.c_str()));
        ASSERT_FALSE(paths.back().empty());
        // The rename happens before the later saves, so every pruning pass sees the file under the
        // player's name.
        if (i == 0) std::rename(paths[0].c_str(), (folder + "/my best run.txt").c_str());
    }
    int recorded = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        recorded += replay::recorded_name(e.path().filename().string()) ? 1 : 0;
    EXPECT_EQ(recorded, replay::KEEP);
    EXPECT_TRUE(std::filesystem::exists(folder + "/my best run.txt"));
    EXPECT_FALSE(std::filesystem::exists(paths[1])) << "the oldest recorded one goes first";
    EXPECT_TRUE(std::filesystem::exists(paths.back()));
    record back;
    // The newest save must still load after pruning.
    EXPECT_TRUE(replay::load(paths.back().c_str(), back, nullptr));
    // a folder that is a file: nothing written, nothing lost
    std::ofstream(folder + "-file") << "x";
    EXPECT_EQ(replay::save(r, (folder + "-file").c_str()), "");
}

// ---------------------------------------------------------------------------
// Played again

// A game with its shell modes, recording.
struct played {
    // A headless game on the main menu, with the recorder writing into "replays-test".
    brelion game;
    shell_modes modes;
    explicit played(unsigned seed, int stage_reached = 1)
        : game(0, 0, stage_reached, false, 100, false, false, seed), modes(seed) {
        modes.recorder.enabled = true;
        modes.recorder.folder = "replays-test";
        game.actual_stage = STAGE_MENU;
        game.enter_status(STATUS_MENU);
    }
    // Keys take the shell's input path: mapped to a command, queued, then applied, so the recorder
    // sees them as it would from a keyboard.
    void key(SDL_Keycode k) {
        game_command c = command_for_key(k);
        c.key = k;
        modes.queue(c);
        apply_commands(game, modes);
    }
    void tick() { run_tick(game, modes); }
};

// Turns now and then, from a sequence of the test's own, until the round shows its result.
void play_round_out(played& p, unsigned seed, int limit = 20000) {
    game_random turns(seed);
    for (int t = 0; t < limit && p.game.status != STATUS_STAGE_OVER; ++t) {
        if (p.game.status == STATUS_PLAYING && turns.next() % 9 == 0) p.key(turns.next() % 2 ? SDLK_LEFT : SDLK_RIGHT);
        p.tick();
    }
}

// Shows a replay in a game of another seed and history, from its start to its end.
bool shows_alike(const record& r, std::string* verdict = nullptr) {
    // A different seed, a stage reached of 25, and 50 ticks of training beforehand mean the replay
    // must bring all its own state rather than lean on a fresh game's.
    played other(4242, 25);
    other.key(SDLK_3); // another round first: training
    for (int t = 0; t < 50; ++t) other.tick();
    other.modes.recorder.enabled = false;
    std::string why;
    // When start refuses the replay, false is returned and the verdict is left unset.
    if (!other.modes.viewer.start(other.game, other.modes, r, false, &why)) return false;
    other.modes.viewer.skip_to_end(other.game, other.modes);
    if (verdict) *verdict = other.modes.viewer.verdict();
    const bool alike = other.modes.viewer.alike();
    other.modes.viewer.leave(other.game, other.modes);
    return alike;
}

// For both difficulties, a stage 6 round is played to its result and must replay alike in another
// game. Then, watching again from the result screen must bring the game back to that same result.
TEST(replay_play, a_round_plays_again_to_its_result_anywhere_and_from_its_own_result) {
    for (int difficulty : {0, 1}) {
        SCOPED_TRACE(difficulty ? "hard" : "easy");
        played p(1000 + difficulty, 6);
        // `played` always builds on easy, so the difficulty is set here, before the round begins.
        p.game.user_difficulty = difficulty;
        p.key(SDLK_2); // continue: stage 6
        ASSERT_EQ(p.game.actual_stage, 6);
        play_round_out(p, 55 + difficulty);
        ASSERT_EQ(p.game.status, STATUS_STAGE_OVER);
        const record* r = p.modes.recorder.last();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->stage, 6);
        EXPECT_EQ(r->difficulty, difficulty);
        EXPECT_GT(r->ticks, 20u);
        EXPECT_FALSE(r->commands.empty());
        EXPECT_FALSE(p.modes.recorder.last_path().empty());
        std::string verdict;
        EXPECT_TRUE(shows_alike(*r, &verdict)) << verdict;

        // watched again from the result: the game comes back to that very result
        const uint32_t before = p.game.round_checksum();
        ASSERT_TRUE(watch_again_offered(p.game, p.modes));
        p.key(KEY_WATCH_AGAIN);
        ASSERT_TRUE(p.modes.viewer.active());
        for (int t = 0; t < 20000 && p.modes.viewer.active(); ++t) p.tick();
        EXPECT_FALSE(p.modes.viewer.active());
        EXPECT_EQ(p.game.status, STATUS_STAGE_OVER);
        EXPECT_EQ(p.game.round_checksum(), before);
        EXPECT_FALSE(p.game.replaying);
    }
}

// The training round is left through the pause menu after 600 ticks. The recorded tick count must
// equal the ticks run, since the escape presses come after the last tick.
TEST(replay_play, a_training_round_left_midway_plays_again) {
    played p(77);
    p.key(SDLK_3);
    ASSERT_EQ(p.game.actual_stage, STAGE_TRAINING);
    game_random turns(5);
    for (int t = 0; t < 600; ++t) {
        if (p.game.status == STATUS_PLAYING && t % 60 == 0) p.key(SDLK_RETURN); // call in an enemy
        if (p.game.status == STATUS_PLAYING && turns.next() % 11 == 0) p.key(turns.next() % 2 ? SDLK_a : SDLK_d);
        p.tick();
    }
    p.key(SDLK_ESCAPE); // pause
    p.key(SDLK_ESCAPE); // and leave
    ASSERT_NE(p.game.actual_stage, STAGE_TRAINING);
    const record* r = p.modes.recorder.last();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->stage, STAGE_TRAINING);
    EXPECT_EQ(r->ticks, 600u);
    std::string verdict;
    EXPECT_TRUE(shows_alike(*r, &verdict)) << verdict;
}

// One human seat plus a hard and an easy computer player. The two left presses fall after the
// countdown, so they reach the running match.
TEST(replay_play, a_match_with_computer_players_plays_again_and_a_tampered_one_differs) {
    played p(31);
    p.game.enter_status(STATUS_SPLIT_JOIN);
    p.key(SDLK_RETURN);
    p.key(split_screen_menu::KEY_ADD_HARD);
    p.key(split_screen_menu::KEY_ADD_EASY);
    p.key(SDLK_s);
    p.key(SDLK_RIGHT);
    p.key(SDLK_RETURN);
    ASSERT_EQ(p.game.status, STATUS_SPLIT_MATCH);
    for (int t = 0; t < 20000 && p.game.status == STATUS_SPLIT_MATCH; ++t) {
        if (t == split_screen_match::COUNT_TICKS + 5 || t == split_screen_match::COUNT_TICKS + 30) p.key(SDLK_LEFT);
        p.tick();
    }
    ASSERT_EQ(p.game.status, STATUS_SPLIT_OVER);
    const record* r = p.modes.recorder.last();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, replay::KIND_MATCH);
    EXPECT_EQ(r->result, p.modes.match.winner_slot());
    ASSERT_FALSE(r->sets.empty());
    std::string verdict;
    EXPECT_TRUE(shows_alike(*r, &verdict)) << verdict;

    record tampered = *r;
    // Changing one recorded turn must make the replay diverge and be reported as differing.
    tampered.sets[0].set.turns[0] = tampered.sets[0].set.turns[0] == 1 ? 5 : 1; // the other way
    EXPECT_FALSE(shows_alike(tampered, &verdict));
    EXPECT_EQ(verdict, "THE REPLAY DIFFERS FROM ITS RECORDING");
    tampered = *r;
    // Flipping the lowest checksum bit alone must also fail the comparison.
    tampered.checksum ^= 1;
    EXPECT_FALSE(shows_alike(tampered));
}

// Space holds the viewer, and a second space releases it. After f, one tick advances FAST more
// ticks, making 1+FAST shown in total.
TEST(replay_play, the_watcher_pauses_speeds_up_and_turns_nothing) {
    played p(9, 3);
    p.key(SDLK_2);
    play_round_out(p, 3);
    ASSERT_NE(p.modes.recorder.last(), nullptr);
    const record r = *p.modes.recorder.last();
    played w(10);
    ASSERT_TRUE(w.modes.viewer.start(w.game, w.modes, r, false, nullptr));
    w.tick();
    EXPECT_EQ(w.modes.viewer.ticks_shown(), 1u);
    w.key(SDLK_SPACE);
    EXPECT_TRUE(w.modes.viewer.holds_ticks());
    w.key(SDLK_SPACE);
    w.key(SDLK_f);
    w.tick();
    EXPECT_EQ(w.modes.viewer.ticks_shown(), 1u + replay_viewer::FAST);
    // the watcher's turn keys steer nothing: the replay still ends alike
    for (int t = 0; t < 20000 && !w.modes.viewer.ended(); ++t) {
        if (t % 7 == 0) w.key(SDLK_LEFT);
        w.tick();
    }
    EXPECT_TRUE(w.modes.viewer.alike()) << w.modes.viewer.verdict();
    // This passes when no save file exists or the stage reached is still 1, so watching must not
    // advance saved progress.
    EXPECT_FALSE(std::filesystem::exists("brelion_save.txt") && w.game.user_stage != 1);
    // Escape leaves the viewer and returns the game to the main menu.
    w.key(SDLK_ESCAPE);
    EXPECT_FALSE(w.modes.viewer.active());
    EXPECT_EQ(w.game.actual_stage, STAGE_MENU);
}

// --replay needs a following file name. It is refused when none is given, when the next argument
// is another option, or when combined with another mode such as --host.
TEST(replay_args, replay_takes_a_file_and_stands_alone) {
    struct row {
        std::vector<const char*> args;
        int command;
    };
    const row rows[] = {
        {{"brelion", "--replay", "a.txt"}, COMMAND_PLAY},
        {{"brelion", "--replay"}, COMMAND_REFUSED},
        {{"brelion", "--replay", "--test"}, COMMAND_REFUSED},
        {{"brelion", "--replay", "a.txt", "--host"}, COMMAND_REFUSED},
    };
    for (const row& r : rows) {
        // parse_command_line takes char** as main's argv does, hence the cast on the rows' string
        // literals.
        const command_line c = parse_command_line((int)r.args.size(), const_cast<char**>(r.args.data()));
        EXPECT_EQ(c.command, r.command) << r.args.size();
    }
    const char* args[] = {"brelion", "--replay", "a.txt"};
    // On success, the replay field holds the path given after --replay.
    EXPECT_STREQ(parse_command_line(3, const_cast<char**>(args)).replay, "a.txt");
}

} // namespace
