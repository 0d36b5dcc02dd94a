#include "platform/render/null_renderer.h"

#include "platform/render/mesh_cache.h"
#include "platform/ui/canvas_draw_list.h"

namespace orchard {

void NullRenderer::Render(const RenderFrame& _frame, const CanvasDrawList* _ui) {
    stats = {};
    stats.drawCalls = 1;  // the sky, one triangle over the screen
    stats.triangles = 1;
    if (_frame.hasCamera) {
        for (const MeshDraw& d : _frame.meshes) {
            int tris = int(d.mesh->data.TriangleCount());
            if (_frame.light.shadows && d.castShadows && d.inShadow && !d.transparent) {
                ++stats.shadowCasters;
                ++stats.drawCalls;
                stats.triangles += tris;
            }
            if (!d.inView) continue;
            ++stats.meshes;
            stats.drawCalls += int(d.mesh->data.subMeshes.size());
            stats.triangles += tris;
        }
        batcher.Clear();
        batcher.AddWorld(_frame.quads);
        stats.worldQuads = int(_frame.quads.size());
        stats.drawCalls += int(batcher.batches.size());
        stats.triangles += int(batcher.vertices.size() / 3);
    }
    if (_ui) {
        batcher.Clear();
        batcher.AddCanvas(*_ui);
        stats.uiQuads = int(_ui->quads.size());
        stats.drawCalls += int(batcher.batches.size());
        stats.triangles += int(batcher.vertices.size() / 3);
    }
}

}  // namespace orchard
