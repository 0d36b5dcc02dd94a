#pragma once

#include <functional>
#include <unordered_map>

#include "platform/scene/field_ref.h"

namespace orchard {

class Component;
class Object;

// Copies every field value of _source into _target (both of one type).
void CopyFields(Component& _target, Component& _source);
// Points every reference of _component that names a key of _map at its value.
void RemapReferences(Component& _component, const std::unordered_map<const Object*, Object*>& _map);
// Calls _fn for each reference held by the field, deep in lists and records.
void ForEachReference(FieldRef _field, const std::function<void(RefBase&, const RefInfo&)>& _fn);

}  // namespace orchard
