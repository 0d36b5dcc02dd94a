#pragma once

#include <string>
#include <string_view>

#include "platform/core/color.h"
#include "platform/scene/field_visitor.h"

namespace orchard {

// A shared surface: every renderer that names it shows its colour, unless the
// renderer holds a colour of its own.
struct Material {
    static constexpr std::string_view kRecordName = "Material";
    std::string name;
    Color color = Color::White();
    float gloss = 0.2f;      // 0 matte to 1 shiny
    bool unlit = false;      // ignores the sun (effects, pillars)

    void Fields(FieldVisitor& _v) {
        _v.Data("color", color);
        _v.Data("gloss", gloss);
        _v.Data("unlit", unlit);
    }
};

}  // namespace orchard
