#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/render/render_frame.h"

namespace orchard {

// What one drawn copy of a mesh carries to the GPU (96 bytes, one per
// instance): its model matrix, and the look of the sub-meshes that use the
// renderer's own material (colour, gloss, unlit).
struct MeshInstance {
    float model[16];
    float color[4];
    float params[4];  // gloss, unlit (0 or 1), unused, unused
};

// A run of instances of one mesh, drawn with one instanced call per sub-mesh
// (one call in all for the shadow map).
struct MeshBatch {
    const CachedMesh* mesh = nullptr;
    size_t firstDraw = 0;      // RenderFrame::meshes index of the first member: its surfaces give the fixed materials
    size_t firstInstance = 0;  // into MeshBatcher::instances
    size_t instanceCount = 0;
    bool morphed = false;      // a single member with shape weights, drawn from the per-frame vertex stream
};

// Groups a frame's meshes into instanced batches for the GPU backends: the
// shadow casters and the opaque meshes by mesh (in the order in which each
// mesh first appears, so a frame draws the same way every time), and the
// see-through ones one by one from back to front. A mesh with shape weights
// is always a batch of its own.
class MeshBatcher {
public:
    void Build(const RenderFrame& _frame, bool _shadows);

    std::vector<MeshInstance> instances;
    std::vector<MeshBatch> shadowBatches;
    std::vector<MeshBatch> opaqueBatches;
    std::vector<MeshBatch> transparentBatches;

private:
    void Group(const RenderFrame& _frame, const std::vector<size_t>& _draws, std::vector<MeshBatch>& _out);
    std::vector<size_t> scratch, order;
    std::unordered_map<const CachedMesh*, size_t> groupOf;
    std::vector<size_t> groupCount, groupStart;
};

}  // namespace orchard
