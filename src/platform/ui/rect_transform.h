#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

namespace orchard {

// Size and anchoring of a screen element. The object's Transform local
// position is its offset in canvas units from the anchor point of the parent's
// rectangle; rotation and scale apply about the pivot.
class RectTransform : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("size", size);
        _v.Data("anchor", anchor);
        _v.Data("pivot", pivot);
    }
    Vec2 size{100, 100};     // canvas units
    Vec2 anchor{0.5f, 0.5f}; // 0..1 of the parent rectangle, (0, 0) bottom-left
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of this rectangle
};

}  // namespace orchard
