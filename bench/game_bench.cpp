// Speed of the game's ticks, frames and stage loading: the figures a modest machine has to reach.
//
// Frames are drawn through the game's own composition into a hidden 960 x 544
// window, exactly as the shell draws one, then finished with glFinish so that
// the software rasteriser's work is counted. Run under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1 (tools/bench.sh does). Without a window the frame
// benchmarks are skipped.
//
// --frame_size=WxH draws every frame at that size instead (e.g. 1920x1080,
// a full screen); --untuned_heap leaves glibc's heap settings as they come.
//
// --dump_frames=DIR writes the first frame of every scene as DIR/<scene>.ppm
// and exits, so that drawings can be compared byte for byte before and after
// a change. Every scene starts from the same seed, and the clock the main
// menu's camera follows stands still meanwhile.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <dlfcn.h>
#include <unistd.h>

#include "brelion.h"
#include "controller_input.h"
#include "enemy.h"
#include "game_data.h"
#include "main.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "shell_modes.h"
#include "stage_interface.h"
#include "terrain.h"

// The main menu's camera follows SDL_GetTicks. For the frame dump the clock
// stands still, so that every scene, the menu too, is the same from run to
// run; otherwise this passes the call on to SDL.
static bool s_clock_pinned = false;
extern "C" Uint32 SDL_GetTicks(void) {
    using ticks_fn = Uint32 (*)(void);
    static const ticks_fn sdl = reinterpret_cast<ticks_fn>(dlsym(RTLD_NEXT, "SDL_GetTicks"));
    if (s_clock_pinned || !sdl) return 100000;
    return sdl();
}

namespace {

constexpr unsigned SEED = 20261213;
constexpr int HARD = 1;
constexpr int LONG_TRAILS = 2000;       // trail cells grown before the combat scenes are measured
constexpr int MAX_GROWTH_TICKS = 600;
constexpr int SPLIT_PLAYERS = 4;

SDL_Window* s_window = nullptr;
// The frames' size: the game's first window unless --frame_size=WxH asks for another.
int s_width = INITIAL_WINDOW_WIDTH;
int s_height = INITIAL_WINDOW_HEIGHT;
SDL_GLContext s_context = nullptr;
bool s_pads = false;

int stage_named(const char* name) {
    for (int i = 0; i < kCatalogueStages; ++i)
        if (std::strcmp(LEVEL_TABLE[i].name, name) == 0) return i + 1;
    return 1;
}

const int DEATH_STAR = stage_named("death star");

int trail_cells(const terrain* field) {
    int n = 0;
    for (int f = 0; f < field->faces_in_use(); ++f) {
        const plane* p = field->planes[f];
        for (int k = 0; p && k < p->cell_count(); ++k)
            if (p->pieces[k] && p->pieces[k]->taken) ++n;
    }
    return n;
}

int active_enemies(const brelion& g) {
    int n = 0;
    for (int i = 0; i <= g.ship_count - 2 && i < MAX_SHIPS; ++i)
        if (g.eletrons[i] && g.eletrons[i]->state == SHIP_ACTIVE) ++n;
    return n;
}

// Whether the ship, with this heading, would stand on a free cell after its next step.
bool free_ahead(const ship& s, int heading, plane** faces) {
    static ship probe;
    probe.x = s.x;
    probe.y = s.y;
    probe.z = s.z;
    probe.face = s.face;
    probe.orientation = s.orientation;
    probe.direction = s.direction;
    probe.heading = heading;
    probe.do_step(faces);
    int k = -1;
    const piece* c = probe.cell_under(faces, k);
    return c && !c->taken;
}

// The player's hands: turn away from a trail ahead, as someone watching the screen would.
void steer_clear(ship* s, plane** faces) {
    const int options[3] = {s->heading, turned_heading(s->orientation, s->heading, TURN_LEFT),
                            turned_heading(s->orientation, s->heading, TURN_RIGHT)};
    for (int h : options)
        if (free_ahead(*s, h, faces)) {
            s->heading = h;
            return;
        }
}

brelion* new_game(int difficulty) {
    return new brelion(0, difficulty, kCatalogueStages, false, 0, false, true, SEED);
}

void enter_main_menu(brelion* g) {
    static const int MENU_BUTTONS[4] = {7, 8, 9, 10};
    g->actual_stage = STAGE_MENU;
    g->status = STATUS_MENU;
    if (g->interface) g->interface->activate_buttons(MENU_BUTTONS, 4);
}

// A stage on hard in combat with every enemy engaged, its trails grown long.
class combat_scene {
public:
    brelion* game = nullptr;
    int stage = DEATH_STAR;

    ~combat_scene() { delete game; }

    // Every enemy engaged, trails not yet grown, the game's draws seeded first.
    // The game object is made once and the stage loaded afresh each time.
    void engage(unsigned seed) {
        if (!game) game = new_game(HARD);
        game->random.seed(seed);
        start_combat();
    }

    void setup() {
        delete game;
        game = new_game(HARD);
        start_combat();
        // counting the trail walks the whole field, so look only now and then
        for (int t = 0; t < MAX_GROWTH_TICKS && running(); ++t) {
            if (t % 10 == 0 && trail_cells(game->stage_terrain) >= LONG_TRAILS) break;
            tick();
        }
    }

    void tick() {
        if (game->proton) steer_clear(game->proton, game->stage_terrain->planes);
        game->main_loop();
    }

    // The stage loaded afresh, in combat, with every enemy engaged.
    void start_combat() {
        game->status = game->change_stage(stage, false);
        game->status = STATUS_PLAYING;
        game->proton->state = SHIP_ACTIVE;
        game->play_mode = PLAY_COMBAT;
        game->round_result = 0;
        game->destroyed_count = 0;
        game->engaged_count = 0;
        game->stage_terrain->combat_mode();
        for (int i = 0; i <= game->ship_count - 2 && i < MAX_SHIPS; ++i)
            if (game->eletrons[i]) {
                game->eletrons[i]->state = SHIP_ACTIVE;
                game->engaged_count += 1;
            }
        engaged = active_enemies(*game);
    }

    // Still a fight worth measuring: the player alive and most enemies racing.
    bool running() const { return game->status == STATUS_PLAYING && 2 * active_enemies(*game) >= engaged; }

    int engaged = 0;
};

// The keyboard and three controllers in a match on one stage.
class split_scene {
public:
    brelion* game = nullptr;
    shell_modes modes{SEED};

    ~split_scene() {
        modes.match.clear();
        delete game;
    }

    bool setup(int stage) {
        modes.match.clear();
        delete game;
        game = new_game(0);
        if (!attach_pads()) return false;
        modes.menu.reset();
        game->actual_stage = STAGE_MENU;
        game->status = STATUS_SPLIT_JOIN;
        handle_key_down(game, modes, SDLK_RETURN);
        for (int i = 0; i < SPLIT_PLAYERS - 1; ++i) {
            SDL_ControllerButtonEvent e{};
            e.type = SDL_CONTROLLERBUTTONDOWN;
            e.which = pad_ids[i];
            e.button = SDL_CONTROLLER_BUTTON_A;
            e.state = SDL_PRESSED;
            handle_controller_button_down(game, modes, e);
        }
        modes.match.start_match(game, modes.menu.sources(), stage - 1);
        for (int t = 0; t < split_screen_match::COUNT_TICKS + 40 && running(); ++t) tick();
        return running();
    }

    void tick() {
        for (int s = 0; s < SPLIT_PLAYERS; ++s)
            if (modes.match.colision_for_slot(s) == 0)
                steer_clear(modes.match.player_at_slot(s), game->stage_terrain->planes);
        run_tick(*game, modes);
    }

    bool running() const {
        if (game->status != STATUS_SPLIT_MATCH) return false;
        for (int s = 0; s < SPLIT_PLAYERS; ++s)
            if (modes.match.colision_for_slot(s) != 0) return false;
        return true;
    }

    void retry() {
        modes.match.start_match(game, modes.menu.sources(), split_screen_match::MAP_RETRY);
        for (int t = 0; t < split_screen_match::COUNT_TICKS + 40 && running(); ++t) tick();
    }

private:
    SDL_JoystickID pad_ids[SPLIT_PLAYERS - 1] = {};

    bool attach_pads() {
        if (!s_pads) {
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
            for (int i = 0; i < SPLIT_PLAYERS - 1; ++i) {
                const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
                if (index < 0) return false;
                SDL_ControllerDeviceEvent added{};
                added.type = SDL_CONTROLLERDEVICEADDED;
                added.which = index;
                controller_input::handle_device_added(added);
            }
            s_pads = true;
        }
        for (int i = 0; i < SPLIT_PLAYERS - 1; ++i) {
            SDL_GameController* c = controller_input::get_controller(i);
            SDL_Joystick* j = c ? SDL_GameControllerGetJoystick(c) : nullptr;
            if (!j) return false;
            pad_ids[i] = SDL_JoystickInstanceID(j);
        }
        return true;
    }
};

// ---------------------------------------------------------------------------
// Ticks

// The first ticks after every enemy was engaged, with all of them still
// racing. Enemies are placed at random, and on most seeds one of them crashes
// into another's trail within the first ticks; so the seeds are picked
// beforehand (untimed): those whose fight keeps every enemy racing for at
// least MIN_HELD_TICKS. The benchmark then replays them in turn, counting only
// the ticks that all enemies survive, each timed alone on the thread's CPU
// clock so that loading the stage anew is left out.
constexpr int FRESH_TICKS = 20;
constexpr int MIN_HELD_TICKS = 8;
constexpr int FIGHT_SEEDS = 12;
constexpr unsigned SEEDS_TRIED = 400;

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Apart so that a profiler can count the measured ticks alone
// (valgrind --tool=callgrind --toggle-collect='*measured_tick*').
[[gnu::noinline]] void measured_tick(combat_scene& scene) { scene.tick(); }

bool all_racing(const combat_scene& scene) {
    return scene.game->status == STATUS_PLAYING && active_enemies(*scene.game) == scene.engaged;
}

// Seeds whose fights hold every enemy racing long enough to measure.
std::vector<unsigned> fight_seeds(combat_scene& scene) {
    std::vector<unsigned> seeds;
    for (unsigned seed = SEED; seed < SEED + SEEDS_TRIED && seeds.size() < FIGHT_SEEDS; ++seed) {
        scene.engage(seed);
        int held = 0;
        while (held < MIN_HELD_TICKS) {
            scene.tick();
            if (!all_racing(scene)) break;
            ++held;
        }
        if (held == MIN_HELD_TICKS) seeds.push_back(seed);
    }
    return seeds;
}

void BM_CombatTick_DeathStarHard(benchmark::State& state) {
    combat_scene scene;
    const std::vector<unsigned> seeds = fight_seeds(scene);
    if (seeds.empty()) return state.SkipWithError("no seed keeps every enemy racing");
    size_t next = 0;
    int ticks = FRESH_TICKS;
    long held = 0;
    for (auto _ : state) {
        for (;;) {
            if (ticks >= FRESH_TICKS || !all_racing(scene)) {
                scene.engage(seeds[next++ % seeds.size()]);
                ticks = 0;
            }
            const double t0 = thread_cpu_seconds();
            measured_tick(scene);
            const double spent = thread_cpu_seconds() - t0;
            ++ticks;
            if (all_racing(scene)) {
                state.SetIterationTime(spent);
                ++held;
                break;
            }
        }
    }
    state.counters["enemies"] = scene.engaged;
    state.counters["seeds"] = static_cast<double>(seeds.size());
    state.counters["ticks_per_setup"] = static_cast<double>(held) / static_cast<double>(next);
}
// every set-up loads the stage anew, so a short measuring time already spans hundreds of them
BENCHMARK(BM_CombatTick_DeathStarHard)->UseManualTime()->MinTime(0.05)->Unit(benchmark::kMicrosecond);


// The same fight played on until its trails are long: by then about half of
// the enemies have crashed.
void BM_CombatTick_DeathStarHard_LongTrails(benchmark::State& state) {
    combat_scene scene;
    scene.setup();
    int resets = 0;
    for (auto _ : state) {
        scene.tick();
        if (!scene.running()) {
            state.PauseTiming();
            scene.setup();
            ++resets;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = active_enemies(*scene.game);
    state.counters["trail_cells"] = trail_cells(scene.game->stage_terrain);
    state.counters["resets"] = resets;
}
BENCHMARK(BM_CombatTick_DeathStarHard_LongTrails)->Unit(benchmark::kMicrosecond);

void BM_MenuBattleTick(benchmark::State& state) {
    brelion* g = new_game(0);
    enter_main_menu(g);
    for (int t = 0; t < 200; ++t) g->main_loop();
    for (auto _ : state) g->main_loop();
    state.counters["trail_cells"] = trail_cells(g->stage_terrain);
    delete g;
}
BENCHMARK(BM_MenuBattleTick)->Unit(benchmark::kMicrosecond);

void BM_SplitScreenTick_FourPlayers(benchmark::State& state) {
    split_scene scene;
    if (!scene.setup(DEATH_STAR)) {
        state.SkipWithError("no virtual game controllers for the split-screen match");
        return;
    }
    int resets = 0;
    for (auto _ : state) {
        scene.tick();
        if (!scene.running()) {
            state.PauseTiming();
            scene.retry();
            ++resets;
            state.ResumeTiming();
        }
    }
    state.counters["trail_cells"] = trail_cells(scene.game->stage_terrain);
    state.counters["resets"] = resets;
}
BENCHMARK(BM_SplitScreenTick_FourPlayers)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Loading

// The stage whose field has the most faces.
int heaviest_stage() {
    static int best = 0;
    if (best) return best;
    int most = -1;
    for (int i = 0; i < kCatalogueStages; ++i) {
        const stage_entry& e = LEVEL_TABLE[i];
        miniature m(e.cubes, e.cube_count, 0, 0, 0, e.name);
        terrain t;
        t.create_from_miniature(&m);
        if (t.count > most) {
            most = t.count;
            best = i + 1;
        }
    }
    return best;
}

void BM_LoadStage_Heaviest(benchmark::State& state) {
    const int stage = heaviest_stage();
    brelion* g = new_game(HARD);
    for (auto _ : state) g->load_stage(stage);
    state.SetLabel(LEVEL_TABLE[stage - 1].name);
    state.counters["faces"] = g->stage_terrain ? g->stage_terrain->count : 0;
    state.counters["ships"] = g->ship_count;
    delete g;
}
BENCHMARK(BM_LoadStage_Heaviest)->Unit(benchmark::kMicrosecond);

void BM_BuildAllMiniatures(benchmark::State& state) {
    brelion* g = new_game(0);
    for (auto _ : state) {
        for (miniature*& m : g->miniatures) {
            delete m;
            m = nullptr;
        }
        g->create_miniatures();
    }
    state.counters["miniatures"] = g->stage_count();
    delete g;
}
BENCHMARK(BM_BuildAllMiniatures)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Frames

bool open_window() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    s_window = SDL_CreateWindow("brelion bench", 0, 0, s_width, s_height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (s_window) s_context = SDL_GL_CreateContext(s_window);
    if (!s_context) return false;
    apply_fixed_gl_state();
    return true;
}

// The modes beside the scenes that bring none of their own: the game's own screens never
// look at them.
shell_modes& bench_modes() {
    static shell_modes modes;
    return modes;
}

// One frame as the shell draws it, finished: the animations' step, then the drawing.
void draw_frame(brelion* g, shell_modes& modes = bench_modes()) {
    animate_frame(*g, modes);
    const int w = s_width, h = s_height;
    glViewport(0, 0, w, h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (double)w / (double)h, 1.0, 500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    draw_screen(*g, modes);
    glFinish();
}

void frame_loop(benchmark::State& state, brelion* g, shell_modes& modes = bench_modes()) {
    for (auto _ : state) draw_frame(g, modes);
}

// The scenes every frame benchmark and the frame dump start from.
brelion* menu_scene() {
    brelion* g = new_game(0);
    enter_main_menu(g);
    for (int t = 0; t < 200; ++t) g->main_loop();
    return g;
}

brelion* browser_scene() {
    brelion* g = new_game(0);
    g->execute_action(ACTION_UNLOCK_ALL);
    g->execute_action(ACTION_BROWSER);
    for (int t = 0; t < 60; ++t) g->main_loop();
    return g;
}

void BM_Frame_MainMenu(benchmark::State& state) {
    if (!s_context) return state.SkipWithError("no OpenGL window");
    brelion* g = menu_scene();
    frame_loop(state, g);
    delete g;
}
BENCHMARK(BM_Frame_MainMenu)->Unit(benchmark::kMillisecond);

void BM_Frame_StageBrowser(benchmark::State& state) {
    if (!s_context) return state.SkipWithError("no OpenGL window");
    brelion* g = browser_scene();
    frame_loop(state, g);
    state.counters["miniatures"] = g->stage_count();
    delete g;
}
BENCHMARK(BM_Frame_StageBrowser)->Unit(benchmark::kMillisecond);

void BM_Frame_DeathStarCombat(benchmark::State& state) {
    if (!s_context) return state.SkipWithError("no OpenGL window");
    combat_scene scene;
    scene.setup();
    scene.game->view_mode = static_cast<int>(state.range(0));
    state.SetLabel(state.range(0) == VIEW_CHASE ? "chase view" : "overview");
    frame_loop(state, scene.game);
    state.counters["trail_cells"] = trail_cells(scene.game->stage_terrain);
}
BENCHMARK(BM_Frame_DeathStarCombat)->Arg(VIEW_CHASE)->Arg(VIEW_OVERVIEW)->Unit(benchmark::kMillisecond);

void BM_Frame_SplitScreenFourPlayers(benchmark::State& state) {
    if (!s_context) return state.SkipWithError("no OpenGL window");
    split_scene scene;
    if (!scene.setup(DEATH_STAR)) return state.SkipWithError("no virtual game controllers");
    frame_loop(state, scene.game, scene.modes);
    state.counters["trail_cells"] = trail_cells(scene.game->stage_terrain);
}
BENCHMARK(BM_Frame_SplitScreenFourPlayers)->Unit(benchmark::kMillisecond);

// Pages the whole process (the rasteriser's threads too) has faulted in so far.
long minor_faults() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt;
}

// The overview of "death star" after a fight played to its end, timed on the
// game's own thread: with glibc's default heap settings this frame could fall
// into a slow mode where the heap top went back to the kernel and was faulted
// in again every frame (run with --untuned_heap to see the heap as glibc sets
// it; by default the benchmark tunes it as the game does at start-up).
void BM_Frame_DeathStarOverviewAfterRound(benchmark::State& state) {
    if (!s_context) return state.SkipWithError("no OpenGL window");
    combat_scene scene;
    scene.setup();
    for (int t = 0; t < 4 * MAX_GROWTH_TICKS && scene.game->status == STATUS_PLAYING; ++t) scene.tick();
    scene.game->view_mode = VIEW_OVERVIEW;
    draw_frame(scene.game); // the first one compiles what it draws
    double slowest = 0.0;
    const long faults_before = minor_faults();
    for (auto _ : state) {
        const double t0 = thread_cpu_seconds();
        draw_frame(scene.game);
        const double spent = thread_cpu_seconds() - t0;
        state.SetIterationTime(spent);
        if (spent > slowest) slowest = spent;
    }
    // the slow mode shows as the heap being faulted in again every frame
    state.counters["page_faults_per_frame"] =
        static_cast<double>(minor_faults() - faults_before) / static_cast<double>(state.iterations());
    state.counters["slowest_ms"] = slowest * 1000.0;
    state.counters["trail_cells"] = trail_cells(scene.game->stage_terrain);
}
BENCHMARK(BM_Frame_DeathStarOverviewAfterRound)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU time of the whole process, the rasteriser's worker threads included.
double process_cpu_seconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + 1e-6 * (r.ru_utime.tv_usec + r.ru_stime.tv_usec);
}

// The floor under every frame above: clearing the window, then N layers of
// the field's translucent face colour over all of it, depth-tested like the
// faces. The menu field alone averages one to two such layers a frame, so
// this tells how much of a frame the machine's rasteriser spends on fill
// that no change of code can remove without changing the picture. The
// rasteriser fills on several threads at once: process_cpu_ms is what a
// frame costs in CPU time, which is what the menu's CPU figure adds up.
void BM_Reference_TranslucentLayers(benchmark::State& state) {
    if (!s_context) return state.SkipWithError("no OpenGL window");
    const int layers = static_cast<int>(state.range(0));
    const int w = s_width, h = s_height;
    const double cpu_before = process_cpu_seconds();
    for (auto _ : state) {
        glViewport(0, 0, w, h);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDepthMask(GL_FALSE);
        for (int i = 0; i < layers; ++i) {
            glColor4ub(190, 190, 200, 25);
            glBegin(GL_QUADS);
            glVertex3f(-1.0f, -1.0f, 0.5f);
            glVertex3f(1.0f, -1.0f, 0.5f);
            glVertex3f(1.0f, 1.0f, 0.5f);
            glVertex3f(-1.0f, 1.0f, 0.5f);
            glEnd();
        }
        glDepthMask(GL_TRUE);
        glFinish();
    }
    state.counters["pixels_per_layer"] = w * h;
    state.counters["process_cpu_ms"] =
        1000.0 * (process_cpu_seconds() - cpu_before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Reference_TranslucentLayers)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Frame dump for before-and-after comparisons

bool write_frame(const std::string& path) {
    const int w = s_width, h = s_height;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    // rows bottom-up in GL, top-down in the file
    for (int y = h - 1; y >= 0; --y) std::fwrite(&rgb[static_cast<size_t>(y) * w * 3], 1, static_cast<size_t>(w) * 3, f);
    return std::fclose(f) == 0;
}

int dump_frames(const std::string& dir) {
    if (!s_context) {
        std::fprintf(stderr, "no OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    bool ok = true;
    auto dump = [&](brelion* g, const char* name, shell_modes& modes) {
        draw_frame(g, modes);
        ok = write_frame(dir + "/" + name + ".ppm") && ok;
    };
    brelion* g = menu_scene();
    dump(g, "main_menu", bench_modes());
    delete g;
    g = browser_scene();
    dump(g, "stage_browser", bench_modes());
    delete g;
    {
        combat_scene scene;
        scene.setup();
        dump(scene.game, "death_star_chase", bench_modes());
        scene.game->view_mode = VIEW_OVERVIEW;
        dump(scene.game, "death_star_overview", bench_modes());
    }
    {
        split_scene scene;
        if (scene.setup(DEATH_STAR)) dump(scene.game, "split_four_players", scene.modes);
        else ok = false;
    }
    return ok ? 0 : 1;
}

// The game writes its save file into the working directory: keep it out of the tree.
std::string s_scratch_dir;

void enter_scratch_dir() {
    char name[] = "/tmp/brelion_bench_XXXXXX";
    if (mkdtemp(name) && chdir(name) == 0) {
        s_scratch_dir = name;
        return;
    }
    std::fprintf(stderr, "warning: no scratch directory; saves go to the working directory\n");
}

void remove_scratch_dir() {
    if (s_scratch_dir.empty()) return;
    for (const char* f : {"brelion_save.txt", "brelion_save.txt.tmp"}) unlink((s_scratch_dir + "/" + f).c_str());
    if (chdir("/") == 0) rmdir(s_scratch_dir.c_str());
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string dump_dir;
    bool untuned_heap = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dump_frames=", 14) == 0) dump_dir = argv[i] + 14;
        else if (std::strcmp(argv[i], "--untuned_heap") == 0) untuned_heap = true;
        else if (std::strncmp(argv[i], "--frame_size=", 13) == 0) {
            int w = 0, h = 0;
            if (std::sscanf(argv[i] + 13, "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
                std::fprintf(stderr, "--frame_size wants WxH, e.g. 1920x1080\n");
                return 1;
            }
            s_width = w;
            s_height = h;
        }
        else args.push_back(argv[i]);
    }
    if (!dump_dir.empty()) {
        char* real = realpath(dump_dir.c_str(), nullptr);
        if (real) {
            dump_dir = real;
            std::free(real);
        }
    }
    if (!untuned_heap) tune_heap();
    enter_scratch_dir();
    if (!open_window()) std::fprintf(stderr, "frame benchmarks skipped: %s\n", SDL_GetError());
    int status = 0;
    if (!dump_dir.empty()) {
        s_clock_pinned = true;
        status = dump_frames(dump_dir);
    } else {
        int n = static_cast<int>(args.size());
        benchmark::Initialize(&n, args.data());
        if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    controller_input::shutdown();
    if (s_context) SDL_GL_DeleteContext(s_context);
    if (s_window) SDL_DestroyWindow(s_window);
    SDL_Quit();
    remove_scratch_dir();
    return status;
}
