#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/collider.h"

namespace orchard {

// A triangle mesh in the object's space (scaled with the object): static
// ground and water. On a Rigidbody it collides as the convex hull of its points.
class MeshCollider final : public Collider {
public:
    void Fields(FieldVisitor& _v) override;
    ColliderShape Shape() const override { return ColliderShape::MESH; }
    // Replaces the mesh; taken up at the next physics step.
    void SetMesh(std::vector<Vec3> _vertices, std::vector<int32_t> _triangles);
    uint32_t Revision() const { return revision; }

    std::vector<Vec3> vertices;
    std::vector<int32_t> triangles;  // three vertex indices per triangle

private:
    uint32_t revision = 0;
};

}  // namespace orchard
