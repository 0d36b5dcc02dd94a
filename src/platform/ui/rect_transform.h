#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

namespace orchard {

// Size and anchoring of a screen element. The object's Transform local
// position (x, y) is its pivot's offset in canvas units from the anchor point
// of the parent's rectangle; the local rotation about z (degrees, positive
// counter-clockwise) and the local scale (x, y) apply about the pivot.
// An object under a canvas without a RectTransform spans its parent's rectangle.
class RectTransform : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("size", size);
        _v.Data("anchor", anchor);
        _v.Data("pivot", pivot);
        _v.Data("stretchWidth", stretchWidth);
        _v.Data("stretchHeight", stretchHeight);
    }
    Vec2 size{100, 100};     // canvas units; on a stretched axis, added to the parent's size
    Vec2 anchor{0.5f, 0.5f}; // 0..1 of the parent rectangle, (0, 0) bottom-left
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of this rectangle
    bool stretchWidth = false;   // width = parent's width + size.x
    bool stretchHeight = false;  // height = parent's height + size.y
};

}  // namespace orchard
