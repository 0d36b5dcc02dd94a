#include "platform/window/screenshot_runner.h"

#include <cmath>

#include "platform/render/gl_renderer.h"
#include "platform/render/png_file.h"
#include "platform/scene/scene.h"
#include "platform/ui/screen_ui.h"
#include "platform/window/scene_view.h"
#include "platform/window/window.h"

namespace orchard {

bool ScreenshotRunner::Run(Scene& _scene, const ScreenshotOptions& _o, InputSource* _input, std::string* _error) {
    auto fail = [&](const std::string& _why) {
        if (_error) *_error = _why;
        return false;
    };
    if (_o.path.empty()) return fail("screenshot: no output file given");
    if (!(_o.seconds >= 0.0f) || !std::isfinite(_o.seconds)) return fail("screenshot: --seconds must be 0 or more");
    if (!(_o.dt > 0.0f)) return fail("screenshot: the frame time must be above 0");
    if (_o.width < 16 || _o.height < 16 || _o.width > 8192 || _o.height > 8192)
        return fail("screenshot: picture size must be 16 to 8192 pixels each way");

    // The context first: a missing display fails before any game time is spent.
    WindowOptions wo;
    wo.width = 64;
    wo.height = 64;
    wo.hidden = true;
    wo.resizable = false;
    wo.samples = 0;
    wo.vsync = false;
    wo.gles = _o.gles;
    std::string err;
    std::unique_ptr<Window> window = Window::Open(wo, &err);
    if (!window) return fail("screenshot: " + err);
    GlRenderer::Options ro;
    ro.dialect = window->Dialect();
    std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(ro, &err);
    if (!renderer) return fail("screenshot: " + err);

    Vec2 pixels{float(_o.width), float(_o.height)};
    ScreenUi& ui = _scene.System<ScreenUi>();
    ui.SetScreenSize(pixels);
    SceneView view;
    // Cameras know the picture's size from the first frame (labels follow it).
    view.Prepare(_scene, pixels);
    long frames = std::lround(_o.seconds / _o.dt);
    for (long i = 0; i < frames; ++i) {
        if (_input) ui.Feed(*_input);
        _scene.Frame(_o.dt);
    }
    view.Prepare(_scene, pixels);
    Image picture = view.Capture(*renderer, _o.samples);
    if (picture.width != _o.width || picture.height != _o.height)
        return fail("screenshot: the offscreen framebuffer could not be made");
    if (!PngFile::Write(_o.path, picture, &err)) return fail("screenshot: " + err);
    return true;
}

}  // namespace orchard
