#pragma once

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace orchard {

// The sun: a directional light along its object's forward, with soft shadows,
// and the scene's ambient light.
class Light : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("color", color);
        _v.Data("intensity", intensity);
        _v.Data("ambient", ambient);
        _v.Data("shadowStrength", shadowStrength);
    }
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    Color ambient{0.55f, 0.6f, 0.7f, 1.0f};
    float shadowStrength = 0.6f;
};

}  // namespace orchard
