#include "platform/window/window.h"

#include <SDL.h>

#include <string>

namespace orchard {

namespace {

bool TryContext(SDL_Window* _w, bool _gles, void** _context) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, _gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, _gles ? 0 : 3);
    *_context = SDL_GL_CreateContext(_w);
    return *_context != nullptr;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& _options, std::string* _error) {
    // Without a Wayland session, skip probing it (it only prints noise).
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (_error) *_error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing: fine for
    // offscreen pictures, useless for playing (unless asked for by name).
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (!_options.hidden && (driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (_error) *_error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->dialect = _options.gles ? GlslDialect::GLES_300 : GlslDialect::DESKTOP_330;
    w->fullscreen = _options.fullscreen;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (_options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (_options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (_options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // On X11, EGL first: it opens the window and context much sooner than
    // GLX does (no visual search). Where EGL fails, GLX; the user's choice
    // (SDL_VIDEO_X11_FORCE_EGL) is kept.
    bool chooseEgl = driver == "x11" && !SDL_getenv("SDL_VIDEO_X11_FORCE_EGL");
    for (bool egl : {true, false}) {
        if (chooseEgl) {
            if (!egl) SDL_GL_UnloadLibrary();
            SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, egl ? "1" : "0");
        } else if (!egl) {
            break;
        }
        // Multisampling first; a display without it still gets a window.
        for (int samples : {_options.samples, 0}) {
            if (samples < 0) continue;
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
            w->window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         _options.width, _options.height, flags);
            if (w->window && TryContext(w->window, _options.gles, &w->context)) break;
            if (w->window) SDL_DestroyWindow(w->window);
            w->window = nullptr;
            if (samples == 0) break;
        }
        if (w->window) break;
    }
    if (!w->window || !w->context) {
        if (_error)
            *_error = std::string("cannot open a window with an OpenGL ") + (_options.gles ? "ES 3.0" : "3.3 core") +
                      " context: " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window, w->context);
    SDL_GL_SetSwapInterval(_options.vsync ? 1 : 0);
    return w;
}

void Window::FollowPage() {}

}  // namespace orchard
