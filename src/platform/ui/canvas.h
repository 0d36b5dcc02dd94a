#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

namespace orchard {

enum class CanvasScaleMode : int32_t {
    EXPAND,  // the whole reference rectangle fits the window; the longer side gains room
    MATCH,   // blend of matching the width and the height (matchWidthOrHeight)
};

// Root of the screen UI: scales from a reference resolution to the window.
// Local coordinates have their origin at the centre, x right, y up. The
// canvas object's own transform is ignored (the canvas covers the window).
class Canvas : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("referenceResolution", referenceResolution);
        _v.Data("matchWidthOrHeight", matchWidthOrHeight);
        _v.Data("scaleMode", scaleMode);
        _v.Data("sortingOrder", sortingOrder);
    }
    // Size of the canvas in canvas units for a window of _screen pixels.
    Vec2 CanvasSize(Vec2 _screen) const;
    // Window pixels per canvas unit.
    float PixelsPerUnit(Vec2 _screen) const;
    // A screen point (pixels, origin top-left, y down) in canvas local coordinates.
    Vec2 ScreenToCanvas(Vec2 _screenPoint, Vec2 _screen) const;
    // The inverse: a canvas local point in screen pixels.
    Vec2 CanvasToScreen(Vec2 _canvasPoint, Vec2 _screen) const;

    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;  // MATCH only: 0 matches width, 1 height
    CanvasScaleMode scaleMode = CanvasScaleMode::EXPAND;
    int32_t sortingOrder = 0;  // canvases draw in rising order, ties in creation order
};

}  // namespace orchard

ORCHARD_ENUM(orchard::CanvasScaleMode, "EXPAND", "MATCH");
