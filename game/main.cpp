// main.cpp - the game's shell: start-up, frame loop and pacing, event dispatch, shutdown.
#include "main.h"

#include <SDL_mixer.h>
#include <SDL_opengl.h>
#include <GL/glu.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "brelion.h"
#include "command_line.h"
#include "controller_input.h"
#include "command_apply.h"
#include "custom_stage.h"
#include "dedicated_server.h"
#include "platform.h"
#include "replay.h"
#include "player.h"
#include "save_data.h"
#include "self_check.h"
#include "sound_mixer.h"
#include "shell_modes.h"
#include "stage_interface.h"
#include "touch_input.h"

static SDL_Window* g_window = nullptr;
static SDL_GLContext g_glContext = nullptr;
static int g_windowWidth = INITIAL_WINDOW_WIDTH;
static int g_windowHeight = INITIAL_WINDOW_HEIGHT;
static int g_windowedWidth = INITIAL_WINDOW_WIDTH;   // the window's size outside full screen
static int g_windowedHeight = INITIAL_WINDOW_HEIGHT;
static bool g_windowFullscreen = false;

static const int MAIN_MENU_BUTTONS[4] = {7, 8, 9, 10};
static const char* const WINDOW_TITLE = "Brelion - 3D Lightcycle Grid";

// ---------------------------------------------------------------------------
// Pure rules

int pace_tick(bool has_game, float tick_interval, bool paused, unsigned int now, unsigned int* last_tick)
{
    if (!last_tick)
        return TICK_WAIT;
    float elapsed = (float)(unsigned int)(now - *last_tick);
    int decision;
    if (!has_game) {
        decision = elapsed >= IDLE_TICK_INTERVAL_MS ? TICK_HOLD : TICK_WAIT;
    } else {
        // written as a negated comparison so that a NaN interval counts as the floor
        float interval = !(tick_interval >= MIN_TICK_INTERVAL_MS) ? MIN_TICK_INTERVAL_MS : tick_interval;
        if (!(elapsed >= interval))
            decision = TICK_WAIT;
        else
            decision = paused ? TICK_HOLD : TICK_RUN;
    }
    if (decision != TICK_WAIT)
        *last_tick = now;
    return decision;
}

int unwatched_wait_ms(bool online, bool racing, float tick_interval, unsigned int now, unsigned int last_tick)
{
    if (!online)
        return -1;
    int wait = (int)net_session::BEAT_EVERY_MS;
    if (racing) {
        float interval = !(tick_interval >= MIN_TICK_INTERVAL_MS) ? MIN_TICK_INTERVAL_MS : tick_interval;
        float left = interval - (float)(unsigned int)(now - last_tick);
        if (left < (float)wait)
            wait = left > 0.0f ? (int)std::ceil(left) : 0;
    }
    return wait;
}

void frame_pacer::start(int refresh_hz, bool vsync_granted)
{
    if (refresh_hz <= 0)
        refresh_hz = DEFAULT_REFRESH_HZ;
    frame_ms = 1000.0 / refresh_hz;
    active = !vsync_granted;
    next_ms = -1.0;
    probe_frames = 0;
    probe_start_ms = 0.0;
}

double frame_pacer::wait_ms(double now_ms)
{
    if (!active) {
        // A granted swap interval is trusted only once the swaps are seen to wait.
        if (probe_frames > PACER_PROBE_FRAMES)
            return 0.0;
        if (probe_frames == 0)
            probe_start_ms = now_ms;
        probe_frames++;
        if (probe_frames > PACER_PROBE_FRAMES &&
            (now_ms - probe_start_ms) / PACER_PROBE_FRAMES < frame_ms * 0.5) {
            active = true;
            next_ms = -1.0;
        }
        return 0.0;
    }
    if (next_ms < 0.0 || now_ms - next_ms > frame_ms || next_ms - now_ms > frame_ms)
        next_ms = now_ms;
    double wait = next_ms > now_ms ? next_ms - now_ms : 0.0;
    next_ms += frame_ms;
    return wait;
}

// ---------------------------------------------------------------------------
// Services for the rest of the game

// The drawing size is asked of the window every frame: entering and leaving full
// screen does not always send a resize event (leaving it without a window manager
// sends none), and a stale size would crop the picture until the next restart.
static void sync_window_size()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(g_window, &w, &h);
    if (w > 0 && h > 0) {
        g_windowWidth = w;
        g_windowHeight = h;
    }
}

// Leaving full screen puts the window back at the size it had before. Without a
// window manager (or with one that ignores the request) SDL still believes in the
// full-screen size afterwards, so the window is given its old size explicitly.
static void set_fullscreen(bool on)
{
    g_windowFullscreen = on;
    if (on) {
        if (!(SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN))
            SDL_GetWindowSize(g_window, &g_windowedWidth, &g_windowedHeight);
        SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(g_window, 0);
        SDL_SetWindowSize(g_window, g_windowedWidth, g_windowedHeight);
    }
    sync_window_size();
}

void app_get_window_size(int* width, int* height)
{
    if (width)
        *width = g_windowWidth;
    if (height)
        *height = g_windowHeight;
}

void quit_game(brelion* game, shell_modes* modes, int status)
{
    if (game) {
        game->save_progress();
        delete game;
    }
    // the other machines hear that this one is gone rather than waiting for a timeout, and
    // the match's light-cycles, which borrowed the field that just went away, go too
    if (modes) {
        modes->shut_down();
        modes->pads.shutdown();
        delete modes;
    }
    Mix_CloseAudio();
    if (g_glContext) {
        SDL_GL_DeleteContext(g_glContext);
        g_glContext = nullptr;
    }
    if (g_window) {
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
    }
    SDL_Quit();
    std::exit(status);
}

void tune_heap()
{
#if defined(__GLIBC__)
    // Mesa's software rasteriser allocates its scene memory afresh every frame;
    // with glibc's default trim threshold the freed top of the heap goes back
    // to the kernel each frame and is faulted in again the next.
    mallopt(M_TRIM_THRESHOLD, HEAP_TRIM_THRESHOLD);
    mallopt(M_TOP_PAD, HEAP_TOP_PAD);
#endif
}


// ---------------------------------------------------------------------------
// Events into commands

namespace {

// A left click at a point of the logical screen; any other button is a press that means
// nothing. SDL's copy of a touch as a click is no press at all: the touch is one.
bool click_command(const SDL_MouseButtonEvent& event, game_command* out) {
    if (event.which == SDL_TOUCH_MOUSEID) return false;
    game_command c;
    c.device = DEVICE_MOUSE;
    if (event.button == SDL_BUTTON_LEFT) {
        float x = (float)event.x * touch_input::SCREEN_W / (float)(g_windowWidth > 0 ? g_windowWidth : 1);
        float y = (1.0f - (float)event.y / (float)(g_windowHeight > 0 ? g_windowHeight : 1)) * touch_input::SCREEN_H;
        c = command_for_point(DEVICE_MOUSE, x, y);
    }
    *out = c;
    return true;
}

// A button of a controller in no slot is still a press.
game_command pad_command(const controller_input::pads& pads, const SDL_ControllerButtonEvent& event) {
    game_command c;
    if (!pads.command_for_event(event, &c)) {
        c = game_command();
        c.device = DEVICE_CONTROLLER;
        c.primary = false;
    }
    return c;
}

game_command window_command() {
    game_command c;
    c.kind = CMD_PAUSE;
    c.device = DEVICE_WINDOW;
    return c;
}

// Queued and applied at once, as a frame with that single press would.
void apply_now(brelion* game, shell_modes& modes, const game_command& command) {
    if (!game) return;
    modes.queue(command);
    apply_commands(*game, modes);
}

} // namespace

void handle_key_down(brelion* game, shell_modes& modes, int k) {
    if (game) apply_now(game, modes, command_for_key(k, game->keys));
}

void handle_controller_button_down(brelion* game, shell_modes& modes, const SDL_ControllerButtonEvent& event) {
    apply_now(game, modes, pad_command(modes.pads, event));
}

void handle_finger_down(brelion* game, shell_modes& modes, const SDL_TouchFingerEvent& event) {
    apply_now(game, modes, touch_input::command_for_finger(event));
}

void handle_mouse_button_down(brelion* game, shell_modes& modes, const SDL_MouseButtonEvent& event) {
    game_command c;
    if (click_command(event, &c)) apply_now(game, modes, c);
}

void poll_controller_axes(brelion* game, shell_modes& modes, unsigned int now) {
    if (!game || is_split_status(game->status)) return;
    game_command held[2];
    int n = modes.pads.poll_axes(now, held);
    for (int i = 0; i < n; ++i)
        modes.queue(held[i]);
}

void dispatch_event(brelion* game, shell_modes& modes, const SDL_Event& event) {
    game_command c;
    switch (event.type) {
    case SDL_QUIT:
        modes.running = false;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            g_windowWidth = event.window.data1;
            g_windowHeight = event.window.data2;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            modes.window_visible = false;
            modes.queue(window_command());
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            modes.window_visible = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            modes.queue(window_command());
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        // a held Escape is one press: its repeats would answer the quit question at once
        if (event.key.repeat && event.key.keysym.sym == SDLK_ESCAPE)
            break;
        // the one player's keys are the game's; without a game nothing takes the press
        if (game) {
            game_command key = command_for_key(event.key.keysym.sym, game->keys);
            key.repeat = event.key.repeat != 0;
            modes.queue(key);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (click_command(event.button, &c))
            modes.queue(c);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        modes.queue(pad_command(modes.pads, event.cbutton));
        break;
    case SDL_CONTROLLERDEVICEADDED:
        modes.pads.handle_device_added(event.cdevice);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        modes.pads.handle_device_removed(event.cdevice);
        break;
    case SDL_FINGERDOWN:
        modes.queue(touch_input::command_for_finger(event.tfinger));
        break;
    default:
        break;
    }
    // without a game nothing is there to take them
    if (!game)
        modes.commands.clear();
}

void handle_event(brelion* game, shell_modes& modes, const SDL_Event& event) {
    dispatch_event(game, modes, event);
    if (game)
        apply_commands(*game, modes);
}

// ---------------------------------------------------------------------------
// Start-up and the frame loop

static bool try_init_gl(int depth_bits, int alpha)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (depth_bits != 0)
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits);
    if (alpha != 0)
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    g_window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, g_windowWidth,
                                g_windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!g_window)
        return false;
    g_glContext = SDL_GL_CreateContext(g_window);
    if (!g_glContext) {
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        return false;
    }
    return true;
}

static bool create_window()
{
    if (!display_reached())
        return false;
    static const int ATTEMPTS[5][2] = {{24, 0}, {16, 0}, {0, 0}, {24, 1}, {16, 1}};
    for (const auto& attempt : ATTEMPTS)
        if (try_init_gl(attempt[0], attempt[1]))
            return true;
    return false;
}

void apply_fixed_gl_state()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
}

static int display_refresh_hz()
{
    SDL_DisplayMode mode;
    int index = g_window ? SDL_GetWindowDisplayIndex(g_window) : 0;
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

static double now_ms()
{
    return (double)SDL_GetPerformanceCounter() * 1000.0 / (double)SDL_GetPerformanceFrequency();
}

void draw_game_frame(brelion* game, shell_modes& modes, int width, int height)
{
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // a window shrunk to no height would make the aspect infinite
    double aspect = height > 0 ? (double)width / (double)height : 1.0;
    gluPerspective(45.0, aspect, 1.0, 500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (game)
        draw_screen(*game, modes);
}

// Reading the samples is a sizeable part of the start-up, and nothing plays
// before the first frame is on screen: they are read just after it, and the
// music starts with them.
static void start_sounds(brelion* game)
{
    if (!game)
        return;
    assert(game->mixer);
    game->mixer->load_samples();
    game->mixer->start_music();
}

static void frame_loop(brelion* game, shell_modes& modes, frame_pacer& pacer, bool sounds_pending)
{
    unsigned int last_tick = SDL_GetTicks();
    while (modes.keeps_running()) {
        SDL_Event event;
        if (!modes.window_visible) {
            if (sounds_pending) {
                sounds_pending = false;
                start_sounds(game);
            }
            // Nobody can see the window: nothing is drawn. Alone, the game sleeps
            // until the next event and runs no tick; the tick reference then starts
            // afresh. Online it stays in the session: it wakes to hear the others
            // and beat before they think it gone, and an online match keeps its ticks.
            const bool online = modes.online.role() != net_session::ROLE_NONE;
            const int wait =
                unwatched_wait_ms(online, modes.online.in_match(), game->tick_interval, SDL_GetTicks(), last_tick);
            if (wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait))
                dispatch_event(game, modes, event);
            apply_commands(*game, modes);
            if (online)
                modes.online.poll(game, SDL_GetTicks());
            if (!modes.online.in_match())
                last_tick = SDL_GetTicks();
            else if (pace_tick(true, game->tick_interval, game->paused || modes.viewer.holds_ticks(), SDL_GetTicks(),
                               &last_tick) == TICK_RUN)
                run_tick(*game, modes);
            continue;
        }
        while (SDL_PollEvent(&event))
            dispatch_event(game, modes, event);
        poll_controller_axes(game, modes, SDL_GetTicks());
        // the top of the tick: the frame's commands, whether a tick is due or not
        apply_commands(*game, modes);
        modes.online.poll(game, SDL_GetTicks());

        // the options page changes the setting; the window follows it here
        if (game->fullscreen != g_windowFullscreen)
            set_fullscreen(game->fullscreen);

        if (pace_tick(true, game->tick_interval, game->paused || modes.viewer.holds_ticks(), SDL_GetTicks(),
                      &last_tick) == TICK_RUN)
            run_tick(*game, modes);

        sync_window_size();
        animate_frame(*game, modes, SDL_GetTicks());
        draw_game_frame(game, modes, g_windowWidth, g_windowHeight);
        SDL_GL_SwapWindow(g_window);
        if (sounds_pending) {
            sounds_pending = false;
            start_sounds(game);
        }
        SDL_Delay(1);

        double wait = pacer.wait_ms(now_ms());
        if (wait >= 1.0)
            SDL_Delay((Uint32)wait);
    }
}

int game_main(int argc, char** argv)
{
    // answered before SDL starts, so --help and --version work without a display
    const command_line args = parse_command_line(argc, argv);
    switch (args.command) {
    case COMMAND_HELP:
        print_usage(stdout);
        return 0;
    case COMMAND_VERSION:
        std::printf("Brelion %s\n", BRELION_VERSION);
        return 0;
    case COMMAND_REFUSED:
        std::fprintf(stderr, "brelion: %s\n", args.error);
        print_usage(stderr);
        return USAGE_EXIT_STATUS;
    default:
        break;
    }
    const bool self_check = args.self_check;
    const online_request& online = args.online;
    // a server opens no window and no sound device, so it starts before any of that
    if (online.serve)
        return run_server(online.port);
    // a replay that cannot be shown is refused before any window opens
    replay::record to_show;
    if (args.replay[0]) {
        std::string why;
        if (!replay::load(args.replay, to_show, &why)) {
            std::fprintf(stderr, "brelion: cannot show %s: %s\n", args.replay, why.c_str());
            return 1;
        }
    }
    tune_heap();

    SDL_SetHint("SDL_TOUCH_MOUSE_EVENTS", "0");
    // Without any usable sound system the game still runs, silently: opening
    // the audio device below then fails with its warning.
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 &&
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "Failed to initialize SDL: %s\n", SDL_GetError());
        return 1;
    }
    catch_hangup();
    controller_input::load_mappings();
    custom_stage_source map_file;
    custom_stage_slot map_stage;
    load_custom_stage_file(CUSTOM_STAGE_FILE_NAME, map_stage, &map_file);
    int save_state = SAVE_FILE_ABSENT;
    save_file saves;
    SaveData save = saves.load_at_start(&save_state);
    // said once: a save of this run would otherwise cost the player that file
    if (save_state == SAVE_FILE_UNREADABLE)
        std::fprintf(stderr, "Warning: Unable to read %s: playing with defaults, the file is left untouched\n",
                     SAVE_FILE_NAME);
    else if (save_state == SAVE_FILE_READ_ONLY)
        std::fprintf(stderr, "Warning: %s is read-only: progress of this run will not be saved\n", SAVE_FILE_NAME);

    if (!create_window()) {
        std::fprintf(stderr, "Failed to create SDL window: %s\n", SDL_GetError());
        std::fprintf(stderr, "Tip: If running in a VM or headless session, try: LIBGL_ALWAYS_SOFTWARE=1 ./run.sh\n");
        std::fprintf(stderr, "Tip: If on Wayland, try: SDL_VIDEODRIVER=wayland ./run.sh or SDL_VIDEODRIVER=x11 ./run.sh\n");
        quit_game(nullptr, nullptr, 1);
    }
    if (save.fullscreen)
        set_fullscreen(true);
    bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    apply_fixed_gl_state();

    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0)
        std::fprintf(stderr, "Warning: Unable to open audio: %s\n", SDL_GetError());

    // every run plays differently: the game's draws start from the clock
    const unsigned seed = (unsigned)std::time(nullptr) ^ (unsigned)SDL_GetPerformanceCounter();
    // the game and the modes beside it live until quit_game; the modes hold the session's
    // tables, too large for the stack
    brelion* game = new brelion(save.user_color, save.user_difficulty, save.user_stage, save.user_sound,
                                save.user_volume, save.fullscreen, false, seed);
    game->saves = saves;
    // the matches beside it draw from sequences of their own, from the same seed
    shell_modes* modes = new shell_modes(seed);
    modes->pads.init();
    game->follow_custom_stage(map_file, map_stage);
    game->apply_save_data(save);
    if (save_state == SAVE_FILE_UNREADABLE)
        game->tell_save_problem("SAVE FILE UNREADABLE: PLAYING WITH DEFAULTS, IT IS LEFT UNTOUCHED");
    else if (save_state == SAVE_FILE_READ_ONLY)
        game->tell_save_problem("SAVE FILE IS READ-ONLY: PROGRESS OF THIS RUN WILL NOT BE SAVED");

    if (self_check) {
        start_sounds(game);
        if (run_self_check(game, *modes) == 0)
            quit_game(game, modes, 0);
        // a failed check leaves the save file as it was
        return 1;
    }

    game->actual_stage = STAGE_MENU;
    game->enter_status(STATUS_MENU);
    assert(game->interface);
    game->interface->activate_buttons(MAIN_MENU_BUTTONS, 4);
    modes->recorder.enabled = true;
    if (args.replay[0]) {
        std::string why;
        if (!modes->viewer.start(*game, *modes, to_show, false, &why)) {
            std::fprintf(stderr, "brelion: cannot show %s: %s\n", args.replay, why.c_str());
            quit_game(game, modes, 1);
        }
    }
    if (online.role != net_session::ROLE_NONE) {
        // straight to the split-screen join screen, hosting or joining
        modes->menu.reset();
        game->enter_status(STATUS_SPLIT_JOIN);
        if (online.role == net_session::ROLE_HOST)
            modes->host(online.port);
        else
            modes->join(game, online.address, online.port);
    }

    frame_pacer pacer;
    pacer.start(display_refresh_hz(), vsync);
    frame_loop(game, *modes, pacer, true);
    quit_game(game, modes, 0);
}
