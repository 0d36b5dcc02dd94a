/*
 * Stores the scene's mesh descriptions by name, as the source from which MeshCache builds.
 */
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/render/mesh_description.h"
#include "platform/scene/scene_system.h"

namespace orchard {

class Scene;

// The scene file's named meshes.
class MeshLibrary final : public SceneSystem {
public:
    explicit MeshLibrary(Scene&) {}
    // Replaces the whole description of a known name. Meshes that MeshCache has already built from
    // it stay as they were until its Clear.
    void Add(const std::string& _name, MeshDescription _mesh) { meshes[_name] = std::move(_mesh); }
    const MeshDescription* Find(std::string_view _name) const {
        auto it = meshes.find(std::string(_name));
        // Map entries do not move, so the pointer outlasts later additions, though Add on the same
        // name changes what it points to.
        return it == meshes.end() ? nullptr : &it->second;
    }
    const std::map<std::string, MeshDescription>& All() const { return meshes; }

private:
    std::map<std::string, MeshDescription> meshes;
};

}  // namespace orchard
