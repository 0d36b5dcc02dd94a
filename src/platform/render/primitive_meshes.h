#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/core/vec3.h"
#include "platform/render/mesh_data.h"

namespace orchard {

// Generated low-poly primitives, flat shaded, centred on the origin. At scale 1
// each matches the default collider of its shape: box 1 x 1 x 1; roundedBox the
// same with rounded edges; cylinder and cone 1 across and 1 high along y (the
// cone's tip up); sphere 1 across; capsule 1 across and 2 high along y; plane
// 10 x 10 in x-z facing +y. "jarFill" is a jar's liquid: a cylinder 1 across
// and 1 high with two morph targets, shape 0 "empty" (weight 100 lowers the
// surface to the bottom, 0 leaves the jar full) and shape 1 "swirl" (weight
// 100 sinks the surface centre by 0.35 into a vortex); the surface never
// drops below the bottom.
class PrimitiveMeshes {
public:
    static std::span<const std::string_view> Names();
    static bool IsPrimitive(std::string_view _name);
    // _segments 0 picks the primitive's default detail; _size is the box that
    // a roundedBox fills (so its corners stay round under a non-uniform size)
    // and _rounding its corner radius as a fraction of the smallest side.
    static std::optional<MeshData> Build(std::string_view _name, int _segments = 0, float _rounding = 0.15f,
                                         const Vec3& _size = Vec3::One());

    static MeshData Box();
    static MeshData RoundedBox(const Vec3& _size, float _rounding, int _cornerSegments);
    static MeshData Cylinder(int _segments);
    static MeshData Cone(int _segments);
    static MeshData Sphere(int _segments);
    static MeshData Capsule(int _segments);
    static MeshData Plane(int _segments);
    static MeshData JarFill(int _segments);
};

}  // namespace orchard
