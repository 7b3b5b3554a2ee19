// main.cpp - the game's shell (first cut: the pure rules; the rest follows).
#include "main.h"

#include <cstdlib>
#include <cstring>

static int g_windowWidth = INITIAL_WINDOW_WIDTH;
static int g_windowHeight = INITIAL_WINDOW_HEIGHT;
static bool g_running = true;
static int g_cheatProgress = 0;

bool has_test_flag(int argc, char** argv)
{
    for (int i = 1; i < argc; i++)
        if (argv[i] && std::strcmp(argv[i], "--test") == 0)
            return true;
    return false;
}

int tick_decision(bool has_game, float tick_interval, bool paused, unsigned int now, unsigned int last_tick)
{
    float elapsed = (float)(unsigned int)(now - last_tick);
    if (!has_game)
        return elapsed >= IDLE_TICK_INTERVAL_MS ? TICK_HOLD : TICK_WAIT;
    float interval = tick_interval < MIN_TICK_INTERVAL_MS ? MIN_TICK_INTERVAL_MS : tick_interval;
    if (!(elapsed >= interval))
        return TICK_WAIT;
    return paused ? TICK_HOLD : TICK_RUN;
}

frame_pacer::frame_pacer() : period_ms(0.0), next_ms(-1.0) {}

void frame_pacer::set_refresh(int refresh_hz)
{
    if (refresh_hz <= 0)
        refresh_hz = DEFAULT_REFRESH_HZ;
    period_ms = 1000.0 / refresh_hz;
}

double frame_pacer::wait_ms(double now_ms)
{
    if (period_ms <= 0.0)
        return 0.0;
    if (next_ms < 0.0 || now_ms - next_ms > period_ms || next_ms - now_ms > period_ms) {
        next_ms = now_ms + period_ms;
        return 0.0;
    }
    double wait = next_ms > now_ms ? next_ms - now_ms : 0.0;
    next_ms += period_ms;
    return wait;
}

int game_main(int, char**) { return 1; }

void quit_game(int status) { std::exit(status); }

void app_toggle_fullscreen() {}

void app_get_window_size(int* width, int* height)
{
    if (width)
        *width = g_windowWidth;
    if (height)
        *height = g_windowHeight;
}

void dispatch_event(brelion*, const SDL_Event&) {}
void handle_key_down(brelion*, int) {}
void handle_mouse_button_down(brelion*, const SDL_MouseButtonEvent&) {}

bool shell_running() { return g_running; }
int shell_cheat_progress() { return g_cheatProgress; }
void shell_reset_input()
{
    g_running = true;
    g_cheatProgress = 0;
}

int run_self_check(brelion*) { return 1; }
