#pragma once

#include "platform/render/mesh_batcher.h"
#include "platform/render/quad_batcher.h"
#include "platform/render/renderer.h"

namespace orchard {

// The headless backend: draws nothing, but counts the calls and triangles
// that the OpenGL backend would issue for the same frame.
class NullRenderer final : public Renderer {
public:
    void Render(const RenderFrame& _frame, const CanvasDrawList* _ui) override;
    const char* Name() const override { return "null"; }

private:
    QuadBatcher batcher;
    MeshBatcher meshBatcher;
};

}  // namespace orchard
