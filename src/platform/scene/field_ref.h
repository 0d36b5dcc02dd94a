#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/quat.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/ref.h"

namespace orchard {

class FieldVisitor;
class GameObject;

enum class FieldKind { BOOL, INT, FLOAT, STRING, VEC2, VEC3, QUAT, COLOR, ENUM, REF, LIST, RECORD, OPTIONAL_VEC3 };

// Names of an enumeration's values; value i is names[i]. Specialise for each
// enumeration that appears in scene data (ORCHARD_ENUM does it).
template <class E>
struct EnumNames;

struct EnumInfo {
    std::string_view typeName;
    std::span<const std::string_view> names;
};

// What a Ref field may point at: a game object, or a component of one type.
struct RefInfo {
    const std::type_info* type;  // GameObject or the component class
    // The object or component that a reference to _object means, or nullptr
    // when the object carries nothing of the wanted type.
    Object* (*resolve)(GameObject& _object);
    // The game object that owns a referenced target (for paths in dumps).
    GameObject* (*ownerOf)(Object& _target);
};

struct FieldRef;

struct ListOps {
    size_t (*size)(void* _list);
    void (*resize)(void* _list, size_t _size);
    FieldRef (*element)(void* _list, size_t _index);
};

struct RecordOps {
    std::string_view typeName;
    void (*visit)(void* _record, FieldVisitor& _visitor);
};

// A type-erased view of one field: what kind it is and where it lives.
struct FieldRef {
    FieldKind kind;
    void* ptr;
    const void* info = nullptr;  // EnumInfo, RefInfo, ListOps or RecordOps by kind

    const EnumInfo& Enum() const { return *static_cast<const EnumInfo*>(info); }
    const RefInfo& RefType() const { return *static_cast<const RefInfo*>(info); }
    const ListOps& List() const { return *static_cast<const ListOps*>(info); }
    const RecordOps& Record() const { return *static_cast<const RecordOps*>(info); }
};

template <class T>
concept FieldRecord = requires(T& _t, FieldVisitor& _v) { _t.Fields(_v); } && !std::is_polymorphic_v<T>;

template <class T>
struct RefTypeInfo;  // defined in ref_info.h, needs GameObject

template <class T>
FieldRef MakeFieldRef(T& _value);

namespace detail {
template <class T>
struct ListOpsFor {
    static size_t Size(void* _l) { return static_cast<std::vector<T>*>(_l)->size(); }
    static void Resize(void* _l, size_t _n) { static_cast<std::vector<T>*>(_l)->resize(_n); }
    static FieldRef Element(void* _l, size_t _i) { return MakeFieldRef((*static_cast<std::vector<T>*>(_l))[_i]); }
    static constexpr ListOps kOps{&Size, &Resize, &Element};
};
template <class T>
struct RecordOpsFor {
    static void Visit(void* _r, FieldVisitor& _v) { static_cast<T*>(_r)->Fields(_v); }
    static const RecordOps kOps;
};
template <class E>
struct EnumInfoFor {
    static constexpr EnumInfo kInfo{EnumNames<E>::kTypeName,
                                    std::span<const std::string_view>(EnumNames<E>::kNames)};
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
}  // namespace detail

template <class T>
FieldRef MakeFieldRef(T& _value) {
    if constexpr (std::is_same_v<T, bool>) {
        return {FieldKind::BOOL, &_value};
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return {FieldKind::INT, &_value};
    } else if constexpr (std::is_same_v<T, float>) {
        return {FieldKind::FLOAT, &_value};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {FieldKind::STRING, &_value};
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return {FieldKind::VEC2, &_value};
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return {FieldKind::VEC3, &_value};
    } else if constexpr (std::is_same_v<T, Quat>) {
        return {FieldKind::QUAT, &_value};
    } else if constexpr (std::is_same_v<T, Color>) {
        return {FieldKind::COLOR, &_value};
    } else if constexpr (std::is_same_v<T, std::optional<Vec3>>) {
        return {FieldKind::OPTIONAL_VEC3, &_value};
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == sizeof(int32_t), "scene enumerations are 32-bit");
        return {FieldKind::ENUM, &_value, &detail::EnumInfoFor<T>::kInfo};
    } else if constexpr (detail::IsRef<T>::value) {
        return {FieldKind::REF, static_cast<RefBase*>(&_value), &RefTypeInfo<typename detail::IsRef<T>::Target>::kInfo};
    } else if constexpr (detail::IsVector<T>::value) {
        return {FieldKind::LIST, &_value, &detail::ListOpsFor<typename detail::IsVector<T>::Element>::kOps};
    } else if constexpr (FieldRecord<T>) {
        return {FieldKind::RECORD, &_value, &detail::RecordOpsFor<T>::kOps};
    } else {
        static_assert(sizeof(T) == 0, "this type cannot be a scene field");
    }
}

}  // namespace orchard

// Declares the names of an enumeration's values for scene data, in value order:
// ORCHARD_ENUM(ItemType, "SMOOTHIE", "ICECREAM")
#define ORCHARD_ENUM(E, ...)                                            \
    template <>                                                         \
    struct orchard::EnumNames<E> {                                      \
        static constexpr std::string_view kTypeName = #E;               \
        static constexpr std::string_view kNames[] = {__VA_ARGS__};     \
    }
