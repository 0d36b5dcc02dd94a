#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/scene/field_visitor.h"

namespace orchard {
class ComponentRegistry;
}

namespace orchard::test {

// A scene-data field with a stated range, found through a component's Fields
// list: `type`.`path` (a path step "builds[]" is every element of that list of records).
struct RangedField {
    std::string type;
    std::vector<std::string> path;
    FieldKind kind;            // INT, FLOAT, VEC3, or LIST (of `element`)
    FieldKind element = kind;  // INT or FLOAT: the kind of one number
    FieldRange range;
    size_t defaultCount = 0;   // a list's elements in a fresh component

    std::string Name() const;  // "BuildScript.builds[].maxCapacity"
};

// Every ranged field of every type in _registry, in the registry's name order.
std::vector<RangedField> RangedFields(const ComponentRegistry& _registry);

// The lowest and the highest number that the loader accepts for one number
// of the field: an exclusive bound moves to the next float (or whole number),
// a missing bound is the end of the type (the int32 or float limit).
double LowestAllowed(const RangedField& _field);
double HighestAllowed(const RangedField& _field);

// Gives _value to the field of every component of the field's type in the
// scene text's objects and templates, at any depth (a list of numbers gets it
// in each element; a list of records in each record that it holds, or in one
// record of defaults when it holds none). The number of components changed.
int SetEverywhere(nlohmann::json& _scene, const RangedField& _field, double _value);

}  // namespace orchard::test
