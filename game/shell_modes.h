// shell_modes.h - the split-screen and online modes beside the game object, and the shell's table of handlers by status.
#pragma once

#include <vector>

#include "command_apply.h"
#include "controller_input.h"
#include "game_command.h"
#include "net_session.h"
#include "net_transport.h"
#include "replay_recorder.h"
#include "replay_viewer.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"

class brelion;

// The split-screen join screen, the match and the online session, with the session's
// network; the controller slots; and the shell's own state of the run: the frame's
// commands, what they change in the shell, whether it runs and is seen. A value: the shell owns one beside its game,
// a test as many as it likes.
class shell_modes {
public:
    // A frame holds no more commands than this; presses beyond it are dropped.
    static constexpr size_t MAX_FRAME_COMMANDS = 256;

    controller_input::pads pads;          // opened by the shell at start-up, closed by quit_game
    split_screen_menu::menu menu;
    split_screen_match::match match;
    net_transport::enet_transport enet;   // the network of a real game
    net_session::session online;          // over `enet` unless a test hands it another transport

    replay_recorder recorder;             // every round and match as a replay; the shell turns it on
    replay_viewer viewer;                 // a replay being shown, which then has the input and the ticks
    shell_input input;                    // the typed sequence and the quit question's answer
    bool running = true;                  // false once the window is closed or a signal came
    bool window_visible = true;           // false while minimised or hidden: nothing is drawn
    std::vector<game_command> commands;   // the frame's, in the order they came

    // The match's and the session's random sequences come from the seed, as the game's does.
    explicit shell_modes(unsigned seed = 1);
    shell_modes(const shell_modes&) = delete;
    shell_modes& operator=(const shell_modes&) = delete;
    void seed(unsigned seed);

    // Hosts (port 0: the default) or joins (no address: whoever answers on the LAN) over ENet.
    bool host(int port);
    bool join(brelion* game, const char* address, int port);
    // The end of the program: the other machines hear that this one is gone rather than
    // waiting for a timeout, and the match's light-cycles go before the game's field.
    void shut_down();

    // The frame's commands wait here for the top of its tick (apply_commands).
    void queue(const game_command& command);
    // False once a quit was asked for, by the window, a signal or the main menu's second Escape.
    bool keeps_running() const { return running && !input.quit_requested; }
    // Running again, sequence progress 0, the window seen, no command waiting.
    void reset_input();
};

// What the shell does with each status: its tick, its screen, and the commands given in it.
// Each handler gets the game and the modes beside it.
struct status_handlers {
    void (*tick)(brelion& game, shell_modes& modes);
    void (*draw)(brelion& game, shell_modes& modes);
    void (*command)(brelion& game, shell_modes& modes, const game_command& command);
};
// The row of a status; a status outside the table gets the game object's own row.
const status_handlers& handlers_for(int status);

// The top of the frame's tick: every command queued since the last one, in the order they
// came, each by the row of the status it finds; a status a command asks for is entered
// before the next command. Runs whether or not a tick is due, and while paused.
void apply_commands(brelion& game, shell_modes& modes);
// One game tick of whatever the status runs; the status it asks for is entered after it.
// While a replay is shown, its recorded tick instead.
void run_tick(brelion& game, shell_modes& modes);
// The key that watches the result's round or match again.
constexpr int KEY_WATCH_AGAIN = SDLK_r;
constexpr const char* WATCH_AGAIN_TEXT = "[R] WATCH AGAIN";
// Whether the screen offers WATCH AGAIN: a result whose replay was just recorded here.
bool watch_again_offered(const brelion& game, const shell_modes& modes);
// The parts of the two above that a replay shows through: one command by the row of the status
// it finds, and one tick of whatever the status runs.
void apply_status_command(brelion& game, shell_modes& modes, const game_command& c);
void run_status_tick(brelion& game, shell_modes& modes);
// Once a frame before drawing: what is only seen (fades, glows, the outline's build, the
// shells of appearing and exploding light-cycles) moves on, the game's and the match's;
// the menu's orbit stands where the clock (SDL_GetTicks ms) puts it.
void animate_frame(brelion& game, shell_modes& modes, unsigned now_ms);
// The status's screen, into the frame draw_game_frame set up.
void draw_screen(brelion& game, shell_modes& modes);
// After a status change: the join screen opens with every slot empty whenever the game
// comes to it from its own screens.
void entered_from(brelion& game, shell_modes& modes, int status_before);
