#pragma once

#include <cstddef>

#include "platform/render/renderer.h"
#include "platform/window/frame_times.h"

namespace orchard {

class ScreenUi;
struct CanvasDrawList;

// What the frame-time overlay shows.
struct FrameOverlayStats {
    const FrameTimes* frames = nullptr;  // whole frames, ms
    float updateMs = 0.0f;               // the scene's frame step
    float renderMs = 0.0f;               // gathering and drawing
    RenderStats render;
    size_t objects = 0;
    size_t sprites = 0;
    size_t particles = 0;
    bool paused = false;
};

// The F3 display in the top-left corner: a dark panel with frame times, draw
// calls and object counts, and a bar graph of the last frames.
class FrameOverlay {
public:
    void Toggle() { visible = !visible; }
    bool Visible() const { return visible; }
    void SetVisible(bool _v) { visible = _v; }
    // Appends the overlay (when visible) in the list's canvas units; text goes
    // through the screen UI's text drawing, the graph is drawn even without a font.
    void Append(CanvasDrawList& _list, ScreenUi& _ui, const FrameOverlayStats& _stats) const;

private:
    bool visible = false;
};

}  // namespace orchard
