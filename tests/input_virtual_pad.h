// input_virtual_pad.h - SDL virtual game controllers announced to the controller slots, for input tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "brelion.h"
#include "controller_input.h"
#include "shell_modes.h"

// Owns SDL's joystick subsystem for one test: attaches virtual controllers,
// announces them to the controller slots of its modes as the shell does, and takes
// everything down afterwards.
class virtual_pad_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            GTEST_SKIP() << "no game controller subsystem: " << SDL_GetError();
        ready = true;
    }

    void TearDown() override {
        if (!ready) return;
        modes.pads.shutdown();
        while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Attaches one virtual controller and announces it; returns its instance id.
    SDL_JoystickID attach() {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_ControllerDeviceEvent added{};
        added.type = SDL_CONTROLLERDEVICEADDED;
        added.which = index;
        modes.pads.handle_device_added(added);
        return SDL_JoystickGetDeviceInstanceID(index);
    }

    // Announces the removal of a controller and unplugs it.
    void detach(SDL_JoystickID id) {
        SDL_ControllerDeviceEvent removed{};
        removed.type = SDL_CONTROLLERDEVICEREMOVED;
        removed.which = id;
        modes.pads.handle_device_removed(removed);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

    static SDL_ControllerButtonEvent button(SDL_JoystickID id, int b) {
        SDL_ControllerButtonEvent e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.which = id;
        e.button = (Uint8)b;
        e.state = SDL_PRESSED;
        return e;
    }

    // Sets a raw axis of the controller in a slot and lets SDL take it in.
    void set_axis(int slot, SDL_GameControllerAxis axis, int value) {
        SDL_GameController* c = modes.pads.get_controller(slot);
        ASSERT_NE(c, nullptr);
        SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(c), axis, (Sint16)value);
        SDL_GameControllerUpdate();
    }

    // Sets a trigger so that SDL reads it back as exactly `value` (0..32767):
    // the raw axis spans twice the trigger's range, so try the raw values near it.
    void set_trigger(int slot, SDL_GameControllerAxis axis, int value) {
        SDL_GameController* c = modes.pads.get_controller(slot);
        ASSERT_NE(c, nullptr);
        for (int d = -3; d <= 3; ++d) {
            int raw = 2 * value - 32768 + d;
            if (raw < -32768 || raw > 32767) continue;
            set_axis(slot, axis, raw);
            if (SDL_GameControllerGetAxis(c, axis) == value) return;
        }
        FAIL() << "trigger cannot be set to " << value;
    }

    bool ready = false;
    shell_modes modes; // the controller slots, and the screens beside the game that read them
};

// A game on the split-screen join screen with every slot empty, and the modes beside it;
// the match's light-cycles are deleted after each test.
class split_game_test : public virtual_pad_test {
protected:
    void SetUp() override {
        virtual_pad_test::SetUp();
        if (IsSkipped()) return;
        game = new brelion(0, 0, 1, false, 100, false);
        modes.menu.reset();
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_SPLIT_JOIN;
    }
    void TearDown() override {
        modes.match.clear();
        modes.menu.reset();
        delete game;
        game = nullptr;
        virtual_pad_test::TearDown();
    }

    // Ticks the match through its count, after which the light-cycles move.
    void count_out() {
        for (int t = 0; t < split_screen_match::COUNT_TICKS && modes.match.count_ticks_left() > 0; ++t)
            modes.match.tick(game);
    }

    brelion* game = nullptr;
};
