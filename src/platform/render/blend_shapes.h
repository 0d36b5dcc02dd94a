#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace orchard {

// Shape weights (0 to 100) of a mesh with morph targets, such as the blender
// jar's contents; the mesh's scene description says what each shape does.
class BlendShapes : public Component {
public:
    void Fields(FieldVisitor& _v) override { _v.Data("weights", weights); }
    float Weight(int _shape) const { return _shape >= 0 && size_t(_shape) < weights.size() ? weights[_shape] : 0.0f; }
    void SetWeight(int _shape, float _w) {
        if (_shape < 0) return;
        if (size_t(_shape) >= weights.size()) weights.resize(_shape + 1, 0.0f);
        weights[_shape] = _w;
    }
    std::vector<float> weights;
};

}  // namespace orchard
