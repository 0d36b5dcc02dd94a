/*
 * Reaches the transform and scene through the owner, which must be set before these calls.
 */
#include "platform/scene/component.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

namespace orchard {

Transform& Component::GetTransform() const { return owner->GetTransform(); }
Scene& Component::GetScene() const { return owner->GetScene(); }

std::string_view Component::TypeName() const {
    // typeid of *this gives the concrete type, even from this base class; an unregistered type
    // yields "?".
    const ComponentRegistry::Entry* e = ComponentRegistry::Global().Find(std::type_index(typeid(*this)));
    return e ? std::string_view(e->name) : std::string_view("?");
}

bool Component::IsActiveAndEnabled() const { return enabled && IsAlive() && owner->ActiveInHierarchy(); }

}  // namespace orchard
