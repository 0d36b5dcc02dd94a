#pragma once

// The scene file's libraries: materials, meshes and animation sets, read
// into the scene's libraries. Part of the nlohmann-json backend.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/json/scene_load_parts.h"

namespace orchard {
class Scene;
}

namespace orchard::data {

class SceneValueReader;

class SceneAssetReader {
public:
    SceneAssetReader(SceneValueReader& _reader, Scene& _scene, std::vector<PendingRef>& _pending)
        : reader(_reader), scene(_scene), pending(_pending) {}

    void ReadMaterials(const Json& _v, const std::string& _p);
    void ReadMeshes(const Json& _v, const std::string& _p);
    void ReadAnimations(const Json& _v, const std::string& _p);

    // The names read, for the components that name library entries.
    bool IsMaterial(std::string_view _name) const;
    // A mesh of the file or a generated primitive.
    bool IsMesh(std::string_view _name) const;
    const std::vector<std::string>& MaterialNames() const { return materialNames; }
    // The file's meshes, then the primitives.
    std::vector<std::string> MeshAndPrimitiveNames() const;
    // Animation set -> the names of its clips.
    const std::map<std::string, std::vector<std::string>>& AnimationClips() const { return animationClips; }

private:
    SceneValueReader& reader;
    Scene& scene;
    std::vector<PendingRef>& pending;
    std::vector<std::string> materialNames;
    std::vector<std::string> meshNames;
    std::map<std::string, std::vector<std::string>> animationClips;
};

}  // namespace orchard::data
