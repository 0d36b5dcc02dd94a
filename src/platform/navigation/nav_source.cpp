/*
 * Hands the walkable shape's settings to a field visitor by name.
 */
#include "platform/navigation/nav_source.h"

namespace orchard {

void NavSource::Fields(FieldVisitor& _v) {
    _v.Data("fromCollider", fromCollider);
    _v.Data("center", center);
    _v.Data("size", size);
}

}  // namespace orchard
