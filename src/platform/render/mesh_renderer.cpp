/*
 * Works out which colour a renderer shows, from its own settings down to the scene's shared
 * materials. The renderer's choices are looked up first, and white stands in when the material or
 * the library is absent. Shared materials are only read here, so recolouring one renderer leaves
 * the others alone.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/material_library.h"
#include "platform/scene/scene.h"

namespace orchard {

Material* MeshRenderer::SharedMaterial() const {
    MaterialLibrary* lib = GetScene().FindSystem<MaterialLibrary>();
    return lib ? lib->Find(material) : nullptr;
}

Color MeshRenderer::GetColor() const {
    // The own colour wins over a colour set for the material by name, which in turn wins over the
    // shared material.
    if (ownColor) return *ownColor;
    if (const Color* c = FindMaterialColor(material)) return *c;
    Material* m = SharedMaterial();
    return m ? m->color : Color::White();
}

void MeshRenderer::SetMaterialColor(std::string_view _material, const Color& _c) {
    // Overwrites an existing entry, so each name appears once and the first match in
    // FindMaterialColor is the only one.
    for (auto& [name, color] : materialColors)
        if (name == _material) {
            color = _c;
            return;
        }
    materialColors.emplace_back(std::string(_material), _c);
}

const Color* MeshRenderer::FindMaterialColor(std::string_view _material) const {
    for (const auto& [name, color] : materialColors)
        if (name == _material) return &color;
    return nullptr;
}

Color MeshRenderer::GetMaterialColor(std::string_view _material) const {
    // Unlike GetColor this leaves ownColor out: with an own colour of red, the answer is still the
    // named material's colour.
    if (const Color* c = FindMaterialColor(_material)) return *c;
    MaterialLibrary* lib = GetScene().FindSystem<MaterialLibrary>();
    const Material* m = lib ? lib->Find(_material) : nullptr;
    return m ? m->color : Color::White();
}

}  // namespace orchard
