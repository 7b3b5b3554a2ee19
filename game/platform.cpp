// platform.cpp - the display check and the hang-up handling both programs share.
#include "platform.h"

#include <SDL.h>

#include <csignal>
#include <cstring>
#include <strings.h>

static const int DISPLAY_RETRIES = 10;
static const int DISPLAY_RETRY_MS = 200;

// ---------------------------------------------------------------------------
// The display

// True when SDL_VIDEODRIVER names the given driver among its comma-separated entries.
static bool video_driver_requested(const char* name)
{
    const char* list = SDL_getenv("SDL_VIDEODRIVER");
    if (!list)
        return false;
    size_t len = std::strlen(name);
    const char* p = list;
    while (*p) {
        const char* end = std::strchr(p, ',');
        size_t n = end ? (size_t)(end - p) : std::strlen(p);
        if (n == len && strncasecmp(p, name, len) == 0)
            return true;
        if (!end)
            break;
        p = end + 1;
    }
    return false;
}

// SDL fell back to its invisible offscreen driver although nobody asked for it.
static bool offscreen_by_fallback()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, "offscreen") == 0 && !video_driver_requested("offscreen");
}

bool display_reached()
{
    // An X server that is there but too busy to answer at once (a loaded
    // machine, a session still starting) gets a few more chances before the
    // program gives up on it.
    for (int i = 0; i < DISPLAY_RETRIES && offscreen_by_fallback() && SDL_getenv("DISPLAY"); i++) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Delay(DISPLAY_RETRY_MS);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    // SDL falls back to its invisible offscreen driver when no display can be
    // reached; a program without a window would look like a hang, so that only
    // counts when somebody asked for it on purpose.
    if (offscreen_by_fallback()) {
        SDL_SetError("no display found (only the offscreen video driver is available)");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Signals

// SIGTERM takes SDL's own way to a quit event; raise is safe inside a signal handler.
static void on_hangup(int)
{
    raise(SIGTERM);
}

void catch_hangup()
{
#if !defined(_WIN32)
    struct sigaction current;
    if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_hangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
#endif
}
