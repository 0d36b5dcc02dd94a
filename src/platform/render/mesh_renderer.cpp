#include "platform/render/mesh_renderer.h"

#include "platform/render/material_library.h"
#include "platform/scene/scene.h"

namespace orchard {

Material* MeshRenderer::SharedMaterial() const {
    MaterialLibrary* lib = GetScene().FindSystem<MaterialLibrary>();
    return lib ? lib->Find(material) : nullptr;
}

Color MeshRenderer::GetColor() const {
    if (ownColor) return *ownColor;
    Material* m = SharedMaterial();
    return m ? m->color : Color::White();
}

}  // namespace orchard
