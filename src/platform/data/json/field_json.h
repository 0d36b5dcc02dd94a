#pragma once

#include "platform/data/json/line_json.h"
#include "platform/scene/field_ref.h"

namespace orchard::data {

// A float as the shortest decimal that reads back as the same float (0.1f -> 0.1).
Json FloatJson(float _value);
Json Vec3Json(const Vec3& _v);
// The value of a field as the state dump writes it: references as the path of
// the referenced object or null, lists as arrays, records as objects, enums by
// name, rotations as Euler degrees, colours as [r, g, b, a].
Json FieldToJson(FieldRef _field);

}  // namespace orchard::data
