// main.h - the game's shell: start-up, frame loop and pacing, keyboard and pointer dispatch, shutdown.
#pragma once

#include <SDL.h>

#include "command_apply.h"

class brelion;
class shell_modes;


constexpr int INITIAL_WINDOW_WIDTH = 960;  // twice the 480 x 272 logical screen
constexpr int INITIAL_WINDOW_HEIGHT = 544;

// Game ticks never come closer together than this, whatever the game asks for.
constexpr float MIN_TICK_INTERVAL_MS = 10.0f;
// Without a game object the tick reference still moves on at this pace.
constexpr float IDLE_TICK_INTERVAL_MS = 50.0f;

// What one frame does about the game tick (tick_decision).
constexpr int TICK_WAIT = 0;       // too early: leave the reference time alone
constexpr int TICK_RUN = 1;        // run one main_loop, then reference = now
constexpr int TICK_HOLD = 2;       // no tick (paused or no game), but reference = now

// How long the frame loop of a window nobody can see sleeps on its events, in ms: alone,
// until the next event (-1); in an online session never past a beat, so the others keep
// hearing from this machine, and while racing online no later than the next tick is due.
int unwatched_wait_ms(bool online, bool racing, float tick_interval, unsigned int now, unsigned int last_tick);

// Refresh rate assumed when the display does not report one.
constexpr int DEFAULT_REFRESH_HZ = 60;

// Entry function of the game process; entry.cpp's main calls it.
int game_main(int argc, char** argv);

// The tick pacing rule of one frame, at SDL_GetTicks time now. Returns what
// the frame does; TICK_RUN and TICK_HOLD also set *last_tick = now (set, not
// advanced by the interval, so a late tick is never caught up). The unsigned
// difference now - *last_tick survives the counter's wrap-around.
int pace_tick(bool has_game, float tick_interval, bool paused, unsigned int now, unsigned int* last_tick);

// Paces frames to the display rate where vertical sync is missing (Xvfb, many
// VMs, software GL): without it the loop would draw thousands of frames a
// second and play every per-frame animation in a blink. Where the swap interval
// was granted, the pacer first watches a few frames to see that the swap
// really waits, and starts pacing itself only if it does not.
constexpr int PACER_PROBE_FRAMES = 60;

class frame_pacer {
public:
    double frame_ms = 1000.0 / DEFAULT_REFRESH_HZ; // one frame at the display's refresh rate
    bool active = false;        // the pacer sleeps between frames
    double next_ms = -1.0;      // earliest start of the next frame; < 0 = not yet known
    int probe_frames = 0;       // frames watched while checking vertical sync
    double probe_start_ms = 0.0;

    // refresh_hz of 0 or less (unknown) counts as DEFAULT_REFRESH_HZ.
    void start(int refresh_hz, bool vsync_granted);
    // Called once after each frame, at time now_ms: how many milliseconds to
    // sleep before the next frame begins. A loop that fell behind by more than
    // a frame starts afresh rather than racing to catch up.
    double wait_ms(double now_ms);
};

// Heap kept by glibc's malloc rather than returned to the kernel and faulted
// back in every frame (tune_heap, called first thing at start-up).
constexpr int HEAP_TRIM_THRESHOLD = 32 * 1024 * 1024;
constexpr int HEAP_TOP_PAD = 4 * 1024 * 1024;
void tune_heap();

// The OpenGL state the whole run keeps, set once after the context exists.
void apply_fixed_gl_state();
// One frame's drawing into the current context: viewport, clear, the 45 degree
// perspective for this size, then the screen of the game's status (skipped without a game).
void draw_game_frame(brelion* game, shell_modes& modes, int width, int height);

// Orderly shutdown: saves progress, frees the game and its modes, closes SDL, ends the process.
[[noreturn]] void quit_game(brelion* game, shell_modes* modes, int status);
void app_get_window_size(int* width, int* height);

// One event of the frame. Window and device events act at once; every press (a key, a
// click, a controller button, a tap) and the window going out of sight queue their command
// in `modes` for the top of the frame's tick (apply_commands).
void dispatch_event(brelion* game, shell_modes& modes, const SDL_Event& event);
// An event and the commands it queued applied at once, as a frame with that single event
// would: what tests call. The handle_* functions do the same for one kind of event.
void handle_event(brelion* game, shell_modes& modes, const SDL_Event& event);
void handle_key_down(brelion* game, shell_modes& modes, int key);
void handle_mouse_button_down(brelion* game, shell_modes& modes, const SDL_MouseButtonEvent& event);
// Every controller's buttons: the primary one's work the single-player screens, all of
// them the split-screen screens.
void handle_controller_button_down(brelion* game, shell_modes& modes, const SDL_ControllerButtonEvent& event);
void handle_finger_down(brelion* game, shell_modes& modes, const SDL_TouchFingerEvent& event);
// The primary controller's stick and triggers, once a frame at SDL_GetTicks time now: the
// directions held are queued as commands (not on the split-screen screens).
void poll_controller_axes(brelion* game, shell_modes& modes, unsigned int now);
