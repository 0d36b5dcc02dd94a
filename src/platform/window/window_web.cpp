#include "platform/window/window.h"

#include <SDL.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace orchard {
namespace {

// The page's canvas, as SDL's emscripten video driver knows it.
constexpr const char* kCanvas = "#canvas";
// The drawing buffer's long side at most: beyond it a phone's GPU pays for
// pixels nobody can tell apart.
constexpr double kLongSideCap = 1920.0;

// Drawing-buffer pixels for the canvas's CSS size on this screen.
void PageBufferSize(int& _w, int& _h) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    cssW = std::max(cssW, 1.0);
    cssH = std::max(cssH, 1.0);
    double ratio = std::min(emscripten_get_device_pixel_ratio(), kLongSideCap / std::max(cssW, cssH));
    _w = std::max(1, int(std::lround(cssW * ratio)));
    _h = std::max(1, int(std::lround(cssH * ratio)));
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& _options, std::string* _error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (_error) *_error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->dialect = GlslDialect::GLES_300;
    w->pacedByDisplay = true;
    w->textureSwizzle = false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, _options.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::max(_options.samples, 0));
    // SDL's window points are the drawing buffer's pixels here (no high-DPI
    // flag): FollowPage applies the device pixel ratio itself, capped.
    int width = 0, height = 0;
    PageBufferSize(width, height);
    w->window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                 height, SDL_WINDOW_OPENGL);
    if (w->window) w->context = SDL_GL_CreateContext(w->window);
    if (!w->window || !w->context) {
        if (_error) *_error = std::string("this browser gives no WebGL2 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window, w->context);
    return w;
}

void Window::FollowPage() {
    int w = 0, h = 0, currentW = 0, currentH = 0;
    PageBufferSize(w, h);
    SDL_GetWindowSize(window, &currentW, &currentH);
    if (w != currentW || h != currentH) SDL_SetWindowSize(window, w, h);
}

}  // namespace orchard
