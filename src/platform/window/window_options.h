#pragma once

#include <string>
#include <string_view>

namespace orchard {

// How the game's window opens.
struct WindowOptions {
    int width = 540;    // in screen points; the drawable may be larger on high-DPI screens
    int height = 960;   // portrait first: a phone held upright
    bool fullscreen = false;
    bool resizable = true;
    bool hidden = false;  // for offscreen work (screenshots) that still needs a GL context;
                          // it also works on SDL's offscreen driver, without any display
    bool gles = false;    // an OpenGL ES 3.0 context instead of desktop 3.3 core
    int samples = 4;      // multisampling of the window's framebuffer; 0 for none
    bool vsync = true;
    std::string title = "Orchard Rush";

    // Reads "WxH" (e.g. "540x960") into width and height; false with the
    // reason in _error for anything else or sizes outside 64..16384.
    bool ParseSize(std::string_view _text, std::string* _error);
};

}  // namespace orchard
