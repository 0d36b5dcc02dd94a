#pragma once

#include <string>

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace orchard {

// A picture shown in the world on a quad in the object's local x-y plane
// (lay it flat with a rotation): build marks, locks, product icons.
class SpriteRenderer : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("sprite", sprite);
        _v.Data("color", color);
        _v.Data("size", size);
        _v.Data("billboard", billboard);
    }
    std::string sprite;  // a named icon drawn by the program
    Color color = Color::White();
    float size = 1.0f;   // world units across
    bool billboard = false;
};

}  // namespace orchard
