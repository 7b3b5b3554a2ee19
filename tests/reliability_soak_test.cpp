// Long runs without a window: the menu battle and split-screen matches, one after another;
// the memory in use must stay flat. RELIABILITY_SOAK_TICKS sets the length (tools/soak.sh: a million).
#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "brelion.h"
#include "controller_input.h"
#include "enemy.h"
#include "fuzz/game_invariants.h"
#include "fuzz/scratch_workdir.h"
#include "main.h"
#include "player.h"
#include "shell_modes.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#endif
#ifdef SOAK_UNDER_ASAN
// The sanitizer's own count, since its allocator bypasses malloc's bookkeeping.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program holds from the heap right now.
long heap_in_use() {
#ifdef SOAK_UNDER_ASAN
    return (long)__sanitizer_get_current_allocated_bytes();
#else
    return (long)mallinfo2().uordblks;
#endif
}

long soak_ticks() {
    const char* env = std::getenv("RELIABILITY_SOAK_TICKS");
    long n = env ? std::atol(env) : 0;
    return n > 0 ? n : 100000;
}

constexpr int SAMPLES = 10;

// Heap in use at SAMPLES even points of a run, the first taken once the run has warmed up.
struct heap_trace {
    long at[SAMPLES] = {};
    void take(long tick, long total) {
        long step = total / SAMPLES;
        if (step > 0 && tick % step == step - 1 && tick / step < SAMPLES) at[tick / step] = heap_in_use();
    }
    // Growth from the highest mark of the first half to the highest of the second half.
    long growth() const {
        long first = 0;
        long second = 0;
        for (int i = 0; i < SAMPLES; ++i) {
            long& mark = i < SAMPLES / 2 ? first : second;
            mark = std::max(mark, at[i]);
        }
        return second - first;
    }
    void print(const char* what, long ticks) const {
        std::printf("%s, %ld ticks, heap in use (KiB):", what, ticks);
        for (long v : at) std::printf(" %ld", v / 1024);
        std::printf("\n");
    }
};

// Heap growth allowed between the two halves: far below what one leaked field or light-cycle costs.
constexpr long FLAT_BYTES = 64 * 1024;

TEST(soak, menu_battle_runs_on_in_flat_memory) {
    brelion game(0, 0, 1, false, 100, false, true, 7);
    game.actual_stage = STAGE_MENU;
    game.status = STATUS_MENU;
    long total = soak_ticks();
    heap_trace trace;
    int respawns = 0;
    for (long tick = 0; tick < total; ++tick) {
        int before = game.eletrons[0] ? game.eletrons[0]->state : -1;
        game.main_loop();
        if (before == SHIP_STOPPED && game.eletrons[0] && game.eletrons[0]->state == SHIP_ACTIVE) ++respawns;
        if (tick % 997 == 0) {
            std::string bad = reliability::check_game(game);
            ASSERT_EQ(bad, "") << "tick " << tick;
        }
        trace.take(tick, total);
    }
    trace.print("menu battle", total);
    EXPECT_GT(respawns, 0) << "the bots never crashed and came back";
    EXPECT_LE(trace.growth(), FLAT_BYTES);
}

TEST(soak, split_screen_matches_run_on_in_flat_memory) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = index;
    SDL_JoystickID pad = SDL_JoystickGetDeviceInstanceID(index);

    {
        brelion game(0, 0, 1, false, 100, false, true, 11);
        shell_modes modes(11);
        modes.match.random.seed(11);
        handle_event(&game, modes, added);
        game.actual_stage = STAGE_MENU;
        game.status = STATUS_SPLIT_JOIN;
        modes.menu.reset();
        auto key = [&](SDL_Keycode k) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = k;
            handle_event(&game, modes, e);
        };
        auto button = [&](int b) {
            SDL_Event e{};
            e.type = SDL_CONTROLLERBUTTONDOWN;
            e.cbutton.which = pad;
            e.cbutton.button = (Uint8)b;
            e.cbutton.state = SDL_PRESSED;
            handle_event(&game, modes, e);
        };
        key(SDLK_RETURN);
        button(SDL_CONTROLLER_BUTTON_A);
        key(SDLK_s);
        ASSERT_EQ(game.status, STATUS_SPLIT_MAP);
        key(SDLK_RETURN); // a random map, then the same map again after every match

        long total = soak_ticks();
        heap_trace trace;
        int matches = 1;
        // the players' presses come from the game's own sequence, which the match leaves alone
        game_random& presses = game.random;
        for (long tick = 0; tick < total; ++tick) {
            int r = presses.next() % 16;
            if (r == 0) key(presses.next() % 2 ? SDLK_LEFT : SDLK_RIGHT);
            if (r == 1) button(presses.next() % 2 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            run_tick(game, modes);
            if (game.status == STATUS_SPLIT_OVER) {
                key(SDLK_RETURN);
                ++matches;
            }
            if (tick % 997 == 0) {
                std::string bad = reliability::check_game(game, &modes.match);
                ASSERT_EQ(bad, "") << "tick " << tick;
            }
            trace.take(tick, total);
        }
        trace.print("split-screen matches", total);
        std::printf("%d matches played\n", matches);
        EXPECT_GT(matches, 10);
        EXPECT_LE(trace.growth(), FLAT_BYTES);
        modes.match.clear();
        modes.menu.reset();
    }
    controller_input::shutdown();
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
