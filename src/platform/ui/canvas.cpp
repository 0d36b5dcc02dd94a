/*
 * Converts between window pixels and centred canvas units. Both directions and the canvas size use
 * PixelsPerUnit, so they agree as long as the same window size is passed.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace orchard {

float Canvas::PixelsPerUnit(Vec2 _screen) const {
    // Falls back to 1 so that neither the ratios nor the callers divide by zero.
    if (_screen.x <= 0 || _screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    float sw = _screen.x / referenceResolution.x;
    float sh = _screen.y / referenceResolution.y;
    if (scaleMode == CanvasScaleMode::EXPAND) return std::min(sw, sh);
    // Blend of width and height matching in log space.
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With ratios sw = 1 and sh = 4, t = 0.5 gives 2, the geometric mean, where a linear blend
    // would give 2.5.
    return std::exp2(std::log2(sw) + (std::log2(sh) - std::log2(sw)) * t);
}

Vec2 Canvas::CanvasSize(Vec2 _screen) const {
    if (_screen.x <= 0 || _screen.y <= 0) return referenceResolution;
    return _screen / PixelsPerUnit(_screen);
}

Vec2 Canvas::ScreenToCanvas(Vec2 _screenPoint, Vec2 _screen) const {
    float unitsPerPixel = 1.0f / PixelsPerUnit(_screen);
    return {(_screenPoint.x - _screen.x * 0.5f) * unitsPerPixel, (_screen.y * 0.5f - _screenPoint.y) * unitsPerPixel};
}

Vec2 Canvas::CanvasToScreen(Vec2 _canvasPoint, Vec2 _screen) const {
    float ppu = PixelsPerUnit(_screen);
    return {_screen.x * 0.5f + _canvasPoint.x * ppu, _screen.y * 0.5f - _canvasPoint.y * ppu};
}

}  // namespace orchard
