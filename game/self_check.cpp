// self_check.cpp - the scripted self-check of "--test" against a fresh game object.
#include "self_check.h"

#include "main.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "brelion.h"
#include "command_line.h"
#include "controller_input.h"
#include "custom_stage.h"
#include "player.h"
#include "save_data.h"
#include "sound_mixer.h"
#include "shell_modes.h"
#include "stage_interface.h"
#include "touch_input.h"

// Every check prints its one failure line and ends the script; nothing is saved.
static int check_failed(const char* format, ...) __attribute__((format(printf, 1, 2)));
// It returns 1, the script's failure result, so each check can end the run with return
// check_failed(...). The format attribute lets the compiler check its arguments against the format
// string.
static int check_failed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    return 1;
}

static void self_check_ticks(brelion* game, int ticks)
{
    // Each tick does what a frame does: game logic, animation on the SDL clock, and drawing.
    for (int i = 0; i < ticks; i++) {
        game->main_loop();
        game->animate(SDL_GetTicks());
        game->print();
    }
}

// A virtual controller as the split-screen and controller code will see it.
static int attach_virtual_controller(controller_input::pads& pads)
{
    // SDL2 attaches a virtual game controller with 6 axes, 15 buttons and 1 hat, and returns its
    // device index or a negative value.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    if (index < 0)
        return index;
    // A zeroed device-added event naming that index reaches the pads as SDL would deliver it, so
    // the pads open the controller and give it a slot.
    SDL_ControllerDeviceEvent added;
    std::memset(&added, 0, sizeof added);
    added.which = index;
    pads.handle_device_added(added);
    return index;
}

static SDL_JoystickID controller_slot_id(const controller_input::pads& pads, int slot)
{
    SDL_GameController* controller = pads.get_controller(slot);
    SDL_Joystick* joystick = controller ? SDL_GameControllerGetJoystick(controller) : nullptr;
    // This gives -1 when the slot holds no controller.
    return joystick ? SDL_JoystickInstanceID(joystick) : -1;
}

static SDL_ControllerButtonEvent button_event(SDL_JoystickID id, int button)
{
    SDL_ControllerButtonEvent event;
    // Zeroing leaves every field except which and button at 0.
    std::memset(&event, 0, sizeof event);
    event.which = id;
    event.button = (Uint8)button;
    return event;
}

// A tap at a point of the 480 x 272 logical screen, origin bottom-left.
static void tap(brelion* game, shell_modes& modes, float px, float py)
{
    SDL_TouchFingerEvent event;
    std::memset(&event, 0, sizeof event);
    // Finger events use 0 to 1 from the top-left, so x is divided by 480 and y is flipped. The tap
    // (260, 18) becomes about (0.54, 0.93), and (240, 136) becomes (0.5, 0.5).
    event.x = px / 480.0f;
    event.y = 1.0f - py / 272.0f;
    handle_finger_down(game, modes, event);
}

static void to_main_menu(brelion* game, int option)
{
    // The stage and status are set directly, without the menu's own transitions. The cursor lives
    // on the interface, hence the assert.
    game->actual_stage = STAGE_MENU;
    game->enter_status(STATUS_MENU);
    assert(game->interface);
    game->interface->actual_option = option;
}

static int cursor_of(const brelion* game)
{
    assert(game->interface);
    return game->interface->actual_option;
}


int run_self_check(brelion* game, shell_modes& modes)
{
    split_screen_menu::menu& menu = modes.menu;
    split_screen_match::match& match = modes.match;
    // Any nonzero collision value counts as eliminated.
    auto slot_crashed = [&](int slot) { return match.colision_for_slot(slot) != 0; };
    if (!game)
        return check_failed("[TEST FAIL] Stage 1 load failed!\n");
    std::printf("[TEST] Running automated test verification...\n");
    std::printf("[TEST] Initial state OK (status: %d)\n", game->status);

    game->execute_action(ACTION_NEW_GAME);
    std::printf("[TEST] Loaded stage: %d, status: %d\n", game->actual_stage, game->status);
    // A new game must land on stage 1 with terrain and a player object built.
    if (game->actual_stage != 1 || !game->stage_terrain || !game->proton)
        return check_failed("[TEST FAIL] Stage 1 load failed!\n");

    // Playing is forced so the ticks run gameplay rather than whatever status the stage starts in.
    game->enter_status(STATUS_PLAYING);
    self_check_ticks(game, 30);
    std::printf("[TEST] 30 gameplay frames executed successfully\n");

    // Each turn is followed by one loop; only that nothing breaks is checked.
    game->execute_action(ACTION_TURN_LEFT);
    game->main_loop();
    game->execute_action(ACTION_TURN_RIGHT);
    game->main_loop();
    std::printf("[TEST] Controls left/right change executed\n");

    game->execute_action(ACTION_BROWSER);
    std::printf("[TEST] Stage select mode: actual_stage=%d, status=%d\n", game->actual_stage, game->status);
    // Both the stage and the status must be the browser's.
    if (game->actual_stage != STAGE_BROWSER || game->status != STATUS_BROWSER)
        return check_failed("[TEST FAIL] Stage select failed!\n");
    self_check_ticks(game, 15);
    std::printf("[TEST] 15 stage select frames executed successfully\n");

    // Controller: menu navigation, steering and the split-screen entry.
    if (attach_virtual_controller(modes.pads) < 0)
        return check_failed("[TEST FAIL] Could not attach virtual controller: %s\n", SDL_GetError());
    // Attaching is not enough: the pads must have registered it through the event.
    if (modes.pads.num_connected() < 1)
        return check_failed("[TEST FAIL] Virtual controller did not register!\n");
    // The instance id is what button events name, not the device index.
    SDL_JoystickID pad = controller_slot_id(modes.pads, 0);

    to_main_menu(game, 0);
    // From row 0, DPAD_DOWN must move to row 1 and DPAD_UP back to 0. A on row 0 is then New Game
    // and must start stage 1.
    handle_controller_button_down(game, modes, button_event(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    if (cursor_of(game) != 1)
        return check_failed("[TEST FAIL] Controller DPAD_DOWN didn't advance actual_option (got %d)!\n",
                            cursor_of(game));
    handle_controller_button_down(game, modes, button_event(pad, SDL_CONTROLLER_BUTTON_DPAD_UP));
    if (cursor_of(game) != 0)
        return check_failed("[TEST FAIL] Controller DPAD_UP didn't move actual_option back (got %d)!\n",
                            cursor_of(game));
    handle_controller_button_down(game, modes, button_event(pad, SDL_CONTROLLER_BUTTON_A));
    if (game->actual_stage != 1 || !game->proton)
        return check_failed("[TEST FAIL] Controller A on New Game didn't start stage 1!\n");

    game->enter_status(STATUS_PLAYING);
    static const int STEERING[4] = {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
    // Each steering button is followed by one loop; nothing is checked but that dispatch survives.
    for (int button : STEERING) {
        handle_controller_button_down(game, modes, button_event(pad, button));
        game->main_loop();
    }

    // Row 4 is the row whose A must open the split-screen join screen.
    to_main_menu(game, 4);
    handle_controller_button_down(game, modes, button_event(pad, SDL_CONTROLLER_BUTTON_A));
    if (game->status != STATUS_SPLIT_JOIN)
        return check_failed("[TEST FAIL] Controller A on Split Screen opened something else (status=%d)!\n",
                            game->status);
    to_main_menu(game, 0);
    std::printf("[TEST] Gamepad dispatch (virtual controller) executed successfully\n");

    // Touch: a menu row, steering, pause and leave.
    to_main_menu(game, 0);
    // The flag is cleared first so that a tap that started New Game, which raises it, can be told
    // apart from Continue.
    game->tutorial_active = false;
    tap(game, modes, 200, 166);
    if (game->tutorial_active)
        return check_failed("[TEST FAIL] Touch tap on 'Continue Game' triggered New Game instead!\n");
    if (!game->proton)
        return check_failed("[TEST FAIL] Touch tap on 'Continue Game' didn't start a stage!\n");
    game->enter_status(STATUS_PLAYING);
    // The left and right halves of the screen are tapped while playing, each followed by a tick.
    tap(game, modes, 100, 100);
    game->main_loop();
    tap(game, modes, 400, 100);
    game->main_loop();
    // A tap on the ESC hint must pause. A second tap on the paused screen must quit to the menu
    // and unpause.
    tap(game, modes, 260, 18);
    if (!game->paused)
        return check_failed("[TEST FAIL] Touch tap on the ESC hint didn't pause!\n");
    tap(game, modes, 290, 110);
    if (game->paused || game->actual_stage != STAGE_MENU)
        return check_failed("[TEST FAIL] Touch tap on paused ESC hint didn't quit to menu!\n");
    std::printf("[TEST] Touch dispatch (synthesized finger events) executed successfully\n");

    // Split screen: join, map select, match start.
    pad = controller_slot_id(modes.pads, 0);
    game->actual_stage = STAGE_MENU;
    game->enter_status(STATUS_MENU);
    // Resetting clears every join left from earlier checks.
    menu.reset();
    game->enter_status(STATUS_SPLIT_JOIN);
    // Return joins the keyboard player. S with only that one player must leave the join screen as
    // it is.
    handle_key_down(game, modes, SDLK_RETURN);
    handle_key_down(game, modes, SDLK_s);
    if (game->status != STATUS_SPLIT_JOIN)
        return check_failed("[TEST FAIL] Split-screen started with only 1 player joined!\n");
    // The controller's A joins a second player, after which S must open map select on the browser
    // stage.
    handle_controller_button_down(game, modes, button_event(pad, SDL_CONTROLLER_BUTTON_A));
    handle_key_down(game, modes, SDLK_s);
    if (game->status != STATUS_SPLIT_MAP || game->actual_stage != STAGE_BROWSER)
        return check_failed("[TEST FAIL] Split-screen didn't reach map select with 2 players!\n");

    // The map cursor starts at -1, random. RIGHT takes it to map 0, and Return must start the
    // match there.
    if (game->map_cursor != -1)
        return check_failed("[TEST FAIL] Map select didn't default to RANDOM!\n");
    handle_key_down(game, modes, SDLK_RIGHT);
    if (game->map_cursor != 0)
        return check_failed("[TEST FAIL] Map select RIGHT didn't move off RANDOM!\n");
    handle_key_down(game, modes, SDLK_RETURN);
    if (game->status != STATUS_SPLIT_MATCH || game->actual_stage != STAGE_SPLIT)
        return check_failed("[TEST FAIL] Confirming a map didn't start the match!\n");

    if (!match.player_at_slot(0) || !match.player_at_slot(1))
        return check_failed("[TEST FAIL] Match started without both players spawned!\n");
    if (slot_crashed(0) || slot_crashed(1))
        return check_failed("[TEST FAIL] A player started already eliminated!\n");
    // The count: nothing moves and a turn key is not taken; then the light-cycles race.
    player* counted = match.player_at_slot(0);
    const float start_x = counted->x, start_y = counted->y, start_z = counted->z;
    const int start_heading = counted->heading;
    // LEFT is pressed before the count, and the check below proves it was not taken.
    handle_key_down(game, modes, SDLK_LEFT);
    for (int i = 0; i < split_screen_match::COUNT_TICKS; i++)
        run_tick(*game, modes);
    // Position and heading must match exactly after COUNT_TICKS ticks.
    if (counted->x != start_x || counted->y != start_y || counted->z != start_z || counted->heading != start_heading)
        return check_failed("[TEST FAIL] A light-cycle moved or turned during the count!\n");
    // Five ticks after the count, both must still be alive and slot 0 must have moved.
    for (int i = 0; i < 5; i++)
        run_tick(*game, modes);
    if (slot_crashed(0) || slot_crashed(1))
        return check_failed("[TEST FAIL] A player crashed on their own during normal ticking!\n");
    if (counted->x == start_x && counted->y == start_y && counted->z == start_z)
        return check_failed("[TEST FAIL] The light-cycles didn't move after the count!\n");
    std::printf("[TEST] Split-screen join/map-select/match-start flow executed successfully\n");

    // Both on one cell: slot 0 moves first and marks it, slot 1 finds it taken.
    player* first = match.player_at_slot(0);
    player* second = match.player_at_slot(1);
    // Slot 1 is put on slot 0's cell and face. One tick must then eliminate slot 1 alone and end
    // the match with slot 0 the winner.
    if (first && second) {
        second->x = first->x;
        second->y = first->y;
        second->z = first->z;
        second->face = first->face;
    }
    match.tick(game);
    if (match.colision_for_slot(1) != 1)
        return check_failed("[TEST FAIL] Forced collision didn't eliminate player 1!\n");
    if (slot_crashed(0))
        return check_failed("[TEST FAIL] Player 0 was incorrectly eliminated too!\n");
    if (game->status != STATUS_SPLIT_OVER || match.winner_slot() != 0)
        return check_failed(
            "[TEST FAIL] Last-ship-standing win detection didn't declare player 0 the winner!\n");

    // Enter on the result restarts the match with both players alive. Escape during it must reach
    // the menu, in either of its two statuses.
    handle_key_down(game, modes, SDLK_RETURN);
    if (game->status != STATUS_SPLIT_MATCH || game->actual_stage != STAGE_SPLIT)
        return check_failed("[TEST FAIL] Enter on the match-over screen didn't retry!\n");
    if (slot_crashed(0) || slot_crashed(1))
        return check_failed("[TEST FAIL] Retry didn't reset both players back to alive!\n");
    handle_key_down(game, modes, SDLK_ESCAPE);
    if ((game->status != STATUS_MENU && game->status != STATUS_MENU_RETURN) || game->actual_stage != STAGE_MENU)
        return check_failed("[TEST FAIL] Escape on the live match didn't return to the main menu!\n");
    std::printf("[TEST] Split-screen collision/elimination/win-detection/retry executed successfully\n");

    // Four players on several maps: every slot spawns and survives a few ticks.
    attach_virtual_controller(modes.pads);
    attach_virtual_controller(modes.pads);
    for (int map = 0; map < 5; map++) {
        // For each of maps 0 to 4: the joins are reset, the keyboard joins with Return, the
        // controllers in slots 0 to 2 join with A, and the match is started directly on that map.
        menu.reset();
        game->actual_stage = STAGE_MENU;
        game->enter_status(STATUS_SPLIT_JOIN);
        handle_key_down(game, modes, SDLK_RETURN);
        for (int slot = 0; slot < 3; slot++)
            handle_controller_button_down(
                game, modes, button_event(controller_slot_id(modes.pads, slot), SDL_CONTROLLER_BUTTON_A));
        match.start_match(game, menu.sources(), map);
        for (int s = 0; s < 4; s++)
            if (!match.player_at_slot(s))
                return check_failed("[TEST FAIL] 4-player match on map %d: slot %d didn't spawn!\n", map, s);
        // COUNT_TICKS + 3 ticks with no steering: every slot must survive the count and three
        // ticks of racing.
        for (int i = 0; i < split_screen_match::COUNT_TICKS + 3; i++)
            match.tick(game);
        for (int s = 0; s < 4; s++)
            if (slot_crashed(s))
                return check_failed("[TEST FAIL] 4-player match on map %d: slot %d crashed with no steering input!\n",
                                    map, s);
    }
    std::printf("[TEST] 4-player spawn validity (all slots, several maps) executed successfully\n");
    std::printf("[TEST SUCCESS] All verification checks passed!\n");
    // 0 tells the caller that every check passed.
    return 0;
}
