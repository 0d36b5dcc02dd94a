/*
 * Gives cut slices their destination by exposing the roller's container link as a pointer.
 */
#include "game/harvest/roller_script.h"

#include "game/harvest/container_script.h"

namespace orchard {

void RollerScript::Fields(FieldVisitor& _v) { _v.Data("target", target); }

ContainerScript* RollerScript::GetContainer() const { return target.Get(); }

}  // namespace orchard
