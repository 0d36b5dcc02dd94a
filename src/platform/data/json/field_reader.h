#pragma once

// Reading JSON values into the fields that a class lists: the scene file's
// rules and messages for every document read that way (the scene, a saved
// farm). Part of the nlohmann-json backend.

#include <cfloat>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/json/line_json.h"
#include "platform/data/scene_fault.h"
#include "platform/scene/field_visitor.h"

namespace orchard {
struct RefBase;
}

namespace orchard::data {

struct FieldEntry {
    std::string_view name;
    FieldRef ref;
    FieldRole role;
    std::optional<FieldRange> range;
};

struct FieldList final : FieldVisitor {
    std::vector<FieldEntry> fields;
    void Visit(std::string_view _name, FieldRef _field, FieldRole _role) override {
        fields.push_back({_name, _field, _role, std::nullopt});
    }
    void VisitRanged(std::string_view _name, FieldRef _field, const FieldRange& _range) override {
        fields.push_back({_name, _field, FieldRole::DATA, _range});
    }
    const FieldEntry* Find(std::string_view _name) const {
        for (const FieldEntry& f : fields)
            if (f.name == _name) return &f;
        return nullptr;
    }
    std::vector<std::string> Names(FieldRole _role) const {
        std::vector<std::string> out;
        for (const FieldEntry& f : fields)
            if (f.role == _role) out.emplace_back(f.name);
        return out;
    }
};

// Reads values of a parsed document into fields; each fault goes to the list
// with the line of the value at fault, as "file:line: what (expected what)".
class FieldReader {
public:
    // A reference read from the document: the path as written, for the
    // caller to resolve once everything is read.
    using RefHandler = std::function<void(RefBase& _ref, const RefInfo& _info, std::string _path,
                                          const std::string& _pointer, const std::string& _label)>;

    // _file: the document's name as messages give it.
    explicit FieldReader(std::string_view _file) : file(_file) {}

    void Fault(std::string_view _pointer, std::string _message);
    // A fault about a value that template copies repeat: the copies of one
    // place in the file share one message, whatever their own paths are.
    void FaultOnce(const std::string& _pointer, std::string _message);
    void TypeFault(std::string_view _pointer, const std::string& _label, const Json& _v, std::string_view _expected);

    // Plain values: false (with a fault) when _v is not one of the kind or out of range.
    bool ReadBool(const Json& _v, const std::string& _p, const std::string& _label, bool& _out);
    bool ReadString(const Json& _v, const std::string& _p, const std::string& _label, std::string& _out);
    bool ReadInt(const Json& _v, const std::string& _p, const std::string& _label, int32_t& _out,
                 int64_t _min = std::numeric_limits<int32_t>::min(), int64_t _max = std::numeric_limits<int32_t>::max());
    bool ReadFloat(const Json& _v, const std::string& _p, const std::string& _label, float& _out,
                   double _min = -FLT_MAX, double _max = FLT_MAX, std::string_view _range = {});
    bool ReadFloats(const Json& _v, const std::string& _p, const std::string& _label, float* _out, size_t _count,
                    double _min = -FLT_MAX, double _max = FLT_MAX);
    bool ReadVec3(const Json& _v, const std::string& _p, const std::string& _label, Vec3& _out);
    bool ReadColor(const Json& _v, const std::string& _p, const std::string& _label, Color& _out);
    bool ReadEnum(const Json& _v, const std::string& _p, const std::string& _label, const EnumInfo& _info, int32_t& _out);

    // One field's value; references go to _refs (without one, a reference is a fault).
    void ReadValue(FieldRef _f, const Json& _v, const std::string& _p, const std::string& _label, const RefHandler& _refs);
    // Reads the members of _object into the listed fields; _skip names members
    // that the caller reads itself. Unknown members and run-time state are faults.
    void ReadFields(const FieldList& _list, const Json& _object, const std::string& _p, const std::string& _label,
                    const std::string& _typeName, const RefHandler& _refs, std::initializer_list<std::string_view> _skip);
    // The values that the fields hold now (read from the file or left at their
    // defaults) against the ranges that their class states.
    void CheckRanges(const FieldList& _list, const std::string& _p, const std::string& _label,
                     const std::vector<std::string_view>& _skip);
    void CheckNumber(FieldRef _f, const FieldRange& _range, const std::string& _p, const std::string& _label);

protected:
    std::string file;
    LineJson doc;                     // the document, parsed by the reader's owner
    std::vector<SceneFault> faults;   // in the order found
    std::set<std::string> onceFaults;
};

}  // namespace orchard::data
