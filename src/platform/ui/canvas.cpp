#include "platform/ui/canvas.h"

#include <cmath>

namespace orchard {

Vec2 Canvas::CanvasSize(Vec2 _screen) const {
    if (_screen.x <= 0 || _screen.y <= 0) return referenceResolution;
    // Blend of width and height matching in log space, as canvases usually scale.
    float logW = std::log2(_screen.x / referenceResolution.x);
    float logH = std::log2(_screen.y / referenceResolution.y);
    float scale = std::exp2(logW + (logH - logW) * matchWidthOrHeight);
    return _screen / scale;
}

Vec2 Canvas::ScreenToCanvas(Vec2 _screenPoint, Vec2 _screen) const {
    Vec2 size = CanvasSize(_screen);
    float sx = _screen.x > 0 ? size.x / _screen.x : 1.0f;
    float sy = _screen.y > 0 ? size.y / _screen.y : 1.0f;
    return {(_screenPoint.x - _screen.x * 0.5f) * sx, (_screen.y * 0.5f - _screenPoint.y) * sy};
}

}  // namespace orchard
