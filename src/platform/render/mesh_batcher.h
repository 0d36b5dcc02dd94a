#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/render/render_frame.h"

namespace orchard {

// What one drawn copy of a mesh carries to the GPU (96 bytes, one per
// instance): its model matrix, and the look of the sub-meshes that use the
// renderer's own material (colour, gloss, unlit). The view passes take each
// sub-mesh's look from MeshBatcher::surfaces instead; the shadow map only the matrix.
struct MeshInstance {
    float model[16];
    float color[4];
    float params[4];  // gloss, unlit (0 or 1), unused, unused
};

// The look of one sub-mesh of one drawn copy (32 bytes), so that copies of a
// mesh that colour a named material each their own way still draw together.
struct SurfaceInstance {
    float color[4];
    float params[4];  // gloss, unlit (0 or 1), unused, unused
};

// A run of instances of one mesh, drawn with one instanced call per sub-mesh
// (one call in all for the shadow map).
struct MeshBatch {
    const CachedMesh* mesh = nullptr;
    size_t firstDraw = 0;      // RenderFrame::meshes index of the first member
    size_t firstInstance = 0;  // into MeshBatcher::instances
    size_t instanceCount = 0;
    bool morphed = false;      // a single member with shape weights, drawn from the per-frame vertex stream
    // Into MeshBatcher::surfaces (view passes only): sub-mesh s of member k is
    // at firstSurface + s * instanceCount + k, each sub-mesh's looks in a row.
    size_t firstSurface = 0;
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
    std::vector<SurfaceInstance> surfaces;
    std::vector<MeshBatch> shadowBatches;
    std::vector<MeshBatch> opaqueBatches;
    std::vector<MeshBatch> transparentBatches;

private:
    void Group(const RenderFrame& _frame, const std::vector<size_t>& _draws, bool _surfaces, std::vector<MeshBatch>& _out);
    // Appends the looks of _count members (draw indices at _members) of _batch.
    void AddSurfaces(const RenderFrame& _frame, const size_t* _members, size_t _count, MeshBatch& _batch);
    std::vector<size_t> scratch, order;
    std::unordered_map<const CachedMesh*, size_t> groupOf;
    std::vector<size_t> groupCount, groupStart;
};

}  // namespace orchard
