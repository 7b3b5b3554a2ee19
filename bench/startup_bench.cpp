// Start-up of the real game as a player sees it: from starting the process to
// its window on screen, and to the first frame drawn into that window.
//
// Watched from outside through the X server, so the game itself is measured
// unchanged: the benchmark starts build/bin/brelion (or $BRELION_BIN_DIR/brelion)
// in a fresh folder holding its sounds, polls the server for the game's window
// and then for the first lit pixel of it, and closes the game again. Needs
// $DISPLAY (tools/bench.sh runs it under Xvfb with Mesa's software GL).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

const char* const WINDOW_TITLE = "Brelion - 3D Lightcycle Grid";
// bench/bare_gl_reference.cpp, built beside this benchmark: the floor that
// SDL, Mesa and LLVM set before the game does anything of its own.
const char* const REFERENCE_TITLE = "bare GL reference";
constexpr double GIVE_UP_MS = 15000.0;

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// The few Xlib calls needed, looked up at run time so that the benchmark
// links nothing beyond the game's own libraries.
struct xlib {
    void* handle = nullptr;
    Display* (*open_display)(const char*) = nullptr;
    int (*close_display)(Display*) = nullptr;
    Window (*default_root)(Display*) = nullptr;
    Status (*query_tree)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    Status (*fetch_name)(Display*, Window, char**) = nullptr;
    Status (*get_attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    XImage* (*get_image)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    int (*free)(void*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;

    bool load() {
        handle = dlopen("libX11.so.6", RTLD_NOW);
        if (!handle) return false;
        bool ok = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            ok = ok && fn;
        };
        get(open_display, "XOpenDisplay");
        get(close_display, "XCloseDisplay");
        get(default_root, "XDefaultRootWindow");
        get(query_tree, "XQueryTree");
        get(fetch_name, "XFetchName");
        get(get_attributes, "XGetWindowAttributes");
        get(get_image, "XGetImage");
        get(free, "XFree");
        get(sync, "XSync");
        get(set_error_handler, "XSetErrorHandler");
        return ok;
    }
};

xlib s_x;
Display* s_display = nullptr;

// Windows come and go while the tree is read; their errors mean "not this one".
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The window called `title` among the children of `parent`, depth first; 0 if none.
Window find_window(const char* title, Window parent, int depth) {
    Window root_return, parent_return, *children = nullptr;
    unsigned int n = 0;
    if (!s_x.query_tree(s_display, parent, &root_return, &parent_return, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        if (s_x.fetch_name(s_display, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0) found = children[i];
            s_x.free(name);
        }
        if (!found && depth < 3) found = find_window(title, children[i], depth + 1);
    }
    if (children) s_x.free(children);
    return found;
}

bool mapped(Window w, int& width, int& height) {
    XWindowAttributes a;
    if (!s_x.get_attributes(s_display, w, &a)) return false;
    width = a.width;
    height = a.height;
    return a.map_state == IsViewable;
}

// Whether a band across the middle of the window shows anything but black:
// the main menu's field and captions run through it.
bool drawn(Window w, int width, int height) {
    const int band = 32;
    if (width <= 0 || height <= band) return false;
    XImage* image = s_x.get_image(s_display, w, 0, height / 2 - band / 2, static_cast<unsigned>(width), band,
                                  AllPlanes, ZPixmap);
    if (!image) return false;
    bool lit = false;
    for (int y = 0; y < band && !lit; ++y)
        for (int x = 0; x < width && !lit; ++x) lit = (XGetPixel(image, x, y) & 0xffffff) != 0;
    XDestroyImage(image);
    return lit;
}

std::string own_dir() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    self[n] = '\0';
    std::string path(self);
    return path.substr(0, path.rfind('/'));
}

std::string game_dir() {
    if (const char* dir = std::getenv("BRELION_BIN_DIR")) return dir;
    return own_dir() + "/bin";
}

// A fresh folder with the game's sounds, as after an install.
std::string fresh_workdir(const std::string& bin) {
    char name[] = "/tmp/brelion_startup_XXXXXX";
    if (!mkdtemp(name)) return "";
    for (const char* wav : {"music.wav", "travel.wav", "explosion.wav"}) {
        const std::string from = bin + "/" + wav, to = std::string(name) + "/" + wav;
        if (symlink(from.c_str(), to.c_str()) != 0) std::perror(wav);
    }
    return name;
}

// Removes what a run left: the sounds' links and the save file the game wrote on quitting.
void remove_workdir(const std::string& dir) {
    if (dir.empty()) return;
    for (const char* f : {"music.wav", "travel.wav", "explosion.wav", "brelion_save.txt", "brelion_save.txt.tmp"})
        unlink((dir + "/" + f).c_str());
    rmdir(dir.c_str());
}

struct startup {
    double mapped_ms = -1.0;
    double frame_ms = -1.0;
};

// Starts `exe` in a fresh folder holding the game's sounds and times its window.
startup start_once(const std::string& bin, const std::string& exe, const char* title) {
    startup result;
    const std::string dir = fresh_workdir(bin);
    const clock_type::time_point t0 = clock_type::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return result;

    Window w = 0;
    int width = 0, height = 0;
    while (ms_since(t0) < GIVE_UP_MS) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) { // the game ended by itself
            remove_workdir(dir);
            return result;
        }
        if (!w) w = find_window(title, s_x.default_root(s_display), 0);
        if (w && result.mapped_ms < 0 && mapped(w, width, height)) result.mapped_ms = ms_since(t0);
        if (result.mapped_ms >= 0 && drawn(w, width, height)) {
            result.frame_ms = ms_since(t0);
            break;
        }
        usleep(500);
    }
    // SIGTERM reaches the game as a quit request: it saves and closes as usual
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 5000 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(1000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    remove_workdir(dir);
    return result;
}

void time_startups(benchmark::State& state, const std::string& exe, const char* title) {
    if (!s_display) return state.SkipWithError("no X display (set DISPLAY, e.g. under Xvfb)");
    const std::string bin = game_dir();
    if (access(exe.c_str(), X_OK) != 0)
        return state.SkipWithError(("nothing to start at " + exe + "; build it first").c_str());
    double mapped_total = 0.0;
    int runs = 0;
    for (auto _ : state) {
        const startup s = start_once(bin, exe, title);
        if (s.frame_ms < 0) {
            state.SkipWithError("the window or its first frame never appeared");
            break;
        }
        state.SetIterationTime(s.frame_ms / 1000.0);
        mapped_total += s.mapped_ms;
        ++runs;
    }
    if (runs) state.counters["window_mapped_ms"] = mapped_total / runs;
}

void BM_Startup_ToFirstFrame(benchmark::State& state) {
    time_startups(state, game_dir() + "/brelion", WINDOW_TITLE);
}
BENCHMARK(BM_Startup_ToFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Startup_BareReference(benchmark::State& state) {
    time_startups(state, own_dir() + "/bare_gl_reference", REFERENCE_TITLE);
}
BENCHMARK(BM_Startup_BareReference)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // the game under test plays into the void and draws in software unless told otherwise
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (s_x.load()) {
        s_x.set_error_handler(ignore_x_error);
        s_display = s_x.open_display(nullptr);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_display) s_x.close_display(s_display);
    return 0;
}
