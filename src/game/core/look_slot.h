#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/scene/field_visitor.h"

namespace orchard {

// One part of a person that takes a colour of its own: every mesh part that
// shows `material` (a shirt, the skin, a cap) gets one colour of `colors`.
struct LookSlot {
    static constexpr std::string_view kRecordName = "LookSlot";
    std::string material;       // a material name of the person's meshes
    std::vector<Color> colors;  // the palette, one drawn per person

    void Fields(FieldVisitor& _v) {
        _v.Data("material", material);
        _v.Data("colors", colors, NotEmpty());
    }
};

}  // namespace orchard
