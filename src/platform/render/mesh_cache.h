#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/mesh_data.h"
#include "platform/scene/scene_system.h"

namespace orchard {

class Scene;

// A built mesh with a number unique for the program's life, which the GPU
// backends key their buffers by.
struct CachedMesh {
    uint64_t uid = 0;
    MeshData data;
    MeshBounds bounds;  // of data, at rest
};

// The scene's meshes by the names that MeshRenderer.mesh holds: a mesh of the
// scene file's "meshes" first, else a generated primitive. Built on first use.
class MeshCache final : public SceneSystem {
public:
    explicit MeshCache(Scene& _scene) : scene(&_scene) {}
    // The mesh of that name; nullptr (reported once on stderr) when unknown.
    const CachedMesh* Get(std::string_view _name);
    // Whether _name resolves, and why not in _error (for scene validation).
    bool Resolves(std::string_view _name, std::string* _error = nullptr) const;
    // Drops built meshes, e.g. after the scene file's meshes changed.
    void Clear() { meshes.clear(); }

private:
    Scene* scene;
    std::unordered_map<std::string, std::unique_ptr<CachedMesh>> meshes;
    std::unordered_set<std::string> reported;
};

}  // namespace orchard
