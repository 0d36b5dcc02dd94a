/*
 * Turns a typed field, reached through an untyped pointer and a kind, into a JSON value.
 * FieldToJson casts the pointer by kind and calls itself for the elements of a list; for a record
 * it lets JsonFields visit the members, which calls FieldToJson again for each. Nothing is written
 * to the fields, and floats of every kind go through FloatJson.
 */
#include "platform/data/json/field_json.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/shortest_number.h"
#include "platform/scene/field_visitor.h"
#include "platform/scene/game_object.h"

namespace orchard::data {

namespace {

struct JsonFields final : FieldVisitor {
    Json object = Json::object();
    // The role is ignored, so run-time state is written as well as scene data.
    void Visit(std::string_view _name, FieldRef _field, FieldRole) override {
        object[std::string(_name)] = FieldToJson(_field);
    }
};

}  // namespace

Json FloatJson(float _value) {
    // JSON has no form for NaN or infinity, so these become null.
    if (!std::isfinite(_value)) return nullptr;
    if (_value == 0.0f) return 0.0;  // no "-0.0"
    // Json keeps numbers as doubles, and 0.1f widened directly would print as 0.10000000149011612.
    // Going through the shortest text gives the double 0.1 instead.
    return std::strtod(ShortestNumber(_value).c_str(), nullptr);
}

Json Vec3Json(const Vec3& _v) { return Json::array({FloatJson(_v.x), FloatJson(_v.y), FloatJson(_v.z)}); }

Json FieldToJson(FieldRef _f) {
    switch (_f.kind) {
        // Each cast trusts kind to describe what ptr points to; a mismatch would read the wrong
        // type.
        case FieldKind::BOOL: return *static_cast<bool*>(_f.ptr);
        case FieldKind::INT: return *static_cast<int32_t*>(_f.ptr);
        case FieldKind::FLOAT: return FloatJson(*static_cast<float*>(_f.ptr));
        case FieldKind::STRING: return *static_cast<std::string*>(_f.ptr);
        case FieldKind::VEC2: {
            const Vec2& v = *static_cast<Vec2*>(_f.ptr);
            return Json::array({FloatJson(v.x), FloatJson(v.y)});
        }
        case FieldKind::VEC3: return Vec3Json(*static_cast<Vec3*>(_f.ptr));
        // Three angles are written, not four components; FieldReader turns them back with
        // FromEuler.
        case FieldKind::QUAT: return Vec3Json(static_cast<Quat*>(_f.ptr)->ToEuler());
        case FieldKind::COLOR: {
            const Color& c = *static_cast<Color*>(_f.ptr);
            return Json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
        }
        case FieldKind::ENUM: {
            int32_t v = *static_cast<int32_t*>(_f.ptr);
            const EnumInfo& info = _f.Enum();
            // The value is an index into names, and the sign is tested first because a negative
            // number cast to size_t would become huge.
            if (v >= 0 && static_cast<size_t>(v) < info.names.size()) return std::string(info.names[v]);
            return v;  // a value without a name: the number itself
        }
        case FieldKind::OPTIONAL_VEC3: {
            const auto& opt = *static_cast<std::optional<Vec3>*>(_f.ptr);
            return opt ? Vec3Json(*opt) : Json(nullptr);
        }
        case FieldKind::REF: {
            Object* target = static_cast<RefBase*>(_f.ptr)->GetObject();
            if (!target) return nullptr;
            // A reference may point at something that belongs to a game object; what is written is
            // the path of that owner, or null if there is none.
            GameObject* owner = _f.RefType().ownerOf(*target);
            return owner ? Json(owner->Path()) : Json(nullptr);
        }
        case FieldKind::LIST: {
            Json array = Json::array();
            const ListOps& ops = _f.List();
            size_t n = ops.size(_f.ptr);
            for (size_t i = 0; i < n; ++i) array.push_back(FieldToJson(ops.element(_f.ptr, i)));
            return array;
        }
        case FieldKind::RECORD: {
            JsonFields fields;
            _f.Record().visit(_f.ptr, fields);
            // fields is about to go out of scope, so its object is moved rather than copied.
            return std::move(fields.object);
        }
    }
    return nullptr;
}

}  // namespace orchard::data
