#pragma once

#include <optional>
#include <string>

#include "platform/render/mesh_data.h"
#include "platform/render/mesh_description.h"

namespace orchard {

// Bakes a composition of primitives into one mesh, one sub-mesh per run of
// parts that share a material (an empty material is the renderer's own).
class MeshComposer {
public:
    // The mesh, or nullopt with _error naming the part and its unknown primitive.
    static std::optional<MeshData> Compose(const MeshDescription& _description, std::string* _error = nullptr);
    // One primitive placed by a part's position, Euler rotation and scale.
    static std::optional<MeshData> BuildPart(const MeshPart& _part);
};

}  // namespace orchard
