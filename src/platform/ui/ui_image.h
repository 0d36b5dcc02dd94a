#pragma once

#include <string>

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace orchard {

// A picture on the screen: one of the program's named icons ("smoothie",
// "lock", "smile1", ...) or, with no sprite, a plain rounded panel.
class UiImage : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("sprite", sprite);
        _v.Data("color", color);
        _v.Data("cornerRadius", cornerRadius);
        _v.Data("blocksPointer", blocksPointer);
    }
    std::string sprite;
    Color color = Color::White();
    float cornerRadius = 0.0f;  // canvas units, for plain panels
    bool blocksPointer = false;  // a press on it neither presses what lies under it nor steers
};

}  // namespace orchard
