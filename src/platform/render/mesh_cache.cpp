/*
 * Builds meshes by name on demand and keeps them until Clear. A description in the scene's
 * MeshLibrary takes precedence over a primitive of the same name, in Get and Resolves alike. Each
 * built mesh is allocated on its own, so a pointer from Get survives later insertions but not
 * Clear.
 */
#include "platform/render/mesh_cache.h"

#include <atomic>
#include <cstdio>

#include "platform/render/mesh_composer.h"
#include "platform/render/mesh_library.h"
#include "platform/render/primitive_meshes.h"
#include "platform/scene/scene.h"

namespace orchard {
namespace {
// Shared by every cache, so a mesh rebuilt after Clear gets a new number and is not taken for the
// old one. Counting starts at 1, which leaves CachedMesh's default 0 unused.
std::atomic<uint64_t> gNextUid{1};
}

const CachedMesh* MeshCache::Get(std::string_view _name) {
    std::string key(_name);
    if (auto it = meshes.find(key); it != meshes.end()) return it->second.get();
    std::optional<MeshData> data;
    std::string error;
    const MeshLibrary* library = scene->FindSystem<MeshLibrary>();
    // A description that fails to compose is an error; it does not fall back to a primitive of
    // that name.
    if (const MeshDescription* d = library ? library->Find(_name) : nullptr) {
        data = MeshComposer::Compose(*d, &error);
        if (!data) error = "mesh \"" + key + "\": " + error;
    } else {
        data = PrimitiveMeshes::Build(_name);
        if (!data) error = "unknown mesh \"" + key + "\" (not in the scene's meshes, nor a primitive)";
    }
    if (!data) {
        // Failures are not cached, so each later Get tries again and can succeed once the name is
        // known. Only the message is held back, by name, and Clear does not reset that.
        if (reported.insert(key).second) std::fprintf(stderr, "orchard: render: %s\n", error.c_str());
        return nullptr;
    }
    auto cached = std::make_unique<CachedMesh>();
    cached->uid = gNextUid.fetch_add(1);
    cached->data = std::move(*data);
    cached->bounds = cached->data.Bounds();
    return (meshes[key] = std::move(cached)).get();
}

// Follows the lookup order of Get but only checks primitive names, so it builds nothing and leaves
// the cache unchanged.
bool MeshCache::Resolves(std::string_view _name, std::string* _error) const {
    const MeshLibrary* library = scene->FindSystem<MeshLibrary>();
    if (const MeshDescription* d = library ? library->Find(_name) : nullptr) {
        for (size_t i = 0; i < d->parts.size(); ++i) {
            if (PrimitiveMeshes::IsPrimitive(d->parts[i].primitive)) continue;
            if (_error)
                *_error = "mesh \"" + std::string(_name) + "\" part " + std::to_string(i) + ": unknown primitive \"" +
                          d->parts[i].primitive + "\"";
            return false;
        }
        return true;
    }
    if (PrimitiveMeshes::IsPrimitive(_name)) return true;
    if (_error) *_error = "unknown mesh \"" + std::string(_name) + "\" (expected a name from meshes or a primitive)";
    return false;
}

}  // namespace orchard
