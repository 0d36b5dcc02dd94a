#pragma once

#include <string_view>

#include "platform/core/vec3.h"
#include "platform/scene/field_visitor.h"

namespace orchard {

// One camera placement: position relative to the player and orientation.
struct CameraSettings {
    static constexpr std::string_view kRecordName = "CameraSettings";
    Vec3 offset;  // units from the player
    Vec3 angle;   // Euler degrees, applied about z, then x, then y

    void Fields(FieldVisitor& _v) {
        _v.Data("offset", offset);
        _v.Data("angle", angle);
    }
};

}  // namespace orchard
