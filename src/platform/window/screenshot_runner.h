#pragma once

#include <string>

namespace orchard {

class InputSource;
class Scene;

// What a screenshot run does.
struct ScreenshotOptions {
    std::string path;         // the PNG to write
    float seconds = 0.0f;     // game time to run before the picture
    float dt = 1.0f / 60.0f;  // fixed frame time
    int width = 540;          // picture size in pixels
    int height = 960;
    int samples = 4;          // multisampling
    bool gles = false;        // draw through an OpenGL ES 3.0 context
};

// Runs a scene headless at a fixed frame time for a number of game seconds,
// with scripted input when given, then draws it once with the OpenGL backend
// into an offscreen picture (a hidden window supplies the context, so this
// works under Xvfb) and writes the PNG.
class ScreenshotRunner {
public:
    // False with a message naming what failed (the display, the context, the file).
    static bool Run(Scene& _scene, const ScreenshotOptions& _options, InputSource* _input, std::string* _error);
};

}  // namespace orchard
