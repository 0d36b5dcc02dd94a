/*
 * Releases the object's handle on destruction, unless removal already did.
 */
#include "platform/scene/object.h"

#include "platform/scene/handle_table.h"

namespace orchard {

Object::~Object() { HandleTable::Global().Release(*this); }

}  // namespace orchard
