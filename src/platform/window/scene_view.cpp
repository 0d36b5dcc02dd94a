/*
 * Gathers a scene into a 3D frame and a UI draw list, both held until the next Prepare. Draw and
 * Capture read that same pair, so Prepare has to run before either.
 */
#include "platform/window/scene_view.h"

#include "platform/render/camera.h"
#include "platform/render/frame_builder.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/scene.h"
#include "platform/ui/screen_ui.h"

namespace orchard {

void SceneView::Prepare(Scene& _scene, Vec2 _pixels, const FrameOverlayStats* _overlayStats) {
    // Labels, touches and the picture all use the window's pixels.
    for (Camera* c : _scene.FindObjectsOfType<Camera>(true)) c->screenSize = _pixels;
    ScreenUi& screenUi = _scene.System<ScreenUi>();
    screenUi.SetScreenSize(_pixels);
    FrameBuilder::Build(_scene, _pixels, frame);
    screenUi.BuildDrawList(ui);
    if (_overlayStats && overlay.Visible()) {
        // The caller's stats are const and lack the object counts, which are known once the frame
        // is built, so a copy is filled in.
        FrameOverlayStats s = *_overlayStats;
        s.objects = frame.sceneObjects;
        s.sprites = frame.spriteCount;
        s.particles = frame.particleCount;
        overlay.Append(ui, screenUi, s);
    }
}

void SceneView::Draw(Renderer& _renderer) const { _renderer.Render(frame, &ui); }

Image SceneView::Capture(GlRenderer& _renderer, int _samples) const {
    return _renderer.RenderToImage(frame, &ui, _samples);
}

}  // namespace orchard
