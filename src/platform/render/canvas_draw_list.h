#pragma once

#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/render/image.h"

namespace orchard {

// One textured, tinted quad of the screen UI, in canvas units (origin at the
// canvas centre, x right, y up). The pixel drawn is the image's texel times
// `color`, blended with straight (not premultiplied) alpha. A null image
// draws plain colour. uv (0, 0) is the image's top-left texel.
struct UiQuad {
    Vec2 corners[4];  // bottom-left, bottom-right, top-right, top-left
    Vec2 uv[4];
    Color color;
    std::shared_ptr<const Image> image;
};

// What the screen UI hands the renderer each frame, back to front.
struct CanvasDrawList {
    Vec2 canvasSize;  // canvas units spanning the window
    std::vector<UiQuad> quads;
};

}  // namespace orchard
