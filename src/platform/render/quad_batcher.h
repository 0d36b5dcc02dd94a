#pragma once

#include <memory>
#include <vector>

#include "platform/render/image.h"
#include "platform/render/render_frame.h"

namespace orchard {

struct CanvasDrawList;

// One vertex of a textured quad: position, texture coordinate, tint.
struct QuadVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// A run of quads that share a picture and a blend, drawn with one call.
struct QuadBatch {
    std::shared_ptr<const Image> image;  // null: plain colour
    QuadBlend blend = QuadBlend::ALPHA;
    size_t firstVertex = 0;
    size_t vertexCount = 0;
};

// Turns world quads and the screen UI's quads into triangle lists and batches
// (neighbours with the same picture and blend merge), keeping their order.
class QuadBatcher {
public:
    void Clear() {
        vertices.clear();
        batches.clear();
    }
    void AddWorld(const std::vector<WorldQuad>& _quads);
    // UI quads in canvas units (the caller projects the canvas to the screen).
    void AddCanvas(const CanvasDrawList& _list);

    std::vector<QuadVertex> vertices;
    std::vector<QuadBatch> batches;

private:
    void Push(const Vec3 (&_corners)[4], const Vec2 (&_uv)[4], const Color& _color,
              const std::shared_ptr<const Image>& _image, QuadBlend _blend);
};

}  // namespace orchard
