#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "platform/scene/handle_table.h"

namespace orchard {

// Untyped part of a Ref: all Refs share this layout (used by field visitors).
struct RefBase {
    uint32_t index = 0;
    uint32_t generation = 0;

    Object* GetObject() const { return index ? HandleTable::Global().Resolve(index, generation) : nullptr; }
    void SetObject(const Object* _object) {
        if (_object && _object->IsAlive()) {
            index = _object->HandleIndex();
            generation = _object->HandleGeneration();
        } else {
            index = 0;
            generation = 0;
        }
    }
    bool operator==(const RefBase&) const = default;
};

// A handle to a game object or component that tests absent once its target is
// removed. Keep Refs across frames, never raw pointers.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* _object) { SetObject(_object); }
    Ref(const T& _object) { SetObject(&_object); }
    template <class U>
        requires std::derived_from<U, T>
    Ref(const Ref<U>& _other) : RefBase(_other) {}

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& _o) const { return index == _o.index && generation == _o.generation; }
    bool operator==(const T* _o) const { return Get() == _o; }
};

}  // namespace orchard
