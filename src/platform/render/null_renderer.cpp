/*
 * Fills in a frame's statistics without a graphics call. Render resets stats, counts the sky,
 * then, if the frame has a camera, adds the shadow batches, the opaque and transparent mesh
 * batches and the world quads, and last the UI, which counts even without a camera. The one quad
 * batcher serves both world quads and UI, so it is cleared before each use and its totals must be
 * read before the next Clear.
 */
#include "platform/render/null_renderer.h"

#include "platform/render/canvas_draw_list.h"
#include "platform/render/mesh_cache.h"

namespace orchard {
namespace {

// The calls of one batch in the main pass: one per run of neighbouring sub-meshes with the same look.
int MainPassCalls(const MeshBatch& _b) {
    const std::vector<SubMesh>& subs = _b.mesh->data.subMeshes;
    int calls = 0;
    for (size_t s = 0; s < subs.size();) {
        size_t e = s + 1;
        // The run also needs the vertices to be contiguous, since one call draws one range:
        // vertices 0 to 36 and 36 to 60 with one material make one call, while a gap between them
        // makes two.
        while (e < subs.size() && subs[e].material == subs[s].material &&
               subs[e].firstVertex == subs[e - 1].firstVertex + subs[e - 1].vertexCount)
            ++e;
        ++calls;
        s = e;
    }
    return calls;
}

}  // namespace

void NullRenderer::Render(const RenderFrame& _frame, const CanvasDrawList* _ui) {
    stats = {};
    stats.drawCalls = 1;  // the sky, one triangle over the screen
    stats.triangles = 1;
    stats.stateChanges = 2;  // its program and vertex array
    if (_frame.hasCamera) {
        bool shadows = _frame.light.shadows;
        meshBatcher.Build(_frame, shadows);
        if (shadows) stats.stateChanges += 2;
        for (const MeshBatch& b : meshBatcher.shadowBatches) {
            ++stats.drawCalls;
            ++stats.shadowBatches;
            stats.stateChanges += 2;
            stats.shadowCasters += int(b.instanceCount);
            // The batch is a single draw call, but its triangles count once per instance.
            stats.triangles += int(b.mesh->data.TriangleCount() * b.instanceCount);
        }
        stats.stateChanges += 3;
        for (const auto* list : {&meshBatcher.opaqueBatches, &meshBatcher.transparentBatches}) {
            for (const MeshBatch& b : *list) {
                int calls = MainPassCalls(b);
                stats.drawCalls += calls;
                // A batch split into 3 runs adds 3 calls and 2 + 3 = 5 state changes.
                stats.stateChanges += 2 + calls;
                ++stats.meshBatches;
                stats.meshes += int(b.instanceCount);
                stats.triangles += int(b.mesh->data.TriangleCount() * b.instanceCount);
            }
        }
        if (!meshBatcher.transparentBatches.empty()) ++stats.stateChanges;
        batcher.Clear();
        batcher.AddWorld(_frame.quads);
        stats.worldQuads = int(_frame.quads.size());
        if (!batcher.batches.empty()) stats.stateChanges += 2;
        stats.drawCalls += int(batcher.batches.size());
        stats.stateChanges += 2 * int(batcher.batches.size());
        stats.triangles += int(batcher.vertices.size() / 3);
    }
    if (_ui) {
        batcher.Clear();
        batcher.AddCanvas(*_ui);
        stats.uiQuads = int(_ui->quads.size());
        if (!batcher.batches.empty()) stats.stateChanges += 2;
        stats.drawCalls += int(batcher.batches.size());
        stats.stateChanges += 2 * int(batcher.batches.size());
        stats.triangles += int(batcher.vertices.size() / 3);
    }
}

}  // namespace orchard
