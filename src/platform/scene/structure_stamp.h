#pragma once

#include <cstdint>

namespace orchard {

// Grows whenever objects or components of any scene come or go, or an
// object's active flag or parent changes: searches over a scene keep their
// results until it grows (see Scene::FindObjectsOfType).
inline uint64_t& StructureStamp() {
    static uint64_t stamp = 1;
    return stamp;
}
inline void TouchStructure() { ++StructureStamp(); }

}  // namespace orchard
