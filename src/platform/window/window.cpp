/*
 * Wraps an SDL window and its OpenGL context. PollEvents drains SDL's queue and turns window
 * events into two kinds of state: focus and minimised flags that hold the present condition, and
 * resumed and left marks that stay set until their Take calls clear them. The remaining methods
 * pass straight through to SDL or GL.
 */
#include "platform/window/window.h"

#include <SDL.h>

#include <string>

#include "platform/render/gl_api.h"

namespace orchard {

Window::~Window() {
    // The context goes before the window it was made for, and the subsystems are released last
    // because both depend on video.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

uint32_t Window::Id() const { return SDL_GetWindowID(window); }

void Window::PollEvents(const std::function<void(const SDL_Event&)>& _handler) {
    FollowPage();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closeRequested = true;
                break;
            // Leaving and returning within one poll sets both marks, though the focus flags end up
            // as if nothing had happened.
            case SDL_WINDOWEVENT:
                // Only this window's: one closed before it (in the same program) may still have events queued.
                if (e.window.windowID != Id()) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused = true;
                        resumed = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused = false;
                        left = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    // Minimised is tracked apart from focus, so regaining one does not hide the
                    // loss of the other.
                    case SDL_WINDOWEVENT_HIDDEN:
                        minimised = true;
                        left = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimised = false;
                        resumed = true;
                        break;
                    case SDL_WINDOWEVENT_CLOSE: closeRequested = true; break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
                // Holding F11 sends repeated key events; skipping them keeps the window from
                // flipping back and forth.
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!fullscreen);
                break;
            default:
                break;
        }
        // Runs after the switch, so the handler sees the window's updated state. It also receives
        // the events handled above, including those of other windows.
        if (_handler) _handler(e);
    }
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window); }

// Starts from zero, so a query that fills in nothing yields an empty size.
Vec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {float(w), float(h)};
}

Vec2 Window::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {float(w), float(h)};
}

void Window::SetFullscreen(bool _fullscreen) {
    // The flag follows a successful switch; if SDL refuses, it keeps the old mode and the next F11
    // tries the same change again.
    if (SDL_SetWindowFullscreen(window, _fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen = _fullscreen;
}

void Window::SetTitle(const std::string& _title) { SDL_SetWindowTitle(window, _title.c_str()); }

std::string Window::GlDescription() const {
    auto str = [](GLenum _e) {
        const GLubyte* s = glGetString(_e);
        // glGetString returns null on error, for instance without a current context, and a
        // std::string must not be built from null.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_RENDERER) + ", " + str(GL_VERSION);
}

}  // namespace orchard
