/*
 * Measures, joins and deforms lists of triangles that share no vertices. Append places the other
 * mesh's runs behind the vertices already held and merges runs that touch. Morph starts from the
 * rest vertices on every call, so weights do not build up from frame to frame, and the mesh itself
 * is unchanged.
 */
#include "platform/render/mesh_data.h"

#include <algorithm>

namespace orchard {

MeshBounds MeshData::Bounds() const {
    if (vertices.empty()) return {};
    // Starts from a real vertex, not from zero, so that the box of a mesh away from the origin
    // does not stretch to it.
    MeshBounds b{vertices[0].position, vertices[0].position};
    for (const MeshVertex& v : vertices) {
        b.min = {std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y), std::min(b.min.z, v.position.z)};
        b.max = {std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y), std::max(b.max.z, v.position.z)};
    }
    return b;
}

void MeshData::Append(const MeshData& _other) {
    size_t base = vertices.size();
    vertices.insert(vertices.end(), _other.vertices.begin(), _other.vertices.end());
    for (SubMesh s : _other.subMeshes) {
        // Shifted before the test below, which compares places in the joined list: with 6 vertices
        // held, a run starting at 0 moves to 6 and touches a last run that covers 0 to 5.
        s.firstVertex += base;
        // Neighbouring runs of one material draw as one.
        if (!subMeshes.empty() && subMeshes.back().material == s.material &&
            subMeshes.back().firstVertex + subMeshes.back().vertexCount == s.firstVertex) {
            subMeshes.back().vertexCount += s.vertexCount;
        } else {
            subMeshes.push_back(std::move(s));
        }
    }
}

void MeshData::Morph(const std::vector<float>& _weights, std::vector<MeshVertex>& _out) const {
    _out = vertices;
    // Stays empty without a floor, which makes the floor loop below do nothing.
    std::vector<bool> moved(morphFloorY ? _out.size() : 0, false);
    for (size_t t = 0; t < morphTargets.size() && t < _weights.size(); ++t) {
        // A weight of 50 applies half the offset; values below 0 count as 0 and those above 100 as
        // 100. Missing weights leave their targets out, and surplus weights are ignored.
        float w = std::clamp(_weights[t], 0.0f, 100.0f) / 100.0f;
        if (w <= 0.0f) continue;
        const std::vector<Vec3>& off = morphTargets[t].offsets;
        for (size_t i = 0; i < _out.size() && i < off.size(); ++i) {
            // A vertex with no offset is not marked as moved, so one that rests below the floor
            // stays there.
            if (off[i] == Vec3{}) continue;
            _out[i].position += off[i] * w;
            if (morphFloorY) moved[i] = true;
        }
    }
    // Only vertices that a shape moved are held above the floor.
    for (size_t i = 0; i < moved.size(); ++i)
        if (moved[i]) _out[i].position.y = std::max(_out[i].position.y, *morphFloorY);
    for (size_t i = 0; i + 2 < _out.size(); i += 3) {
        Vec3 n = Cross(_out[i + 1].position - _out[i].position, _out[i + 2].position - _out[i].position);
        // A squashed triangle keeps its rest normal rather than a random one.
        Vec3 normal = n.SqrLength() > 1e-14f ? n.Normalized() : vertices[i].normal;
        _out[i].normal = _out[i + 1].normal = _out[i + 2].normal = normal;
    }
}

}  // namespace orchard
