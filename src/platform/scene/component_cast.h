#pragma once

#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "platform/scene/component.h"

namespace orchard {

// dynamic_cast<T*> of a component, for the searches that game code runs every
// frame. WebAssembly's dynamic_cast walks the class tree through indirect
// calls on every use; here whether a concrete class derives from T is asked
// once per thread and remembered (class trees never change at run time).
template <class T>
T* ComponentCast(Component* _c) {
    using Plain = std::remove_const_t<T>;
    if constexpr (std::is_same_v<Plain, Component>) {
        return _c;
    } else {
        if (!_c) return nullptr;
        const std::type_info* type = &typeid(*_c);
        if (*type == typeid(Plain)) return static_cast<Plain*>(_c);
        thread_local std::unordered_map<const std::type_info*, bool> derives;
        auto it = derives.find(type);
        if (it == derives.end()) it = derives.emplace(type, dynamic_cast<Plain*>(_c) != nullptr).first;
        return it->second ? static_cast<Plain*>(_c) : nullptr;
    }
}

}  // namespace orchard
