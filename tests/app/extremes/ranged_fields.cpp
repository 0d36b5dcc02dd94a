/*
 * Walks the field lists of registered components to find the numbers that carry a range, works out
 * the extreme values of each, and writes such a value into scene JSON. The collector records a
 * path of names for each field, and the JSON setters follow the same path down from a component,
 * so both sides must agree that a step ending in "[]" means a list of records. Bounds are computed
 * in the field's own number type, since a double bound may have no exact float.
 */
#include "app/extremes/ranged_fields.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/scene/component_registry.h"

namespace orchard::test {

namespace {

// Collects the ranged fields of one component, looking inside records and lists of records.
struct Collector final : FieldVisitor {
    std::string type;
    // The steps down to the record being visited; each push is matched by a pop, so sibling fields
    // start from the same prefix.
    std::vector<std::string> prefix;
    std::vector<RangedField>& out;
    Collector(std::string _type, std::vector<RangedField>& _out) : type(std::move(_type)), out(_out) {}

    void Visit(std::string_view _name, FieldRef _f, FieldRole _role) override {
        if (_role != FieldRole::DATA) return;
        if (_f.kind == FieldKind::RECORD) {
            prefix.emplace_back(_name);
            _f.Record().visit(_f.ptr, *this);
            prefix.pop_back();
        } else if (_f.kind == FieldKind::LIST) {
            // The element type shows through one element (of a throw-away component).
            if (_f.List().size(_f.ptr) == 0) _f.List().resize(_f.ptr, 1);
            // Taken only after the resize above, so that element 0 exists even when the component
            // starts with an empty list.
            FieldRef e = _f.List().element(_f.ptr, 0);
            if (e.kind != FieldKind::RECORD) return;
            prefix.push_back(std::string(_name) + "[]");
            e.Record().visit(e.ptr, *this);
            prefix.pop_back();
        }
    }
    void VisitRanged(std::string_view _name, FieldRef _f, const FieldRange& _range) override {
        if (!_range.HasBounds()) return;  // a count of elements only
        // The element kind starts as the field's own kind and is corrected below for vectors and
        // lists.
        RangedField r{type, prefix, _f.kind, _f.kind, _range};
        r.path.emplace_back(_name);
        if (_f.kind == FieldKind::VEC3) r.element = FieldKind::FLOAT;
        if (_f.kind == FieldKind::LIST) {
            // Read before the resize, so a list that starts empty is still recorded as 0.
            r.defaultCount = _f.List().size(_f.ptr);
            if (r.defaultCount == 0) _f.List().resize(_f.ptr, 1);
            r.element = _f.List().element(_f.ptr, 0).kind;
        }
        out.push_back(std::move(r));
    }
};

bool Whole(const RangedField& _f) { return _f.element == FieldKind::INT; }

// The float nearest to _bound that still lies on the allowed side of it (the loader checks the float the field holds).
double FloatAtOrAbove(double _bound, bool _exclusive) {
    float f = static_cast<float>(_bound);
    // The cast rounds to nearest and may land below the bound: 0.7 becomes about 0.69999999, so
    // the next float up is taken. An exclusive 0 gives the smallest positive float.
    if (static_cast<double>(f) < _bound || (_exclusive && static_cast<double>(f) <= _bound))
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}
double FloatAtOrBelow(double _bound) {
    float f = static_cast<float>(_bound);
    // The mirror case: 0.1 rounds up to about 0.1000000015, so the next float down is taken.
    if (static_cast<double>(f) > _bound) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

nlohmann::json Number(const RangedField& _f, double _value) {
    // Keeps the JSON number an integer, so 5 is written as 5 and not 5.0.
    if (Whole(_f)) return static_cast<int64_t>(_value);
    return _value;
}

// The field's JSON value with every number _value.
nlohmann::json ValueOf(const RangedField& _f, double _value, const nlohmann::json* _present) {
    if (_f.kind == FieldKind::VEC3) return nlohmann::json::array({Number(_f, _value), Number(_f, _value), Number(_f, _value)});
    if (_f.kind == FieldKind::LIST) {
        // A list already in the scene keeps its length; otherwise the default count is used,
        // raised to 1 so that the value appears at least once.
        size_t n = _present && _present->is_array() ? _present->size() : _f.defaultCount;
        return nlohmann::json(std::vector<nlohmann::json>(std::max<size_t>(n, 1), Number(_f, _value)));
    }
    return Number(_f, _value);
}

// Sets the field below _at, following the path from _step.
bool SetIn(nlohmann::json& _at, const RangedField& _f, size_t _step, double _value) {
    const std::string& step = _f.path[_step];
    if (_step + 1 == _f.path.size()) {
        const nlohmann::json* present = _at.contains(step) ? &_at[step] : nullptr;
        _at[step] = ValueOf(_f, _value, present);
        return true;
    }
    if (step.ends_with("[]")) {
        // A list of records that the component leaves empty gets one record of defaults to hold the value.
        std::string list = step.substr(0, step.size() - 2);
        if (!_at.contains(list) || !_at[list].is_array() || _at[list].empty())
            _at[list] = nlohmann::json::array({nlohmann::json::object()});
        for (nlohmann::json& e : _at[list]) SetIn(e, _f, _step + 1, _value);
        return true;
    }
    if (!_at.contains(step)) _at[step] = nlohmann::json::object();
    return SetIn(_at[step], _f, _step + 1, _value);
}

// Counts a component once, however many records or list elements inside it took the value, and
// descends through the children.
int SetInObject(nlohmann::json& _object, const RangedField& _f, double _value) {
    int changed = 0;
    if (_object.contains("components"))
        for (nlohmann::json& c : _object["components"])
            if (c.value("type", "") == _f.type && SetIn(c, _f, 0, _value)) ++changed;
    if (_object.contains("children"))
        for (nlohmann::json& child : _object["children"]) changed += SetInObject(child, _f, _value);
    return changed;
}

}  // namespace

std::string RangedField::Name() const {
    std::string n = type;
    for (const std::string& p : path) n += "." + p;
    return n;
}

std::vector<RangedField> RangedFields(const ComponentRegistry& _registry) {
    std::vector<RangedField> out;
    for (const std::string& name : _registry.Names()) {
        // A fresh instance for each type, because the collector may resize its empty lists.
        std::unique_ptr<Component> c = _registry.Find(name)->create();
        Collector collector(name, out);
        c->Fields(collector);
    }
    return out;
}

double LowestAllowed(const RangedField& _f) {
    const FieldRange& r = _f.range;
    if (Whole(_f)) {
        if (r.min == -FieldRange::kNone) return std::numeric_limits<int32_t>::min();
        // A minimum of 0.5 gives 1 by rounding up; an exclusive minimum of 0 stays 0 there and
        // needs the extra step to 1.
        double v = std::ceil(r.min);
        if (r.minExclusive && v <= r.min) v += 1;
        return v;
    }
    if (r.min == -FieldRange::kNone) return -std::numeric_limits<float>::max();
    return FloatAtOrAbove(r.min, r.minExclusive);
}

double HighestAllowed(const RangedField& _f) {
    const FieldRange& r = _f.range;
    if (Whole(_f)) return r.max == FieldRange::kNone ? std::numeric_limits<int32_t>::max() : std::floor(r.max);
    return r.max == FieldRange::kNone ? std::numeric_limits<float>::max() : FloatAtOrBelow(r.max);
}

// Edits the scene in place; a result of 0 means that no component of the field's type was found.
int SetEverywhere(nlohmann::json& _scene, const RangedField& _field, double _value) {
    int changed = 0;
    for (const char* section : {"objects", "templates"})
        if (_scene.contains(section))
            for (nlohmann::json& o : _scene[section]) changed += SetInObject(o, _field, _value);
    return changed;
}

}  // namespace orchard::test
