// game_command.cpp - the key and button tables.
#include "game_command.h"

#include "key_bindings.h"

namespace {

// One row of the fixed key table; arg matters only for CMD_ROW, where it is the menu row, and
// stays 0 for every other kind.
struct key_row {
    SDL_Keycode key;
    command_kind kind;
    int arg;
};

// The fixed keys; the one player's turn and view keys come from the bindings.
const key_row KEY_TABLE[] = {
    {SDLK_LEFT, CMD_LEFT, 0},        {SDLK_q, CMD_STEER_LEFT, 0},
    {SDLK_RIGHT, CMD_RIGHT, 0},      {SDLK_e, CMD_STEER_RIGHT, 0},
    {SDLK_UP, CMD_UP, 0},            {SDLK_w, CMD_UP, 0},
    {SDLK_DOWN, CMD_DOWN, 0},        {SDLK_s, CMD_DOWN, 0},
    {SDLK_RETURN, CMD_CONFIRM, 0},   {SDLK_SPACE, CMD_CONFIRM, 0},  {SDLK_z, CMD_SELECT, 0},
    {SDLK_ESCAPE, CMD_BACK, 0},
    // the main menu's shortcuts: the row numbers, and a letter for three of the rows
    {SDLK_1, CMD_ROW, 0},            {SDLK_KP_1, CMD_ROW, 0},
    {SDLK_2, CMD_ROW, 1},            {SDLK_KP_2, CMD_ROW, 1},
    {SDLK_3, CMD_ROW, 2},            {SDLK_KP_3, CMD_ROW, 2},       {SDLK_t, CMD_ROW, 2},
    {SDLK_4, CMD_ROW, 3},            {SDLK_KP_4, CMD_ROW, 3},
    {SDLK_5, CMD_ROW, 4},            {SDLK_KP_5, CMD_ROW, 4},
    {SDLK_6, CMD_ROW, 5},            {SDLK_KP_6, CMD_ROW, 5},       {SDLK_o, CMD_ROW, 5},
    {SDLK_7, CMD_ROW, 6},            {SDLK_KP_7, CMD_ROW, 6},       {SDLK_c, CMD_ROW, 6},
};

// One row of the controller table; buttons carry no argument, so a row is just the button and its
// command.
struct button_row {
    int button;
    command_kind kind;
};

// X, Y, BACK, GUIDE, the stick clicks and anything newer mean nothing.
const button_row BUTTON_TABLE[] = {
    {SDL_CONTROLLER_BUTTON_A, CMD_CONFIRM},
    {SDL_CONTROLLER_BUTTON_B, CMD_VIEW},
    {SDL_CONTROLLER_BUTTON_START, CMD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, CMD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, CMD_LEFT},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, CMD_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, CMD_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, CMD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, CMD_DOWN},
};

} // namespace

// Device and key are filled before the search, so every result carries the key code, CMD_NONE
// included. The first matching row wins, and the table is searched before the bindings, so a fixed
// key always shadows a binding to the same key: SDLK_q gives CMD_STEER_LEFT whatever keys holds.
// Only keys missing from the table reach solo_command, whose kind is used as it comes, with arg
// left at 0.
game_command command_for_key(SDL_Keycode key, const key_bindings& keys) {
    game_command c;
    c.device = DEVICE_KEYBOARD;
    c.key = key;
    for (const key_row& row : KEY_TABLE) {
        if (row.key == key) {
            c.kind = row.kind;
            c.arg = row.arg;
            return c;
        }
    }
    c.kind = keys.solo_command(key);
    return c;
}

game_command command_for_key(SDL_Keycode key) {
    // Built once on the first call and shared by every later call, so the one-argument form always
    // answers with the default bindings.
    static const key_bindings defaults;
    return command_for_key(key, defaults);
}

// The same scan as command_for_key, so true here means the bindings are never consulted for that
// key.
bool is_fixed_key(int key) {
    for (const key_row& row : KEY_TABLE)
        if (row.key == key) return true;
    return false;
}

// A button not in the table leaves kind at CMD_NONE. pad and primary are not set here and keep the
// struct's defaults of -1 and true.
game_command command_for_button(int button) {
    game_command c;
    c.device = DEVICE_CONTROLLER;
    for (const button_row& row : BUTTON_TABLE) {
        if (row.button == button) {
            c.kind = row.kind;
            break;
        }
    }
    return c;
}

// The device is passed through unchanged, so the same command serves touch and mouse; key stays 0.
game_command command_for_point(input_device device, float x, float y) {
    game_command c;
    c.kind = CMD_POINT;
    c.device = device;
    c.x = x;
    c.y = y;
    return c;
}
