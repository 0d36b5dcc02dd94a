/*
 * Gives each registered object a slot and that slot's current generation, which together form its
 * handle. Release empties the slot and raises the generation, so handles taken earlier no longer
 * match.
 */
#include "platform/scene/handle_table.h"

namespace orchard {

HandleTable& HandleTable::Global() {
    static HandleTable table;
    return table;
}

void HandleTable::Register(Object& _object) {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(entries.size());
        entries.push_back(Entry{});
    }
    Entry& e = entries[index];
    e.object = &_object;
    _object.handleIndex = index;
    _object.handleGeneration = e.generation;
    _object.alive = true;
}

void HandleTable::Release(Object& _object) {
    // A second call does nothing, so removal followed by destruction frees the slot once.
    if (!_object.alive) return;
    _object.alive = false;
    Entry& e = entries[_object.handleIndex];
    if (e.object != &_object) return;
    e.object = nullptr;
    ++e.generation;
    freeSlots.push_back(_object.handleIndex);
}

}  // namespace orchard
