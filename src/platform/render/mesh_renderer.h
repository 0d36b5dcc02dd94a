#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace orchard {

struct Material;

// Draws a mesh (a generated primitive or a composition from the scene file)
// with a shared material. SetColor gives this renderer its own colour, so
// writing it never changes the siblings; the shared material's colour shows
// again after ClearColor. SetMaterialColor recolours, for this renderer only,
// every part that shows a named material (a person's shirt among its skin);
// renderers of one mesh still draw together, whatever their colours.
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
    // This renderer's colour for the parts that show _material (its own
    // material included), until ClearMaterialColors.
    void SetMaterialColor(std::string_view _material, const Color& _c);
    void ClearMaterialColors() { materialColors.clear(); }
    // The colour of the parts that show _material: this renderer's, or the shared material's.
    Color GetMaterialColor(std::string_view _material) const;
    // This renderer's colour for _material, or nullptr when it shows the shared one.
    const Color* FindMaterialColor(std::string_view _material) const;

    std::string mesh;       // mesh name in the scene file, or a primitive ("box", "sphere", ...)
    std::string material;   // material name
    bool castShadows = true;
    std::optional<Color> ownColor;
    std::vector<std::pair<std::string, Color>> materialColors;  // few: a person has four
};

}  // namespace orchard
