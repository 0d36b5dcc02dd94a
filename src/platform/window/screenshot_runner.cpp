/*
 * Renders a scene to a PNG without showing a window. Run opens a context, gives cameras and UI the
 * picture size, steps the scene a fixed number of times and captures the result. Open and Capture
 * can also be called separately, in that order, since Capture relies on the options and renderer
 * that Open stored. Failures come back as false, with a message if the caller passed a string for
 * it.
 */
#include "platform/window/screenshot_runner.h"

#include <cmath>

#include "platform/render/gl_renderer.h"
#include "platform/render/png_file.h"
#include "platform/scene/scene.h"
#include "platform/window/scene_view.h"
#include "platform/window/window.h"

namespace orchard {

ScreenshotRunner::ScreenshotRunner() = default;
ScreenshotRunner::~ScreenshotRunner() {
    renderer.reset();  // its GL objects go while the context lives
    window.reset();
}

bool ScreenshotRunner::Open(const ScreenshotOptions& _o, std::string* _error) {
    auto fail = [&](const std::string& _why) {
        if (_error) *_error = _why;
        return false;
    };
    if (_o.path.empty()) return fail("screenshot: no output file given");
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(_o.seconds >= 0.0f) || !std::isfinite(_o.seconds)) return fail("screenshot: --seconds must be 0 or more");
    if (!(_o.dt > 0.0f)) return fail("screenshot: the frame time must be above 0");
    if (_o.width < 16 || _o.height < 16 || _o.width > 8192 || _o.height > 8192)
        return fail("screenshot: picture size must be 16 to 8192 pixels each way");
    options = _o;
    // The window merely supplies a context, so its size and sample count are unrelated to the
    // picture's, which go to the offscreen capture.
    WindowOptions wo;
    wo.width = 64;
    wo.height = 64;
    wo.hidden = true;
    wo.resizable = false;
    wo.samples = 0;
    wo.vsync = false;
    wo.gles = _o.gles;
    wo.title = "Orchard Rush (screenshot)";
    std::string err;
    // On a repeated Open the old renderer must go before the assignment below destroys the window
    // whose context it uses.
    renderer.reset();
    window = Window::Open(wo, &err);
    if (!window) return fail("screenshot: " + err);
    GlRenderer::Options ro;
    ro.dialect = window->Dialect();
    renderer = GlRenderer::Create(ro, &err);
    if (!renderer) return fail("screenshot: " + err);
    return true;
}

bool ScreenshotRunner::Capture(Scene& _scene, std::string* _error) {
    auto fail = [&](const std::string& _why) {
        if (_error) *_error = _why;
        return false;
    };
    if (!renderer) return fail("screenshot: not opened");
    Vec2 pixels{float(options.width), float(options.height)};
    SceneView view;
    view.Prepare(_scene, pixels);
    Image picture = view.Capture(*renderer, options.samples);
    // A picture of any other size counts as a failed capture, so nothing is written for it.
    if (picture.width != options.width || picture.height != options.height)
        return fail("screenshot: the offscreen framebuffer could not be made");
    std::string err;
    if (!PngFile::Write(options.path, picture, &err)) return fail("screenshot: " + err);
    return true;
}

bool ScreenshotRunner::Run(Scene& _scene, const ScreenshotOptions& _o, const StepFunction& _step, std::string* _error) {
    // The context first: a missing display fails before any game time is spent.
    ScreenshotRunner runner;
    if (!runner.Open(_o, _error)) return false;
    // Cameras and the UI know the picture's size from the first frame on.
    SceneView sizing;
    sizing.Prepare(_scene, {float(_o.width), float(_o.height)});
    // Rounded, not truncated: the float 1/60 is slightly above the true value, so 2 seconds divide
    // to just under 120 and truncation would lose a frame. Zero seconds captures the scene without
    // stepping it.
    long frames = std::lround(double(_o.seconds) / double(_o.dt));
    for (long i = 0; i < frames; ++i) {
        if (_step) {
            _step(_o.dt);
        } else {
            _scene.Frame(_o.dt);
        }
    }
    return runner.Capture(_scene, _error);
}

}  // namespace orchard
