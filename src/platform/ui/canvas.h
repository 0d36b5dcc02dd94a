#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

namespace orchard {

// Root of the screen UI: scales from a reference resolution to the window.
// Local coordinates have their origin at the centre, x right, y up.
class Canvas : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("referenceResolution", referenceResolution);
        _v.Data("matchWidthOrHeight", matchWidthOrHeight);
    }
    // Size of the canvas in canvas units for a window of _screen pixels.
    Vec2 CanvasSize(Vec2 _screen) const;
    // A screen point (pixels, origin top-left, y down) in canvas local coordinates.
    Vec2 ScreenToCanvas(Vec2 _screenPoint, Vec2 _screen) const;

    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;  // 0 matches width, 1 height
};

}  // namespace orchard
