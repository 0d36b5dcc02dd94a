#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/object.h"

namespace orchard {

// Slot map behind Ref<T>: index + generation, one table for the process (the
// game runs on one thread). Slots of removed objects are reused with a new generation.
class HandleTable {
public:
    static HandleTable& Global();

    void Register(Object& _object);
    // Makes every handle to the object stale; the slot is free for reuse.
    void Release(Object& _object);
    // Slots ever handed out (live objects and free slots) and those in use now.
    size_t SlotCount() const { return entries.size() - 1; }
    size_t UsedSlotCount() const { return entries.size() - 1 - freeSlots.size(); }
    Object* Resolve(uint32_t _index, uint32_t _generation) const {
        if (_index >= entries.size()) return nullptr;
        const Entry& e = entries[_index];
        return e.generation == _generation ? e.object : nullptr;
    }

private:
    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Entry> entries{Entry{}};  // slot 0 is never used: a zero Ref is null
    std::vector<uint32_t> freeSlots;
};

}  // namespace orchard
