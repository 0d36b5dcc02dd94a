/*
 * Finds an object's first live, enabled, non-trigger collider of the wanted types and copies out
 * its shape. It needs no collider class: Find matches type names, then has the component list its
 * fields to a ShapeFieldReader, which writes the known ones straight into the result. A shape
 * field that the component does not list keeps its default.
 */
#include "platform/navigation/collider_fields.h"

#include <algorithm>

#include "platform/scene/field_visitor.h"
#include "platform/scene/game_object.h"

namespace orchard {

namespace {

// Picks the shape fields out of a collider's field list by name.
class ShapeFieldReader final : public FieldVisitor {
public:
    explicit ShapeFieldReader(ColliderFields& _out) : out(_out) {}
    void Visit(std::string_view _name, FieldRef _field, FieldRole /*_role*/) override {
        // The kind is checked before the cast because ptr carries no type; a "radius" that is not
        // a FLOAT is passed over.
        if (_field.kind == FieldKind::VEC3) {
            const Vec3& v = *static_cast<const Vec3*>(_field.ptr);
            if (_name == "center") out.center = v;
            if (_name == "size") out.size = v;
        } else if (_field.kind == FieldKind::FLOAT) {
            float f = *static_cast<const float*>(_field.ptr);
            if (_name == "radius") out.radius = f;
            if (_name == "height") out.height = f;
        } else if (_field.kind == FieldKind::BOOL && _name == "isTrigger") {
            trigger = *static_cast<const bool*>(_field.ptr);
        }
    }
    // Stays false for a collider without an isTrigger field, which then counts as solid.
    bool trigger = false;

private:
    ColliderFields& out;
};

}  // namespace

// Component order decides, not the order of _types.
std::optional<ColliderFields> ColliderFields::Find(const GameObject& _object,
                                                   std::initializer_list<std::string_view> _types) {
    for (const auto& c : _object.Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        std::string_view name = c->TypeName();
        if (std::find(_types.begin(), _types.end(), name) == _types.end()) continue;
        ColliderFields fields;
        fields.type = name;
        ShapeFieldReader reader(fields);
        c->Fields(reader);
        // A trigger does not end the search; the next match starts with fresh fields.
        if (!reader.trigger) return fields;
    }
    return std::nullopt;
}

}  // namespace orchard
