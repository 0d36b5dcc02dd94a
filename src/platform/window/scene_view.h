#pragma once

#include "platform/core/vec2.h"
#include "platform/render/canvas_draw_list.h"
#include "platform/render/image.h"
#include "platform/render/render_frame.h"
#include "platform/window/frame_overlay.h"

namespace orchard {

class GlRenderer;
class Renderer;
class Scene;

// Draws one scene: each frame it tells the cameras and the screen UI the
// window's size, gathers the 3D frame and the UI's draw list (plus the
// overlay), and hands both to a backend. Main thread, between scene frames.
class SceneView {
public:
    // Gathers the frame for a drawable of _pixels.
    void Prepare(Scene& _scene, Vec2 _pixels, const FrameOverlayStats* _overlayStats = nullptr);
    void Draw(Renderer& _renderer) const;
    // Draws offscreen and reads the picture back (screenshots).
    Image Capture(GlRenderer& _renderer, int _samples) const;

    FrameOverlay& Overlay() { return overlay; }
    const RenderFrame& Frame() const { return frame; }
    const CanvasDrawList& Ui() const { return ui; }

private:
    RenderFrame frame;
    CanvasDrawList ui;
    FrameOverlay overlay;
};

}  // namespace orchard
