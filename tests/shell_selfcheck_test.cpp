// The --test self-check run in-process against a real game object, passing and failing.
#include <gtest/gtest.h>

#include "gl_required.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "brelion.h"
#include "main.h"
#include "self_check.h"
#include "shell_modes.h"
#include "stage_interface.h"

namespace {

bool g_refuse_virtual_controllers = false;

} // namespace

// Stands in for SDL's: refuses the script its controller while a test says so, and
// otherwise hands the call on to SDL.
extern "C" int SDL_JoystickAttachVirtual(SDL_JoystickType type, int naxes, int nbuttons, int nhats)
{
    if (g_refuse_virtual_controllers)
        return SDL_SetError("no room for another controller");
    using attach = int (*)(SDL_JoystickType, int, int, int);
    static const attach sdl_attach = reinterpret_cast<attach>(dlsym(RTLD_NEXT, "SDL_JoystickAttachVirtual"));
    return sdl_attach(type, naxes, nbuttons, nhats);
}

namespace {

const char* const SAVED = "# Brelion save data -- plain text, safe to hand-edit\nversion=1\nuser_stage=3\nscore.cube=42\n";

std::string read_file(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script draws frames and plugs in virtual controllers, so it wants a GL
// context and the controller subsystem; without a display the tests skip, or fail where GL is required.
class shell_selfcheck : public ::testing::Test {
protected:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    brelion* game = nullptr;

    void SetUp() override
    {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
            GL_UNAVAILABLE("no SDL: " << SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        window = SDL_CreateWindow("shell self-check test", 0, 0, INITIAL_WINDOW_WIDTH, INITIAL_WINDOW_HEIGHT,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window)
            context = SDL_GL_CreateContext(window);
        if (!context)
            GL_UNAVAILABLE("no OpenGL window: " << SDL_GetError());
        apply_fixed_gl_state();

        char dir[] = "/tmp/shell_selfcheck_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        std::ofstream(SAVE_NAME) << SAVED;
        game = new brelion(0, 0, 3, false, 100, false);
    }
    void TearDown() override
    {
        delete game;
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();  // also detaches the virtual controllers
    }

    static constexpr const char* SAVE_NAME = "brelion_save.txt";
    shell_modes modes;
};

TEST_F(shell_selfcheck, PassesOnAnIntactGame)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = run_self_check(game, modes);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err.find("[TEST FAIL]"), std::string::npos) << err;
    EXPECT_NE(out.find("[TEST] Initial state OK (status: 1000)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[TEST] Loaded stage: 1, status: 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[TEST] Stage select mode: actual_stage=3000, status=9\n"), std::string::npos) << out;
    const std::string last = "[TEST SUCCESS] All verification checks passed!\n";
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
    // saving is quit_game's part, after the script
    EXPECT_EQ(read_file(SAVE_NAME), SAVED);
}

TEST_F(shell_selfcheck, FirstFailureEndsTheScriptWithoutSaving)
{
    // SDL has no room for the script's controller
    g_refuse_virtual_controllers = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = run_self_check(game, modes);
    g_refuse_virtual_controllers = false;
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "[TEST FAIL] Could not attach virtual controller: no room for another controller\n");
    EXPECT_NE(out.find("[TEST] 15 stage select frames executed successfully\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Gamepad dispatch"), std::string::npos) << "later steps ran";
    EXPECT_EQ(out.find("[TEST SUCCESS]"), std::string::npos);
    EXPECT_EQ(read_file(SAVE_NAME), SAVED);
}

// The screens live as long as the game: a game without them stops at once.
TEST_F(shell_selfcheck, AGameWithoutItsScreensStops)
{
    // the child runs the fixture afresh rather than forking a process that holds GL threads
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            delete game->interface;
            game->interface = nullptr;
            run_self_check(game, modes);
        },
        "Assertion `ui' failed");
}

TEST_F(shell_selfcheck, WithoutAGame)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_self_check(nullptr, modes), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[TEST FAIL] Stage 1 load failed!\n");
}

} // namespace
