#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/scene/field_visitor.h"

namespace orchard {

// One generated primitive of a composed mesh, placed in the mesh's space.
struct MeshPart {
    static constexpr std::string_view kRecordName = "MeshPart";
    std::string primitive = "box";  // box, roundedBox, cylinder, cone, sphere, capsule, plane
    Vec3 position;
    Vec3 rotation;                  // Euler degrees
    Vec3 scale = Vec3::One();
    std::string material;           // empty: the renderer's material
    int32_t segments = 0;           // 0: the primitive's default detail
    float rounding = 0.15f;         // roundedBox corner radius, fraction of the smallest side

    void Fields(FieldVisitor& _v) {
        _v.Data("primitive", primitive);
        _v.Data("position", position);
        _v.Data("rotation", rotation);
        _v.Data("scale", scale);
        _v.Data("material", material);
        _v.Data("segments", segments);
        _v.Data("rounding", rounding);
    }
};

// A mesh of the scene file's "meshes": a composition of primitives.
struct MeshDescription {
    static constexpr std::string_view kRecordName = "MeshDescription";
    std::vector<MeshPart> parts;

    void Fields(FieldVisitor& _v) { _v.Data("parts", parts); }
};

}  // namespace orchard
