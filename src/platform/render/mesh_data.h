#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/vec3.h"

namespace orchard {

// One corner of a flat-shaded triangle: every triangle has its own three
// vertices carrying the face normal, which gives the low-poly look.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

// A run of triangles drawn with one material. An empty material name means
// the renderer's own material (and its own colour, when it has one).
struct SubMesh {
    size_t firstVertex = 0;
    size_t vertexCount = 0;
    std::string material;
};

// A morph target: per-vertex position offsets applied at weight 100.
struct MorphTarget {
    std::string name;
    std::vector<Vec3> offsets;  // one per vertex of the mesh
};

// Axis-aligned box in the mesh's own space.
struct MeshBounds {
    Vec3 min;
    Vec3 max;
    Vec3 Size() const { return max - min; }
    Vec3 Center() const { return (min + max) * 0.5f; }
};

// Triangles (three vertices each, ordered so that Cross(b - a, c - a) points
// out of the surface, which is clockwise on screen in the left-handed view),
// grouped into sub-meshes by material.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<SubMesh> subMeshes;
    std::vector<MorphTarget> morphTargets;
    // Vertices that a morph moves never go below this height (a jar's contents stay in the jar).
    std::optional<float> morphFloorY;

    size_t TriangleCount() const { return vertices.size() / 3; }
    MeshBounds Bounds() const;
    // Appends _other; its sub-meshes follow this mesh's (morph targets are not merged).
    void Append(const MeshData& _other);
    // Positions with the morph weights (0 to 100 per target) applied and the
    // face normals recomputed; _out is resized to the vertex count.
    void Morph(const std::vector<float>& _weights, std::vector<MeshVertex>& _out) const;
};

}  // namespace orchard
