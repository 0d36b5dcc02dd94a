#pragma once

#include <optional>
#include <string>

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace orchard {

struct Material;

// Draws a mesh (a generated primitive or a composition from the scene file)
// with a shared material. SetColor gives this renderer its own colour, so
// writing it never changes the siblings; the shared material's colour shows
// again after ClearColor.
class MeshRenderer : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("mesh", mesh);
        _v.Data("material", material);
        _v.Data("castShadows", castShadows);
    }
    Material* SharedMaterial() const;
    Color GetColor() const;
    void SetColor(const Color& _c) { ownColor = _c; }
    void ClearColor() { ownColor.reset(); }
    bool HasOwnColor() const { return ownColor.has_value(); }

    std::string mesh;       // mesh name in the scene file, or a primitive ("box", "sphere", ...)
    std::string material;   // material name
    bool castShadows = true;
    std::optional<Color> ownColor;
};

}  // namespace orchard
