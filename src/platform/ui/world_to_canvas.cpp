/*
 * Projects a world point through the main camera, rescales the result to the UI's pixels and lets
 * the main canvas, or a default one, turn it into canvas units.
 */
#include "platform/ui/world_to_canvas.h"

#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/screen_ui.h"

namespace orchard {

Vec2 WorldToCanvas(Scene& _scene, const Vec3& _world, bool* _inFront) {
    // Cleared first, so the early return without a usable camera also reports false.
    if (_inFront) *_inFront = false;
    Camera* cam = Camera::Main(_scene);
    if (!cam || cam->screenSize.x <= 0 || cam->screenSize.y <= 0) return {};
    ScreenUi& ui = _scene.System<ScreenUi>();
    Vec2 screen = ui.ScreenSize();
    Vec3 s = cam->WorldToScreen(_world);
    if (_inFront) *_inFront = s.z > 0.0f;
    Vec2 pixels{s.x * screen.x / cam->screenSize.x, s.y * screen.y / cam->screenSize.y};
    if (Canvas* main = ui.MainCanvas()) return main->ScreenToCanvas(pixels, screen);
    return Canvas().ScreenToCanvas(pixels, screen);
}

}  // namespace orchard
