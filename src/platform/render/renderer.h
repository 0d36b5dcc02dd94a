#pragma once

#include "platform/render/render_frame.h"

namespace orchard {

struct CanvasDrawList;

// What the last Render call drew, for the frame-time overlay and benchmarks.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    // Program, vertex-array, instance-range, texture, blend, framebuffer and
    // per-batch material switches: what a GPU driver pays for between calls.
    int stateChanges = 0;
    int meshes = 0;      // mesh renderers drawn in the view
    int meshBatches = 0; // instanced runs of one mesh in the view (a call per sub-mesh look each)
    int worldQuads = 0;  // pictures and particles
    int uiQuads = 0;
    int shadowCasters = 0;
    int shadowBatches = 0;
};

// A rendering backend: OpenGL for windows and screenshots, null for headless runs.
class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws _frame (sky, shadowed meshes, world quads) and then the screen UI
    // _ui over it; _ui may be null. Allowed only on the thread that owns the backend.
    virtual void Render(const RenderFrame& _frame, const struct CanvasDrawList* _ui) = 0;
    virtual const char* Name() const = 0;
    const RenderStats& Stats() const { return stats; }

protected:
    RenderStats stats;
};

}  // namespace orchard
