/*
 * Folds a scene's state into one running 64-bit value. StateHash::Of first numbers the objects,
 * then feeds the clock, the frame count and each live object's data into a Hasher; components hand
 * it their fields through Visit, and Field calls itself for the elements of lists. The numbering
 * must be complete before the first object is hashed, because a parent or reference may point at
 * an object later in the list. A change to the order, width or tags of what is fed in changes the
 * result, so hashes from before and after it cannot be compared.
 */
#include "platform/data/state_hash.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/scene/component.h"
#include "platform/scene/field_visitor.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {

// FNV-1a, 64 bits: simple, fast enough per frame, and the same on every machine.
class Hasher final : public FieldVisitor {
public:
    uint64_t value = 14695981039346656037ull;
    // Live objects by creation order from 0, templates from -2 down: the same in every run.
    std::unordered_map<const GameObject*, int32_t> places;

    // The xor comes before the multiplication, which is what makes this the 1a variant. The
    // product wraps modulo 2^64, as unsigned arithmetic does.
    void Bytes(const void* _data, size_t _size) {
        const auto* p = static_cast<const unsigned char*>(_data);
        for (size_t i = 0; i < _size; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    void U64(uint64_t _v) { Bytes(&_v, sizeof _v); }
    void I32(int32_t _v) { Bytes(&_v, sizeof _v); }
    void Text(std::string_view _s) {
        // The length goes in first to keep neighbouring strings apart: "ab","c" feeds 2ab1c, while
        // "a","bc" feeds 1a2bc.
        U64(_s.size());
        Bytes(_s.data(), _s.size());
    }
    void Float(float _v) {
        // The two zeros compare equal but differ in the sign bit, so their raw bytes would hash
        // differently.
        if (_v == 0.0f) _v = 0.0f;  // -0 as 0
        if (std::isnan(_v)) _v = std::numeric_limits<float>::quiet_NaN();
        uint32_t bits;
        std::memcpy(&bits, &_v, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void V3(const Vec3& _v) {
        Float(_v.x);
        Float(_v.y);
        Float(_v.z);
    }
    // An object by its place in creation order; else (inside a template) by
    // the names from it up to the root.
    void Where(const GameObject* _o) {
        auto it = places.find(_o);
        // -1 is free to mean "no place", since live objects count up from 0 and templates down
        // from -2.
        I32(it == places.end() ? -1 : it->second);
        if (it != places.end()) return;
        int depth = 0;
        // For an object Leaf under a root Tree this feeds Leaf, Tree, then 2; the trailing depth
        // marks where the chain of names ends.
        for (; _o; _o = _o->Parent(), ++depth) Text(_o->Name());
        I32(depth);
    }

    void Visit(std::string_view _name, FieldRef _field, FieldRole) override {
        Text(_name);
        Field(_field);
    }

    void Field(FieldRef _f) {
        // The kind goes in before the value, so a BOOL that is true and an INT of 1 do not hash
        // alike.
        I32(static_cast<int32_t>(_f.kind));
        switch (_f.kind) {
            case FieldKind::BOOL: I32(*static_cast<bool*>(_f.ptr) ? 1 : 0); break;
            case FieldKind::INT:
            case FieldKind::ENUM: I32(*static_cast<int32_t*>(_f.ptr)); break;
            case FieldKind::FLOAT: Float(*static_cast<float*>(_f.ptr)); break;
            case FieldKind::STRING: Text(*static_cast<std::string*>(_f.ptr)); break;
            case FieldKind::VEC2: {
                const Vec2& v = *static_cast<Vec2*>(_f.ptr);
                Float(v.x);
                Float(v.y);
                break;
            }
            case FieldKind::VEC3: V3(*static_cast<Vec3*>(_f.ptr)); break;
            case FieldKind::QUAT: {
                const Quat& q = *static_cast<Quat*>(_f.ptr);
                Float(q.x);
                Float(q.y);
                Float(q.z);
                Float(q.w);
                break;
            }
            case FieldKind::COLOR: {
                const Color& c = *static_cast<Color*>(_f.ptr);
                Float(c.r);
                Float(c.g);
                Float(c.b);
                Float(c.a);
                break;
            }
            case FieldKind::OPTIONAL_VEC3: {
                const auto& opt = *static_cast<std::optional<Vec3>*>(_f.ptr);
                // An empty optional feeds 0 alone, a set one at the origin feeds 1 and three
                // zeros.
                I32(opt ? 1 : 0);
                if (opt) V3(*opt);
                break;
            }
            case FieldKind::REF: {
                Object* target = static_cast<RefBase*>(_f.ptr)->GetObject();
                // A reference counts by the game object that owns its target, as only game objects
                // have places. A null target feeds 0 alone.
                GameObject* owner = target ? _f.RefType().ownerOf(*target) : nullptr;
                I32(owner ? 1 : 0);
                if (owner) Where(owner);
                break;
            }
            case FieldKind::LIST: {
                const ListOps& ops = _f.List();
                size_t n = ops.size(_f.ptr);
                // The count first, so that [1],[2,3] and [1,2],[3] stay apart.
                U64(n);
                for (size_t i = 0; i < n; ++i) Field(ops.element(_f.ptr, i));
                break;
            }
            // The record's own fields come back through Visit, each with its name.
            case FieldKind::RECORD: _f.Record().visit(_f.ptr, *this); break;
        }
    }
};

}  // namespace

uint64_t StateHash::Of(const Scene& _scene, std::span<const std::string_view> _leaveOut) {
    Hasher h;
    int32_t live = 0, kept = -2;
    // Dead objects still in the list take no number: live, dead, live gives places 0 and 1.
    for (GameObject* o : _scene.Objects())
        if (o->IsAlive()) h.places.emplace(o, live++);
    for (GameObject* t : _scene.Templates()) h.places.emplace(t, kept--);
    double time = _scene.GetTime().time;
    h.Bytes(&time, sizeof time);
    h.U64(_scene.FrameCount());
    for (GameObject* o : _scene.Objects()) {
        if (!o->IsAlive()) continue;
        const Transform& t = o->GetTransform();
        h.Text(o->Name());
        h.Text(o->Tag());
        h.I32(o->Layer());
        h.I32(o->ActiveSelf() ? 1 : 0);
        const GameObject* parent = o->Parent();
        h.I32(parent ? 1 : 0);
        if (parent) h.Where(parent);
        h.V3(t.LocalPosition());
        Quat q = t.LocalRotation();
        h.Float(q.x);
        h.Float(q.y);
        h.Float(q.z);
        h.Float(q.w);
        h.V3(t.LocalScale());
        for (const auto& c : o->Components()) {
            // A component skipped here or by _leaveOut adds nothing, not even its name. A disabled
            // one still counts with its fields.
            if (!c->IsAlive()) continue;
            const std::string_view type = c->TypeName();
            if (std::find(_leaveOut.begin(), _leaveOut.end(), type) != _leaveOut.end()) continue;
            h.Text(type);
            h.I32(c->Enabled() ? 1 : 0);
            c->Fields(h);
        }
    }
    return h.value;
}

}  // namespace orchard
