#pragma once

#include <functional>
#include <memory>
#include <string>

namespace orchard {

class GlRenderer;
class Scene;
class Window;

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

// Runs a scene at a fixed frame time for a number of game seconds, then draws
// it once with the OpenGL backend into an offscreen picture (a hidden window
// supplies the context, so this works under Xvfb) and writes the PNG.
class ScreenshotRunner {
public:
    // Steps one frame of _dt seconds (the session's step, with its scripted input).
    using StepFunction = std::function<void(float _dt)>;

    ScreenshotRunner();
    ~ScreenshotRunner();
    // Checks the options and opens the context: false with a message naming
    // what failed (the options, the display, the GL version).
    bool Open(const ScreenshotOptions& _options, std::string* _error);
    // Draws _scene as it is now and writes the PNG; false with a message.
    bool Capture(Scene& _scene, std::string* _error);

    // Open, then _step (Scene::Frame when empty) for the options' seconds, then Capture.
    static bool Run(Scene& _scene, const ScreenshotOptions& _options, const StepFunction& _step, std::string* _error);

private:
    ScreenshotOptions options;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
};

}  // namespace orchard
