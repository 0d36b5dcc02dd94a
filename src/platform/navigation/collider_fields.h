#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/core/vec3.h"

namespace orchard {

class GameObject;

// A collider's shape as its scene fields show it. Navigation reads colliders
// through their field list, so it needs nothing of the physics library.
struct ColliderFields {
    std::string_view type;  // registered name, "BoxCollider"
    Vec3 center;
    Vec3 size;
    float radius = 0.0f;
    float height = 0.0f;

    // The first enabled, non-trigger collider on _object (not its children)
    // whose registered name is one of _types.
    static std::optional<ColliderFields> Find(const GameObject& _object,
                                              std::initializer_list<std::string_view> _types);
};

}  // namespace orchard
