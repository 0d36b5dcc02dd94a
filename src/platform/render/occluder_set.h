#pragma once

#include <vector>

#include "platform/core/vec3.h"
#include "platform/render/matrix4.h"

namespace orchard {

class GameObject;
class MaterialLibrary;
class MeshRenderer;
class Scene;
struct MeshData;

// The solid triangles that a frame draws, as a query: does anything drawn
// stand between two points? World labels ask it to hide behind buildings.
// See-through parts (alpha below 1) hide nothing. Gather, then ask, within
// one frame (the set points into the scene's meshes and objects).
class OccluderSet {
public:
    // Every active, enabled mesh renderer of _scene as it is drawn now (shape weights aside).
    void Gather(Scene& _scene);
    void Clear();
    size_t Size() const { return entries.size(); }  // meshes gathered

    // The meshes that could cross a ray from _from towards any point within
    // _radius of _to, leaving out _ignore and everything under it; into _out
    // (cleared first), for Blocks.
    void Candidates(const Vec3& _from, const Vec3& _to, float _radius, const GameObject* _ignore,
                    std::vector<int>& _out) const;
    // Whether a solid triangle of one of _candidates crosses the segment from
    // _from to _to; a hit within _endMargin world units of _to does not count
    // (the point's own surface).
    bool Blocks(const std::vector<int>& _candidates, const Vec3& _from, const Vec3& _to,
                float _endMargin = 0.05f) const;
    // Both steps for one segment.
    bool Blocks(const Vec3& _from, const Vec3& _to, const GameObject* _ignore, float _endMargin = 0.05f) const;

private:
    struct Range {
        size_t first;  // vertex
        size_t count;
    };
    struct Entry {
        const MeshRenderer* renderer = nullptr;
        const MeshData* mesh = nullptr;
        const GameObject* object = nullptr;
        Matrix4 model;    // the mesh's own space to world
        Vec3 centre;      // bounding sphere, world
        float radius = 0.0f;
        bool resolved = false;  // the fields below are worked out
        Matrix4 toLocal;
        size_t firstRange = 0, rangeCount = 0;  // solid sub-meshes, in ranges
    };
    void Resolve(Entry& _e) const;

    const MaterialLibrary* materials = nullptr;
    mutable std::vector<Entry> entries;
    mutable std::vector<Range> ranges;
    mutable std::vector<int> scratch;
};

}  // namespace orchard
