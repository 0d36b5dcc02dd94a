/*
 * Builds each part as a primitive, places it in the mesh's space and appends it to one growing
 * vertex list. Placement also recomputes the face normals, because uneven scale tilts faces. Morph
 * targets are merged beside the vertices, and after each part every target again has one offset
 * per vertex. One unknown primitive fails the whole composition.
 */
#include "platform/render/mesh_composer.h"

#include "platform/core/quat.h"
#include "platform/render/primitive_meshes.h"

namespace orchard {

std::optional<MeshData> MeshComposer::BuildPart(const MeshPart& _part) {
    // A rounded box takes its size before placement so its corners stay round.
    bool sizedInPlace = _part.primitive == "roundedBox";
    std::optional<MeshData> m =
        PrimitiveMeshes::Build(_part.primitive, _part.segments, _part.rounding, sizedInPlace ? _part.scale : Vec3::One());
    if (!m) return std::nullopt;
    Quat rot = Quat::FromEuler(_part.rotation);
    // The size is already in the vertices, so only the signs remain to be applied; the full scale
    // would count twice.
    Vec3 scale = sizedInPlace ? Vec3{_part.scale.x < 0 ? -1.0f : 1.0f, _part.scale.y < 0 ? -1.0f : 1.0f,
                                     _part.scale.z < 0 ? -1.0f : 1.0f}
                              : _part.scale;
    // An odd number of negative axes mirrors the part. Two of them amount to a half turn: -1 * -1
    // * 1 is positive and the corner order stays right.
    bool mirrored = scale.x * scale.y * scale.z < 0.0f;
    for (MeshVertex& v : m->vertices) v.position = _part.position + rot * v.position.Scaled(scale);
    for (MorphTarget& t : m->morphTargets)
        for (Vec3& o : t.offsets) o = rot * o.Scaled(scale);
    // The floor follows the part's height: a floor at 0.1 with scale 2 and position y 1 moves to
    // 0.1 * 2 + 1 = 1.2.
    if (m->morphFloorY) m->morphFloorY = *m->morphFloorY * scale.y + _part.position.y;
    for (size_t i = 0; i + 2 < m->vertices.size(); i += 3) {
        // A mirrored part turns inside out; swapping two corners turns it back.
        if (mirrored) std::swap(m->vertices[i + 1], m->vertices[i + 2]);
        Vec3 n = Cross(m->vertices[i + 1].position - m->vertices[i].position,
                       m->vertices[i + 2].position - m->vertices[i].position);
        // A triangle with almost no area has no usable cross product, so it keeps the primitive's
        // normal, turned with the part.
        Vec3 normal = n.SqrLength() > 1e-16f ? n.Normalized() : rot * m->vertices[i].normal;
        m->vertices[i].normal = m->vertices[i + 1].normal = m->vertices[i + 2].normal = normal;
    }
    if (mirrored)
        for (MorphTarget& t : m->morphTargets)
            for (size_t i = 0; i + 2 < t.offsets.size(); i += 3) std::swap(t.offsets[i + 1], t.offsets[i + 2]);
    for (SubMesh& s : m->subMeshes) s.material = _part.material;
    return m;
}

// Parts are joined in order, and a description without parts gives an empty mesh rather than an
// error.
std::optional<MeshData> MeshComposer::Compose(const MeshDescription& _description, std::string* _error) {
    MeshData out;
    std::vector<MorphTarget> morphs;
    for (size_t i = 0; i < _description.parts.size(); ++i) {
        const MeshPart& part = _description.parts[i];
        std::optional<MeshData> m = BuildPart(part);
        if (!m) {
            if (_error)
                *_error = "part " + std::to_string(i) + ": unknown primitive \"" + part.primitive +
                          "\" (expected box, roundedBox, cylinder, cone, sphere, capsule, plane or jarFill)";
            return std::nullopt;
        }
        // Morph targets of a part (the jar's liquid) carry over, zero elsewhere.
        size_t base = out.vertices.size();
        for (MorphTarget& t : morphs) t.offsets.resize(base + m->vertices.size());
        for (size_t k = 0; k < m->morphTargets.size(); ++k) {
            // Targets are matched by position in the list, not by name; the first part that
            // reaches a position names it. The vertices before this part get zero offsets.
            if (k >= morphs.size()) morphs.push_back({m->morphTargets[k].name, std::vector<Vec3>(base)});
            // Removes the zeros just added for this part, so that its real offsets take their
            // place. With 6 vertices before and 3 in the part, the list goes from 9 back to 6 and
            // then to 9 again.
            morphs[k].offsets.resize(base);
            morphs[k].offsets.insert(morphs[k].offsets.end(), m->morphTargets[k].offsets.begin(),
                                     m->morphTargets[k].offsets.end());
        }
        // The mesh has a single floor, so the last part that brings one decides it.
        if (m->morphFloorY) out.morphFloorY = m->morphFloorY;
        out.Append(*m);
        for (MorphTarget& t : morphs) t.offsets.resize(out.vertices.size());
    }
    out.morphTargets = std::move(morphs);
    return out;
}

}  // namespace orchard
