// field_gl_window.h - a hidden SDL window with a fixed-function GL context for the field's drawing tests.
#pragma once

#include <SDL2/SDL.h>
#include <GL/gl.h>

#include <vector>

// Sets the same GL state the game sets once at start-up. `ok` is false when no
// video or context can be had; the tests then skip.
class field_gl_window {
public:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width, height;
    bool ok = false;

    field_gl_window(int w = 256, int h = 256) : width(w), height(h)
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("field test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            return;
        context = SDL_GL_CreateContext(window);
        if (!context)
            return;
        SDL_GL_MakeCurrent(window, context);
        glViewport(0, 0, w, h);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glClearColor(0, 0, 0, 1);
        ok = true;
    }

    ~field_gl_window()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    field_gl_window(const field_gl_window&) = delete;
    field_gl_window& operator=(const field_gl_window&) = delete;

    // RGB rows of the back buffer, bottom row first.
    std::vector<unsigned char> read_rgb() const
    {
        std::vector<unsigned char> px(static_cast<size_t>(width) * height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
};
