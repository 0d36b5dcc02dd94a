/*
 * Flattens quads into one vertex list, two triangles each, and records which runs can share a
 * draw. AddWorld and AddCanvas both feed Push, which appends to what is already there, so the call
 * order is the draw order and a new frame needs Clear first.
 */
#include "platform/render/quad_batcher.h"

#include "platform/render/canvas_draw_list.h"

namespace orchard {

void QuadBatcher::Push(const Vec3 (&_corners)[4], const Vec2 (&_uv)[4], const Color& _color,
                       const std::shared_ptr<const Image>& _image, QuadBlend _blend) {
    // Compares with the last batch alone, so pictures A, B, A give three batches; joining the two
    // A runs would change what is blended over what.
    if (batches.empty() || batches.back().image != _image || batches.back().blend != _blend)
        batches.push_back({_image, _blend, vertices.size(), 0});
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int i : kOrder)
        vertices.push_back({_corners[i].x, _corners[i].y, _corners[i].z, _uv[i].x, _uv[i].y, _color.r, _color.g,
                            _color.b, _color.a});
    batches.back().vertexCount += 6;
}

void QuadBatcher::AddWorld(const std::vector<WorldQuad>& _quads) {
    // Image rows run top to bottom, so the top corners take v = 0.
    static const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const WorldQuad& q : _quads) Push(q.corners, uv, q.color, q.image, q.blend);
}

void QuadBatcher::AddCanvas(const CanvasDrawList& _list) {
    for (const UiQuad& q : _list.quads) {
        Vec3 c[4];
        for (int i = 0; i < 4; ++i) c[i] = {q.corners[i].x, q.corners[i].y, 0.0f};
        Push(c, q.uv, q.color, q.image, QuadBlend::ALPHA);
    }
}

}  // namespace orchard
