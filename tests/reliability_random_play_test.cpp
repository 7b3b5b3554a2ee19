// Long random sequences of real inputs through the shell's dispatch, with game ticks and drawn
// frames in between; the game's invariants must hold after every tick.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "gl_required.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "brelion.h"
#include "controller_input.h"
#include "custom_stage.h"
#include "fuzz/game_invariants.h"
#include "fuzz/scratch_workdir.h"
#include "game_data.h"
#include "main.h"
#include "save_data.h"
#include "shell_modes.h"

namespace {

// Keys the game reacts to somewhere, listed by weight, plus some it ignores.
const SDL_Keycode KEYS[] = {
    SDLK_RETURN, SDLK_RETURN, SDLK_RETURN, SDLK_RETURN, SDLK_SPACE, SDLK_z, SDLK_ESCAPE, SDLK_ESCAPE,
    SDLK_LEFT, SDLK_LEFT, SDLK_RIGHT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_a, SDLK_d, SDLK_q, SDLK_e,
    SDLK_w, SDLK_s, SDLK_s, SDLK_v, SDLK_t, SDLK_o, SDLK_c, SDLK_f, SDLK_1, SDLK_2, SDLK_3, SDLK_4,
    SDLK_5, SDLK_5, SDLK_6, SDLK_7, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_BACKSPACE, SDLK_x,
    SDLK_TAB, SDLK_KP_ENTER,
};
const int KEY_COUNT = (int)(sizeof KEYS / sizeof KEYS[0]);

const int PAD_BUTTONS[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_BACK,
};
const int PAD_BUTTON_COUNT = (int)(sizeof PAD_BUTTONS / sizeof PAD_BUTTONS[0]);

constexpr int PADS = 2;
constexpr unsigned int FRAME_MS = 16;

// Statuses and places a long run must have visited. "paused", "training", "round lost", "enemy down"
// and "custom stage" are not status codes, and a crash passes through status 1 within the tick
// that ends the round.
const char* const PLACES[] = {"menu", "credits", "browser", "countdown", "fly-in", "playing", "round lost",
                              "stage over", "tutorial", "training", "paused", "split join", "map select",
                              "match", "match over", "enemy down", "custom stage"};

// The custom stage of a returning player: a block of eight cubes, which on hard holds sixteen
// enemies on its 24 faces, so that fights start soon and enemies fall.
const char* const CUSTOM_MAP = "name=Scratch Block\ncube=0,0,0\ncube=2,0,0\ncube=0,2,0\ncube=2,2,0\n"
                               "cube=0,0,2\ncube=2,0,2\ncube=0,2,2\ncube=2,2,2\n";
bool returning_player(unsigned seed) { return seed % 2 == 0; }

const char* place_of(const brelion& g) {
    switch (g.status) {
    case STATUS_MENU: case STATUS_MENU_RETURN: return "menu";
    case STATUS_CREDITS: return "credits";
    case STATUS_BROWSER: return "browser";
    case STATUS_COUNTDOWN: return g.actual_stage == STAGE_MENU ? "menu" : "countdown";
    case STATUS_FLY_IN: return "fly-in";
    case STATUS_PLAYING: return g.actual_stage == STAGE_TRAINING ? "training" : "playing";
    case STATUS_CRASHED: return "crashed";
    case STATUS_STAGE_OVER: return "stage over";
    case STATUS_TUTORIAL: return "tutorial";
    case STATUS_SPLIT_JOIN: return "split join";
    case STATUS_SPLIT_MAP: return "map select";
    case STATUS_SPLIT_MATCH: return "match";
    case STATUS_SPLIT_OVER: return "match over";
    default: return "other";
    }
}

// The game as the shell runs it: one window and context, two virtual controllers, and the
// frame loop's order of events, axis polling, tick and drawing, with a clock of its own.
class random_play : public ::testing::Test {
protected:
    static SDL_Window* window;
    static SDL_GLContext context;

    static void SetUpTestSuite() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        window = SDL_CreateWindow("random play", 0, 0, INITIAL_WINDOW_WIDTH, INITIAL_WINDOW_HEIGHT,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }

    static void TearDownTestSuite() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_Quit();
    }

    void SetUp() override {
        if (!context) GL_UNAVAILABLE("no OpenGL window: " << SDL_GetError());
        apply_fixed_gl_state();
    }

    void TearDown() override {
        modes().shut_down();
        delete game;
        game = nullptr;
        unplug_all();
        std::remove(SAVE_FILE_NAME);
        std::remove(CUSTOM_STAGE_FILE_NAME);
    }

    void unplug_all() {
        modes().pads.shutdown();
        while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    }

    // Most seeds start like a first run: no save file, no map.txt. The others start like a
    // returning player's run on hard, every stage reached and a map.txt of their own beside
    // the game, read the way start-up reads it; "continue" plays it. Either way two
    // controllers are plugged in and no quit is asked.
    void first_start(bool returning, unsigned seed) {
        std::remove(SAVE_FILE_NAME);
        std::remove(CUSTOM_STAGE_FILE_NAME);
        if (returning) {
            FILE* f = std::fopen(CUSTOM_STAGE_FILE_NAME, "w");
            ASSERT_NE(f, nullptr);
            std::fputs(CUSTOM_MAP, f);
            std::fclose(f);
            SaveData save;
            save.user_difficulty = 1;
            save.user_stage = STAGE_CUSTOM;
            ASSERT_TRUE(save_file().write(save));
        }
        load_custom_stage_file(CUSTOM_STAGE_FILE_NAME, map_stage);
        ASSERT_EQ(map_stage.present, returning);
        unplug_all();
        for (int i = 0; i < PADS; ++i) attach_pad();
        modes().reset_input();
        start_game(seed);
    }

    void attach_pad() {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
        if (index < 0) return;
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEADDED;
        e.cdevice.which = index;
        handle_event(game, modes(), e);
    }

    void detach_pad(int index) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEREMOVED;
        e.cdevice.which = SDL_JoystickGetDeviceInstanceID(index);
        handle_event(game, modes(), e);
        SDL_JoystickDetachVirtual(index);
    }

    // The game the shell creates at start-up, from the save file the last run left; the seed
    // stands in for the shell's clock.
    void start_game(unsigned seed) {
        SaveData save = load_save_data();
        game = new brelion(save.user_color, save.user_difficulty, save.user_stage, save.user_sound,
                           save.user_volume, save.fullscreen, true, seed);
        game->set_custom_stage(map_stage);
        game->apply_save_data(save);
        // the shell seeds the modes beside its game alike
        modes().menu.reset();
        modes().seed(seed);
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_MENU;
    }

    // The modes the shell runs beside its game, which the events go through.
    shell_modes& modes() { return shell_; }
    shell_modes shell_;

    // The players' whims come from the game's own sequence, so that a seed replays the game's
    // draws and the inputs between them alike.
    int roll() { return game->random.next(); }

    // Half the time a player presses what the screen asks for; without that, a run would
    // almost never gather two players on the join screen and start a match.
    bool likely_input() {
        static const int JOIN[] = {SDLK_RETURN, -SDL_CONTROLLER_BUTTON_A, SDLK_s, -SDL_CONTROLLER_BUTTON_START};
        static const int MAP[] = {SDLK_RETURN, -SDL_CONTROLLER_BUTTON_A, SDLK_LEFT, SDLK_RIGHT};
        static const int MENU[] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_5, SDLK_5, SDLK_7, SDLK_RETURN, SDLK_DOWN};
        static const int OVER[] = {SDLK_RETURN, -SDL_CONTROLLER_BUTTON_A, SDLK_ESCAPE};
        static const int ROUND[] = {SDLK_LEFT, SDLK_RIGHT};
        static const int MATCH[] = {-SDL_CONTROLLER_BUTTON_DPAD_LEFT, -SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
        static const int BROWSE[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN};
        static const int RESULT[] = {SDLK_RETURN};
        const int* choices = nullptr;
        int n = 0;
        switch (game->status) {
        case STATUS_SPLIT_JOIN: choices = JOIN; n = 4; break;
        case STATUS_SPLIT_MAP: choices = MAP; n = 4; break;
        case STATUS_MENU: case STATUS_MENU_RETURN: choices = MENU; n = 9; break;
        case STATUS_SPLIT_OVER: choices = OVER; n = 3; break;
        case STATUS_PLAYING: if (game->paused) return false; choices = ROUND; n = 2; break;
        case STATUS_SPLIT_MATCH: choices = MATCH; n = 2; break;
        case STATUS_BROWSER: choices = BROWSE; n = 3; break;
        case STATUS_CRASHED: case STATUS_STAGE_OVER: choices = RESULT; n = 1; break;
        default: return false;
        }
        int c = choices[roll() % n];
        SDL_Event e{};
        if (c >= 0) {
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = c;
        } else {
            e.type = SDL_CONTROLLERBUTTONDOWN;
            e.cbutton.which = SDL_JoystickGetDeviceInstanceID(roll() % SDL_NumJoysticks());
            e.cbutton.button = (Uint8)-c;
            e.cbutton.state = SDL_PRESSED;
        }
        handle_event(game, modes(), e);
        return true;
    }

    // One random input, as the event queue would deliver it.
    void random_input() {
        if (roll() % 2 == 0 && likely_input()) return;
        SDL_Event e{};
        int kind = roll() % 100;
        if (kind < 55) {
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = KEYS[roll() % KEY_COUNT];
        } else if (kind < 63) {
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = roll() % 6 == 0 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
            e.button.x = roll() % INITIAL_WINDOW_WIDTH;
            e.button.y = roll() % INITIAL_WINDOW_HEIGHT;
        } else if (kind < 73) {
            e.type = SDL_FINGERDOWN;
            // normalised, but some devices report a little beyond the screen's edges
            e.tfinger.x = (float)(roll() % 1401 - 200) / 1000.0f;
            e.tfinger.y = (float)(roll() % 1401 - 200) / 1000.0f;
        } else if (kind < 90) {
            int pad = roll() % SDL_NumJoysticks();
            e.type = SDL_CONTROLLERBUTTONDOWN;
            e.cbutton.which = SDL_JoystickGetDeviceInstanceID(pad);
            e.cbutton.button = (Uint8)PAD_BUTTONS[roll() % PAD_BUTTON_COUNT];
            e.cbutton.state = SDL_PRESSED;
        } else if (kind < 96) {
            SDL_GameController* c = modes().pads.get_controller(roll() % controller_input::MAX_CONTROLLERS);
            if (!c) return;
            static const int values[] = {-32768, -20000, 0, 0, 5000, 20000, 32767};
            SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(c), roll() % SDL_CONTROLLER_AXIS_MAX,
                                       (Sint16)values[roll() % 7]);
            SDL_GameControllerUpdate();
            return;
        } else if (kind < 98) {
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_RESIZED;
            e.window.data1 = 1 + roll() % 1920;
            e.window.data2 = 1 + roll() % 1080;
        } else if (SDL_NumJoysticks() > 1) {
            detach_pad(roll() % SDL_NumJoysticks()); // unplugged, and plugged in again later
            return;
        } else {
            attach_pad();
            return;
        }
        handle_event(game, modes(), e);
    }

    // What the frame loop does, in the window size the resize events left: the animations' step, then the drawing.
    void draw() {
        game->animate(SDL_GetTicks());
        int w = 0;
        int h = 0;
        app_get_window_size(&w, &h);
        glViewport(0, 0, w, h);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, h > 0 ? (double)w / h : 1.0, 1.0, 500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        draw_screen(*game, modes());
    }

    // Plays `frames` frames from seed; returns the places visited, or stops at the first broken invariant.
    std::set<std::string> play(unsigned seed, int frames) {
        // afresh from the seed, whatever start-up drew
        game->random.seed(seed);
        std::set<std::string> seen;
        unsigned int now = 1000;
        unsigned int last_tick = now;
        for (int frame = 0; frame < frames; ++frame) {
            // a racing player steers now and then, and players wait out a match's count; elsewhere
            // inputs come thick and fast
            bool counting = game->status == STATUS_SPLIT_MATCH && modes().match.count_ticks_left() > 0;
            int racing = (game->status == STATUS_PLAYING && !game->paused) || counting ? 12 : 3;
            int inputs = roll() % racing == 0 ? 1 : 0;
            for (int i = 0; i < inputs; ++i) random_input();
            if (!modes().keeps_running()) {
                // a quit request: the shell saves, deletes the game and ends; the next run starts afresh
                game->save_progress();
                const unsigned next_seed = (unsigned)roll();
                modes().shut_down();
                delete game;
                start_game(next_seed);
                modes().reset_input();
            }
            int s = game->status;
            if (!is_split_status(s))
            {
                poll_controller_axes(game, modes(), now);
                apply_commands(*game, modes());
            }
            if (pace_tick(true, game->tick_interval, game->paused, now, &last_tick) == TICK_RUN) run_tick(*game, modes());
            std::string bad = reliability::check_game(*game, &modes().match);
            if (!bad.empty()) {
                ADD_FAILURE() << "seed " << seed << ", frame " << frame << ", status " << game->status << ", stage "
                              << game->actual_stage << ": " << bad;
                return seen;
            }
            seen.insert(place_of(*game));
            if (game->actual_stage == STAGE_CUSTOM) seen.insert("custom stage");
            // an enemy destroyed in a round, after which the HUD counter has gone down
            bool round = game->actual_stage <= game->stage_count() || game->actual_stage == STAGE_TRAINING;
            if (round && game->destroyed_count > 0) seen.insert("enemy down");
            if (game->paused) seen.insert("paused");
            if (game->round_result == ROUND_LOST) seen.insert("round lost");
            draw();
            now += FRAME_MS;
        }
        return seen;
    }

    brelion* game = nullptr;
    custom_stage_slot map_stage{}; // the map.txt read at start, as the shell reads it
};

SDL_Window* random_play::window = nullptr;
SDL_GLContext random_play::context = nullptr;

// Many short seeds rather than a few long ones: every seed starts the game afresh and reaches
// a round early, and on a returning player's seeds enemies soon fall under the HUD counter. RELIABILITY_SEED replays one
// seed; RELIABILITY_FRAMES makes every seed longer.
TEST_F(random_play, invariants_hold_after_every_tick_and_every_place_is_reached) {
    const char* one = std::getenv("RELIABILITY_SEED");
    const char* length = std::getenv("RELIABILITY_FRAMES");
    int frames = length ? std::atoi(length) : 1000;
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= 16; ++seed) seeds.push_back(seed);
    if (one) seeds = {(unsigned)std::strtoul(one, nullptr, 10)};

    std::set<std::string> seen;
    for (unsigned seed : seeds) {
        first_start(returning_player(seed), seed);
        if (HasFatalFailure()) return;
        std::set<std::string> visited = play(seed, frames);
        seen.insert(visited.begin(), visited.end());
        modes().shut_down();
        delete game;
        game = nullptr;
        if (HasFailure()) return;
    }
    if (one) return;
    for (const char* place : PLACES) EXPECT_TRUE(seen.count(place)) << "never reached: " << place;
}

} // namespace
