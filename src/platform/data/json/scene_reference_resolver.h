#pragma once

// The scene file's references and names: paths resolved to objects once
// every object is built, and the names that components give to the file's
// libraries and to registered operations. Part of the nlohmann-json backend.

#include <vector>

#include "platform/data/json/scene_load_parts.h"

namespace orchard {
class Scene;
}

namespace orchard::data {

class SceneAssetReader;
class SceneValueReader;

class SceneReferenceResolver {
public:
    SceneReferenceResolver(SceneValueReader& _reader, const Scene& _scene, const SceneAssetReader& _assets)
        : reader(_reader), scene(_scene), assets(_assets) {}

    // Points every reference at the object its path names (setting
    // PendingRef::target); a path that names nothing is a fault.
    void Resolve(std::vector<PendingRef>& _pending);
    // Library names (MeshRenderer.mesh, Animator.controller, ...) and the
    // load checks registered with the component types.
    void CheckNames(const std::vector<BuiltComponent>& _built);

private:
    SceneValueReader& reader;
    const Scene& scene;
    const SceneAssetReader& assets;
};

}  // namespace orchard::data
