#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/construction/build_type.h"
#include "platform/core/vec3.h"
#include "platform/scene/field_visitor.h"
#include "platform/scene/ref.h"

namespace orchard {

class GameObject;

// One building that a zone can raise; a zone uses the first entry of its own type.
struct Builds {
    static constexpr std::string_view kRecordName = "Builds";

    BuildType type = BuildType::SMOOTHIESTALL;
    std::string picture;          // sprite name shown on the zone while it waits
    Vec3 position;                // x, z: offset from the zone; y: absolute height
    Vec3 angles;                  // Euler degrees of the building
    Ref<GameObject> buildTemplate;
    int32_t maxCapacity = 250;    // price in coins

    void Fields(FieldVisitor& _v) {
        _v.Data("type", type);
        _v.Data("picture", picture);
        _v.Data("position", position);
        _v.Data("angles", angles);
        _v.Data("buildTemplate", buildTemplate);
        _v.Data("maxCapacity", maxCapacity, AtLeast(1));
    }
};

}  // namespace orchard
