#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/vec2.h"
#include "platform/render/glsl_dialect.h"
#include "platform/window/window_options.h"

union SDL_Event;
struct SDL_Window;

namespace orchard {

// The game's SDL2 window with its OpenGL context (current on the thread that
// opened it). Tracks focus (the game pauses without it), size and close requests.
class Window {
public:
    // The window, or null with SDL's reason in _error (no display, no GL 3.3 / ES 3.0).
    static std::unique_ptr<Window> Open(const WindowOptions& _options, std::string* _error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event (close, focus, resize, F11 fullscreen) and
    // hands each to _handler too (for input), in arrival order.
    void PollEvents(const std::function<void(const SDL_Event&)>& _handler = {});
    void SwapBuffers();

    bool CloseRequested() const { return closeRequested; }
    void RequestClose() { closeRequested = true; }
    // False while the window has lost the keyboard focus or is minimised
    // (in the browser: while the page is hidden or another window has focus).
    bool Focused() const { return focused && !minimised; }
    // Whether the window came back (shown, restored, focused) since the last
    // call: the time since the last frame was then spent away from the game.
    bool TakeResumed() { return std::exchange(resumed, false); }
    // Whether the window lost its focus, was minimised or hidden since the
    // last call (in the browser a page can be hidden and shown between two frames).
    bool TakeLeft() { return std::exchange(left, false); }
    // True where the display paces the frames and the loop must never wait
    // itself (the browser's animation frames).
    bool PacedByDisplay() const { return pacedByDisplay; }
    // False where textures cannot swizzle their channels (WebGL2).
    bool TextureSwizzle() const { return textureSwizzle; }
    // Framebuffer pixels (larger than the window size on high-DPI screens).
    Vec2 DrawableSize() const;
    // Window size in screen points (what mouse and touch positions use).
    Vec2 WindowSize() const;
    void SetFullscreen(bool _fullscreen);
    bool Fullscreen() const { return fullscreen; }
    void SetTitle(const std::string& _title);
    GlslDialect Dialect() const { return dialect; }
    // SDL's id of this window, which its events carry.
    uint32_t Id() const;
    // The GL_RENDERER / GL_VERSION strings, for logs and benchmark reports.
    std::string GlDescription() const;

private:
    Window() = default;
    // In the browser: sizes the drawing buffer to the page (the canvas's CSS
    // size times the device pixel ratio, the long side at most 1920 pixels).
    // Nothing on the desktop, where the window's own size rules.
    void FollowPage();

    SDL_Window* window = nullptr;
    void* context = nullptr;
    GlslDialect dialect = GlslDialect::DESKTOP_330;
    bool closeRequested = false;
    bool focused = true;
    bool minimised = false;
    bool fullscreen = false;
    bool resumed = false;
    bool left = false;
    bool pacedByDisplay = false;
    bool textureSwizzle = true;
};

}  // namespace orchard
