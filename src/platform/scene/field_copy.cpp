/*
 * Copies field values between components and visits or rewrites the references inside them, using
 * the type-erased FieldRef that each field reports through Fields. A Collector turns that call
 * into a plain vector, so two components can be walked side by side by position. Lists and records
 * recurse down to single values. A copied reference still names the source's target;
 * RemapReferences swaps it afterwards, so it needs a map that already holds all the copies.
 */
#include "platform/scene/field_copy.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/core/contract.h"
#include "platform/scene/component.h"
#include "platform/scene/field_visitor.h"
#include "platform/scene/game_object.h"

namespace orchard {

namespace {

// The scene that holds a game object or a component.
[[maybe_unused]] const Scene* OwnScene(const Object& _object) {
    // Object has no scene of its own, so the two kinds that do are tried in turn.
    if (auto* o = dynamic_cast<const GameObject*>(&_object)) return &o->GetScene();
    if (auto* c = dynamic_cast<const Component*>(&_object)) return &c->GetScene();
    return nullptr;
}

// Keeps the fields in the order in which Fields reports them and drops name and role, so run-time
// state is copied like scene data. Fields with a range arrive here too, through the default
// VisitRanged.
struct Collector final : FieldVisitor {
    std::vector<FieldRef> fields;
    void Visit(std::string_view, FieldRef _field, FieldRole) override { fields.push_back(_field); }
};

// The kind of _to picks the cast for both pointers, so both must be fields of the same kind.
void CopyValue(FieldRef _to, FieldRef _from) {
    switch (_to.kind) {
        case FieldKind::BOOL: *static_cast<bool*>(_to.ptr) = *static_cast<bool*>(_from.ptr); break;
        case FieldKind::INT:
        // An enumeration is copied as an int32_t, which works because MakeFieldRef accepts only
        // enumerations of that size.
        case FieldKind::ENUM: *static_cast<int32_t*>(_to.ptr) = *static_cast<int32_t*>(_from.ptr); break;
        case FieldKind::FLOAT: *static_cast<float*>(_to.ptr) = *static_cast<float*>(_from.ptr); break;
        case FieldKind::STRING: *static_cast<std::string*>(_to.ptr) = *static_cast<std::string*>(_from.ptr); break;
        case FieldKind::VEC2: *static_cast<Vec2*>(_to.ptr) = *static_cast<Vec2*>(_from.ptr); break;
        case FieldKind::VEC3: *static_cast<Vec3*>(_to.ptr) = *static_cast<Vec3*>(_from.ptr); break;
        case FieldKind::QUAT: *static_cast<Quat*>(_to.ptr) = *static_cast<Quat*>(_from.ptr); break;
        case FieldKind::COLOR: *static_cast<Color*>(_to.ptr) = *static_cast<Color*>(_from.ptr); break;
        case FieldKind::OPTIONAL_VEC3:
            *static_cast<std::optional<Vec3>*>(_to.ptr) = *static_cast<std::optional<Vec3>*>(_from.ptr);
            break;
        case FieldKind::REF: *static_cast<RefBase*>(_to.ptr) = *static_cast<RefBase*>(_from.ptr); break;
        case FieldKind::LIST: {
            const ListOps& ops = _to.List();
            size_t n = ops.size(_from.ptr);
            // Resized before any element is taken, since element returns an address inside the
            // vector that a later resize could move. A target of 5 elements and a source of 2 end
            // up with 2.
            ops.resize(_to.ptr, n);
            for (size_t i = 0; i < n; ++i) CopyValue(ops.element(_to.ptr, i), ops.element(_from.ptr, i));
            break;
        }
        case FieldKind::RECORD: {
            Collector to, from;
            _to.Record().visit(_to.ptr, to);
            _from.Record().visit(_from.ptr, from);
            for (size_t i = 0; i < to.fields.size() && i < from.fields.size(); ++i) CopyValue(to.fields[i], from.fields[i]);
            break;
        }
    }
}

}  // namespace

void CopyFields(Component& _target, Component& _source) {
    Collector to, from;
    _target.Fields(to);
    _source.Fields(from);
    for (size_t i = 0; i < to.fields.size() && i < from.fields.size(); ++i) CopyValue(to.fields[i], from.fields[i]);
}

// Null references are passed on as well. _fn gets the stored reference itself and may change it,
// but it must not resize a list being walked, because the count is read once.
void ForEachReference(FieldRef _field, const std::function<void(RefBase&, const RefInfo&)>& _fn) {
    switch (_field.kind) {
        case FieldKind::REF: _fn(*static_cast<RefBase*>(_field.ptr), _field.RefType()); break;
        case FieldKind::LIST: {
            const ListOps& ops = _field.List();
            size_t n = ops.size(_field.ptr);
            for (size_t i = 0; i < n; ++i) ForEachReference(ops.element(_field.ptr, i), _fn);
            break;
        }
        case FieldKind::RECORD: {
            Collector c;
            _field.Record().visit(_field.ptr, c);
            for (FieldRef f : c.fields) ForEachReference(f, _fn);
            break;
        }
        default: break;
    }
}

void RemapReferences(Component& _component, const std::unordered_map<const Object*, Object*>& _map) {
    Collector c;
    _component.Fields(c);
    for (FieldRef f : c.fields) {
        ForEachReference(f, [&](RefBase& _ref, const RefInfo&) {
            Object* target = _ref.GetObject();
            // A null or stale reference is left as it is.
            if (!target) return;
            auto it = _map.find(target);
            // A target outside the map keeps its place: a copied part that refers to an object
            // outside the copied tree still refers to that same object.
            if (it != _map.end()) _ref.SetObject(it->second);
            // Resolves the reference again, since the swap above may have changed it.
            ORCHARD_CONTRACT(OwnScene(*_ref.GetObject()) == &_component.GetScene(),
                             "a copy keeps a reference into another scene");
        });
    }
}

}  // namespace orchard
