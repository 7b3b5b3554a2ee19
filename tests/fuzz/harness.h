// harness.h - the bodies of the file-reader fuzz targets, shared by the libFuzzer programs and the replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "brelion.h"
#include "custom_stage.h"
#include "editor.h"
#include "game_data.h"
#include "game_invariants.h"
#include "main.h"
#include "net_packet.h"
#include "player.h"
#include "replay.h"
#include "save_data.h"
#include "shell_modes.h"
#include "terrain.h"

// Each target takes the bytes of one file and returns "" when the program got through it
// cleanly, else what went wrong. Crashes and sanitizer reports end the process on their own.
namespace fuzz {

// Every game a target makes draws from this seed, so that an input replays exactly.
constexpr unsigned GAME_SEED = 1;

// A private scratch directory, made once per process, entered, and removed at exit, so the
// game's own saves and the files handed to the readers never land anywhere else.
inline std::string scratch_dir() {
    // a plain array, so that it outlives every destructor that runs before the clean-up
    static char name[] = "/tmp/brelion-fuzz-XXXXXX";
    static bool made = false;
    if (!made) {
        if (!mkdtemp(name) || chdir(name) != 0) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        });
        made = true;
    }
    return name;
}

inline std::string scratch_file(const char* name, const uint8_t* data, size_t size) {
    std::string path = scratch_dir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

// The save-file reader, then the game object built from what it read, its records applied
// and a round of option changes; what the game writes back must read back the same.
inline std::string save_file(const uint8_t* data, size_t size) {
    std::string path = scratch_file("brelion_save.txt", data, size);
    SaveData read = load_save_data_file(path.c_str());
    if (read.user_stage < 1) return "user_stage below 1 after reading";
    if (read.user_volume < 0 || read.user_volume > 100) return "user_volume outside 0..100 after reading";
    if (!read.keys.valid()) return "key bindings that clash or name no key after reading";

    // Keys of more than a line buffer come back in pieces; no stage name is that long.
    bool short_keys = true;
    for (const auto& s : read.scores)
        if (s.first.size() > 200) short_keys = false;
    if (short_keys) {
        if (!write_save_data_file(read, path.c_str())) return "rewriting the save file failed";
        SaveData again = load_save_data_file(path.c_str());
        if (format_save_data(again) != format_save_data(read)) return "the rewritten save file reads back differently";
    }

    brelion game(read.user_color, read.user_difficulty, read.user_stage, read.user_sound, read.user_volume,
                 read.fullscreen, true, GAME_SEED);
    game.apply_save_data(read);
    std::string bad = reliability::check_game(game);
    if (!bad.empty()) return "after start-up: " + bad;
    const game_action actions[] = {ACTION_CYCLE_COLOR, ACTION_TOGGLE_DIFFICULTY, ACTION_TOGGLE_SOUND, ACTION_VOLUME_UP,
                           ACTION_VOLUME_DOWN, ACTION_CONTINUE, ACTION_BROWSER, ACTION_BROWSER_NEXT,
                           ACTION_BROWSER_PREV, ACTION_BROWSER_PLAY};
    for (game_action code : actions) {
        game.execute_action(code);
        game.main_loop();
        bad = reliability::check_game(game);
        if (!bad.empty()) return "after action " + std::to_string(code) + ": " + bad;
    }
    return "";
}

constexpr int CUSTOM_STAGE_TICKS = 200;
constexpr int CUSTOM_STAGE_ENGAGE_TICK = 40; // every enemy still waiting joins the fight here

// The game's custom stage reader, then the field built from it and a few hundred ticks
// of the player and its enemies racing on it; the game's invariants hold after each tick.
inline std::string custom_stage(const uint8_t* data, size_t size) {
    std::string path = scratch_file("map.txt", data, size);
    custom_stage_slot stage;
    bool present = load_custom_stage_file(path.c_str(), stage);
    if (present != stage.present) return "reader result and slot disagree";
    if (stage.count < 0 || stage.count > kMaxStageCubes) return "cube count out of range";
    if (std::memchr(stage.name, '\0', sizeof stage.name) == nullptr) return "name not terminated";
    if (!present) return "";

    std::string bad;
    {
        brelion game(0, (int)(size & 1), STAGE_CUSTOM, false, 100, false, true, GAME_SEED);
        game.set_custom_stage(stage);
        game.load_stage(STAGE_CUSTOM);
        game.status = STATUS_PLAYING;
        if (game.proton) game.proton->state = SHIP_ACTIVE;
        for (int tick = 0; tick < CUSTOM_STAGE_TICKS && bad.empty(); ++tick) {
            // the player's whims come from the game's own sequence, so the seed replays them too
            int r = game.random.next() % 8;
            if (r < 2) game.execute_action(r == 0 ? ACTION_TURN_LEFT : ACTION_TURN_RIGHT);
            if (tick == CUSTOM_STAGE_ENGAGE_TICK && game.stage_terrain) {
                // as if the player met every waiting enemy at once
                for (int j = 0; j < game.ship_count - 1; ++j)
                    if (game.eletrons[j] && game.eletrons[j]->state == SHIP_DORMANT) game.engage_enemy(j, true);
            }
            game.main_loop();
            bad = reliability::check_game(game);
            if (!bad.empty()) bad = "tick " + std::to_string(tick) + ": " + bad;
            if (game.status != STATUS_PLAYING) {
                game.execute_action(ACTION_RETRY);
                game.status = STATUS_PLAYING;
                if (game.proton) game.proton->state = SHIP_ACTIVE;
            }
        }
    }
    return bad;
}

// The editor's loader and the screen operations that follow a load; a map it saves
// again must load back with the same cubes.
inline std::string editor_map(const uint8_t* data, size_t size) {
    std::string path = scratch_file("map.txt", data, size);
    EditorScreen screen;
    screen.start(path, 0);
    MapEditor& model = screen.model;
    if (model.cubes.size() > (size_t)kMaxCubes) return "more cubes than the editor holds";
    (void)model.is_fully_connected();
    for (int k = 0; k < 8; ++k) screen.layer_up();
    for (int k = 0; k < 16; ++k) screen.layer_down();
    screen.mouse_down((int)(kGridLeft + kCellSize * 6.5f), (int)(kGridTop + kCellSize * 6.5f), 0);
    if (model.cubes.empty()) return "";

    std::string out = scratch_dir() + "/saved.txt";
    if (!model.save(out)) return "saving the loaded map failed";
    MapEditor again;
    if (!again.load(out)) return "a saved map does not load";
    if (again.cubes.size() != model.cubes.size()) return "saved map loads back with another cube count";
    for (size_t i = 0; i < model.cubes.size(); ++i) {
        const Cube& a = model.cubes[i];
        const Cube& b = again.cubes[i];
        if (a.x != b.x || a.y != b.y || a.z != b.z) return "saved map loads back with other cubes";
    }
    return "";
}

constexpr uint8_t NET_HOST_STARTS = 0xFF; // in place of a length: the host's keyboard starts the match
constexpr uint8_t NET_FRAME = 0xFE;       // in place of a length: one more game tick

// Bytes as a run of packets, each led by its length, handed to an online session without a
// network: the first byte's low bit makes it the host (whose own keyboard seat has joined,
// and whose keyboard can start the match) or a client; with bit 2 as well the host is a server,
// without seats or keys, which the machine in longest leads. Every packet the reader takes must write back to the same bytes, and the
// game must stay on the split-screen screens with a sane slot table whatever arrives.
inline std::string net_packets(const uint8_t* data, size_t size) {
    if (size == 0) return "";
    std::string bad;
    {
        brelion game(0, (int)((data[0] >> 1) & 1), 1, false, 100, false, true, GAME_SEED);
        shell_modes modes(GAME_SEED);
        game.actual_stage = STAGE_MENU;
        game.status = STATUS_SPLIT_JOIN;
        const bool as_host = (data[0] & 1) != 0;
        const bool serving = as_host && (data[0] & 4) != 0;
        modes.online.set_echo(false);
        modes.online.begin_for_test(&game, as_host ? net_session::ROLE_HOST : net_session::ROLE_CLIENT, serving);
        if (as_host && !serving) handle_key_down(&game, modes, SDLK_RETURN);
        size_t at = 1;
        int from = 0;
        while (at < size && bad.empty()) {
            uint8_t len = data[at++];
            if (len == NET_HOST_STARTS) {
                // the host's keys; a guest's Return after its host left rightly leaves for the menu
                if (as_host && !serving)
                    for (SDL_Keycode k : {SDLK_s, SDLK_RETURN, SDLK_LEFT}) handle_key_down(&game, modes, k);
                continue;
            }
            if (len == NET_FRAME) {
                run_tick(game, modes);
                continue;
            }
            len = (uint8_t)(len % 40);
            if (len > size - at) len = (uint8_t)(size - at);
            const uint8_t* bytes = data + at;
            at += len;
            net_packet::packet p;
            if (net_packet::decode(bytes, len, p)) {
                uint8_t again[net_packet::MAX_PACKET];
                size_t n = net_packet::encode(p, again, sizeof again);
                if (n != len || std::memcmp(again, bytes, len) != 0) bad = "a packet reads back differently";
            }
            modes.online.receive_for_test(&game, 1 + (from++ % 3), bytes, len);
            run_tick(game, modes);
            int s = game.status;
            if (s != STATUS_SPLIT_JOIN && s != STATUS_SPLIT_MAP && s != STATUS_SPLIT_MATCH && s != STATUS_SPLIT_OVER)
                bad = "left the split-screen screens: status " + std::to_string(s);
            for (int slot = 0; slot < 4 && bad.empty(); ++slot) {
                int source = modes.menu.slot_input_source(slot);
                bool remote = split_screen_menu::remote_machine_of(source) >= 0;
                bool computer = split_screen_menu::computer_level_of(source) >= 0;
                if (!remote && !computer && (source < -5 || source > 3)) bad = "slot " + std::to_string(slot) + " holds source " + std::to_string(source);
            }
        }
        modes.online.close(&game);
        modes.match.clear();
    }
    return bad;
}

constexpr uint32_t REPLAY_TICKS_SHOWN = 120; // of a replay taken, shown through the rules

// The replay reader on any bytes: whatever it takes must be a record the writer writes back
// to text that reads back to the same record, and that text must be the writer's own again;
// then its first ticks are shown in a game, whose invariants hold after them.
inline std::string replay_file(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    replay::record r;
    std::string why;
    if (!replay::from_text(text, r, &why)) {
        if (why.empty()) return "refused without saying why";
        return "";
    }
    if (!why.empty()) return "taken, yet with a reason to refuse: " + why;
    if (r.kind < 0 || r.kind >= replay::KIND_COUNT) return "taken with an unknown kind";
    if (r.ticks > replay::MAX_TICKS) return "taken with more ticks than a replay holds";
    if (r.commands.size() + r.sets.size() > replay::MAX_ENTRIES) return "taken with more entries than a replay holds";
    for (size_t i = 1; i < r.commands.size(); ++i)
        if (r.commands[i].tick < r.commands[i - 1].tick) return "taken with commands out of order";
    for (size_t i = 1; i < r.sets.size(); ++i)
        if (r.sets[i].tick <= r.sets[i - 1].tick) return "taken with tick sets out of order";
    const std::string written = replay::to_text(r);
    replay::record again;
    if (!replay::from_text(written, again, &why)) return "what the writer wrote is refused: " + why;
    if (replay::to_text(again) != written) return "the written replay reads back differently";

    std::string bad;
    {
        brelion game(0, 0, 1, false, 100, false, true, GAME_SEED);
        shell_modes modes(GAME_SEED);
        game.actual_stage = STAGE_MENU;
        game.enter_status(STATUS_MENU);
        replay::record shown = r;
        if (shown.ticks > REPLAY_TICKS_SHOWN) shown.ticks = REPLAY_TICKS_SHOWN;
        if (modes.viewer.start(game, modes, shown, false, &why)) {
            modes.viewer.skip_to_end(game, modes);
            if (!modes.viewer.ended()) bad = "the replay shown did not end";
            if (bad.empty()) bad = reliability::check_game(game, &modes.match);
            modes.viewer.leave(game, modes);
            if (bad.empty() && game.actual_stage != STAGE_MENU) bad = "leaving the replay did not reach the menu";
        }
        modes.match.clear();
    }
    return bad;
}

} // namespace fuzz
