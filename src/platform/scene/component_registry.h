#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/component.h"

namespace orchard {

// Component types by their scene-file name, with a factory each.
class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        uint32_t hooks;
        std::function<std::unique_ptr<Component>()> create;
    };

    static ComponentRegistry& Global();

    template <class T>
    void Add(std::string _name) {
        Insert(Entry{std::move(_name), std::type_index(typeid(T)), HookFlagsOf<T>(),
                     [] { return std::unique_ptr<Component>(new T()); }});
    }
    const Entry* Find(std::string_view _name) const;
    const Entry* Find(std::type_index _type) const;
    std::vector<std::string> Names() const;

private:
    void Insert(Entry _entry);
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> byName;
    std::unordered_map<std::type_index, size_t> byType;
};

}  // namespace orchard
