/*
 * Keeps component types in one list, with two maps that lead from name and type to positions in
 * it.
 */
#include "platform/scene/component_registry.h"

namespace orchard {

ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Insert(Entry _entry) {
    if (byType.count(_entry.type)) return;  // registered twice: keep the first
    // The position the entry is about to take; the move into the list comes last because both maps
    // still read _entry.
    size_t index = entries.size();
    byName[_entry.name] = index;
    byType.emplace(_entry.type, index);
    entries.push_back(std::move(_entry));
}

void ComponentRegistry::SetCheck(std::type_index _type, Check _check) {
    if (auto it = byType.find(_type); it != byType.end()) entries[it->second].check = std::move(_check);
}

// The result points into the list, so a later Insert that makes it grow can leave the pointer
// dangling.
const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view _name) const {
    auto it = byName.find(std::string(_name));
    return it == byName.end() ? nullptr : &entries[it->second];
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index _type) const {
    auto it = byType.find(_type);
    return it == byType.end() ? nullptr : &entries[it->second];
}

// Copies, in registration order.
std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    for (const Entry& e : entries) names.push_back(e.name);
    return names;
}

}  // namespace orchard
