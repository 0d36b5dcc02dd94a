/*
 * Moves values from parsed JSON into typed fields and records each problem as a fault with file,
 * line and message instead of stopping at the first. ReadFields matches the members of an object
 * to a list of fields and gives each value to ReadValue, which chooses a reader by kind, calls
 * itself for list elements and goes back to ReadFields for records. Once the members are read,
 * CheckRanges compares what the fields hold with their stated ranges. The readers share the faults
 * list, whose growth tells ReadFields that a value failed. A JSON pointer and a readable label
 * travel along for the messages.
 */
#include "platform/data/json/field_reader.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <string>

#include "platform/data/json/load_messages.h"

namespace orchard::data {

// _pointer is the place in the JSON document, from which the line number is looked up; the label
// in the message is for the reader.
void FieldReader::Fault(std::string_view _pointer, std::string _message) {
    faults.push_back({file, doc.Line(_pointer), std::move(_message)});
}
// A fault about a value that template copies repeat: the copies of one
// place in the file share one message, whatever their own paths are.
void FieldReader::FaultOnce(const std::string& _pointer, std::string _message) {
    // insert tells whether the pointer is new. The set is keyed by pointer alone, so a second
    // message for the same place is dropped even if its words differ.
    if (onceFaults.insert(_pointer).second) Fault(_pointer, std::move(_message));
}
void FieldReader::TypeFault(std::string_view _pointer, const std::string& _label, const Json& _v, std::string_view _expected) {
    Fault(_pointer, _label + " is " + std::string(data::DescribeType(_v)) + " (expected " + std::string(_expected) + ")");
}


// Like the other readers of single values, returns false after recording a fault and then leaves
// _out as it was, so a field keeps its earlier value.
bool FieldReader::ReadBool(const Json& _v, const std::string& _p, const std::string& _label, bool& _out) {
    if (!_v.is_boolean()) {
        TypeFault(_p, _label, _v, "true or false");
        return false;
    }
    _out = _v.get<bool>();
    return true;
}

bool FieldReader::ReadString(const Json& _v, const std::string& _p, const std::string& _label, std::string& _out) {
    if (!_v.is_string()) {
        TypeFault(_p, _label, _v, "a string");
        return false;
    }
    _out = _v.get<std::string>();
    return true;
}

bool FieldReader::ReadInt(const Json& _v, const std::string& _p, const std::string& _label, int32_t& _out,
             int64_t _min, int64_t _max) {
    // Looks at how the number is stored, not at its value: 3 passes, while 3.0 is a floating-point
    // number and is refused.
    if (!_v.is_number_integer()) {
        TypeFault(_p, _label, _v, "a whole number");
        return false;
    }
    bool inRange;
    int64_t value = 0;
    if (_v.is_number_unsigned()) {
        // Compared while still unsigned, because 18446744073709551615 converted to int64_t first
        // would turn into -1.
        uint64_t u = _v.get<uint64_t>();
        inRange = u <= static_cast<uint64_t>(_max);
        value = inRange ? static_cast<int64_t>(u) : 0;
    } else {
        value = _v.get<int64_t>();
        inRange = value >= _min && value <= _max;
    }
    if (!inRange) {
        Fault(_p, _label + " " + ValueText(_v) + " is out of range (expected a whole number from " +
                      std::to_string(_min) + " to " + std::to_string(_max) + ")");
        return false;
    }
    // The cast loses nothing as long as the caller's limits lie within int32_t.
    _out = static_cast<int32_t>(value);
    return true;
}

bool FieldReader::ReadFloat(const Json& _v, const std::string& _p, const std::string& _label, float& _out,
               double _min, double _max, std::string_view _range) {
    if (!_v.is_number()) {
        TypeFault(_p, _label, _v, "a number");
        return false;
    }
    double d = _v.get<double>();
    // Tested as a double, before narrowing, so the limits apply to the number in the file and not
    // to its rounded float. Both limits are themselves allowed.
    if (!std::isfinite(d) || d < _min || d > _max) {
        // _range replaces the wording only; the limits tested are still _min and _max.
        std::string range = _range.empty() ? "a number from " + FormatNumber(_min) + " to " + FormatNumber(_max)
                                           : std::string(_range);
        Fault(_p, _label + " " + ValueText(_v) + " is out of range (expected " + range + ")");
        return false;
    }
    _out = static_cast<float>(d);
    return true;
}

// Needs exactly _count elements. On a false return _out may already hold the elements that were
// good, so callers read into a local array and copy it only on success.
bool FieldReader::ReadFloats(const Json& _v, const std::string& _p, const std::string& _label, float* _out, size_t _count,
                double _min, double _max) {
    std::string expected = "an array of " + std::to_string(_count) + " numbers";
    if (!_v.is_array() || _v.size() != _count) {
        if (_v.is_array()) {
            Fault(_p, _label + " has " + std::to_string(_v.size()) + " numbers (expected " + expected + ")");
        } else {
            TypeFault(_p, _label, _v, expected);
        }
        return false;
    }
    // The loop uses &= rather than returning early, so each bad element gets its own fault,
    // labelled for example size[2].
    bool ok = true;
    for (size_t i = 0; i < _count; ++i)
        ok &= ReadFloat(_v[i], PointerAppend(_p, i), _label + "[" + std::to_string(i) + "]", _out[i], _min, _max);
    return ok;
}

bool FieldReader::ReadVec3(const Json& _v, const std::string& _p, const std::string& _label, Vec3& _out) {
    // The local array keeps _out whole: either all three coordinates change or none does.
    float f[3];
    if (!ReadFloats(_v, _p, _label, f, 3)) return false;
    _out = {f[0], f[1], f[2]};
    return true;
}

// Accepts two notations, text and array, which both end as four floats from 0 to 1. Alpha is 1
// when it is not given.
bool FieldReader::ReadColor(const Json& _v, const std::string& _p, const std::string& _label, Color& _out) {
    static constexpr std::string_view kExpected =
        "[r, g, b] or [r, g, b, a] with each from 0 to 1, or \"#rrggbb\" or \"#rrggbbaa\"";
    if (_v.is_string()) {
        std::string s = _v.get<std::string>();
        // Length 7 is # with three pairs of digits, length 9 adds a pair for alpha. The digits are
        // checked here because std::stoi below would throw on text without any.
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   std::all_of(s.begin() + 1, s.end(), [](char _c) { return std::isxdigit(static_cast<unsigned char>(_c)); });
        if (!hex) {
            Fault(_p, _label + " " + Quote(s) + " is not a colour (expected " + std::string(kExpected) + ")");
            return false;
        }
        // Reads two hex digits as 0 to 255 and scales them to 0 to 1: "#ff8000" gives 1, 128 / 255
        // (about 0.502) and 0. The offsets 1, 3, 5 and 7 step over the # and then pair by pair.
        auto byte = [&](size_t _at) { return static_cast<float>(std::stoi(s.substr(_at, 2), nullptr, 16)) / 255.0f; };
        _out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return true;
    }
    if (!_v.is_array() || (_v.size() != 3 && _v.size() != 4)) {
        TypeFault(_p, _label, _v, kExpected);
        return false;
    }
    // The fourth value stays 1 when the array has only three elements.
    float c[4] = {1, 1, 1, 1};
    bool ok = true;
    for (size_t i = 0; i < _v.size(); ++i)
        ok &= ReadFloat(_v[i], PointerAppend(_p, i), _label + "[" + std::to_string(i) + "]", c[i], 0.0, 1.0,
                        "a colour channel from 0 to 1");
    // One bad channel leaves the whole colour unchanged, though the others have been checked and
    // reported too.
    if (ok) _out = {c[0], c[1], c[2], c[3]};
    return ok;
}

bool FieldReader::ReadEnum(const Json& _v, const std::string& _p, const std::string& _label, const EnumInfo& _info, int32_t& _out) {
    std::vector<std::string> names(_info.names.begin(), _info.names.end());
    if (!_v.is_string()) {
        TypeFault(_p, _label, _v, "a value of " + EnumLabel(_info) + ": " + JoinNames(names, true));
        return false;
    }
    std::string s = _v.get<std::string>();
    // The match is exact, including case, and the position in names becomes the stored value, the
    // same index that FieldToJson uses to write the name.
    for (size_t i = 0; i < _info.names.size(); ++i)
        if (_info.names[i] == s) {
            _out = static_cast<int32_t>(i);
            return true;
        }
    Fault(_p, _label + " " + Quote(s) + " is no value of " + EnumLabel(_info) + " (" + Expected("one of", names, s) + ")");
    return false;
}


// The results of the readers are not passed on: a caller learns of a failure from the faults list.
// As in FieldToJson, _f.kind must describe what _f.ptr points to.
void FieldReader::ReadValue(FieldRef _f, const Json& _v, const std::string& _p, const std::string& _label, const RefHandler& _refs) {
    switch (_f.kind) {
        case FieldKind::BOOL: ReadBool(_v, _p, _label, *static_cast<bool*>(_f.ptr)); break;
        case FieldKind::INT: ReadInt(_v, _p, _label, *static_cast<int32_t*>(_f.ptr)); break;
        case FieldKind::FLOAT: ReadFloat(_v, _p, _label, *static_cast<float*>(_f.ptr)); break;
        case FieldKind::STRING: ReadString(_v, _p, _label, *static_cast<std::string*>(_f.ptr)); break;
        case FieldKind::VEC2: {
            float f[2];
            if (ReadFloats(_v, _p, _label, f, 2)) *static_cast<Vec2*>(_f.ptr) = {f[0], f[1]};
            break;
        }
        case FieldKind::VEC3: ReadVec3(_v, _p, _label, *static_cast<Vec3*>(_f.ptr)); break;
        case FieldKind::QUAT: {
            Vec3 euler;
            // The angles are read into a local vector first, so a bad one leaves the rotation as
            // it was.
            if (ReadVec3(_v, _p, _label + " (Euler degrees)", euler)) *static_cast<Quat*>(_f.ptr) = Quat::FromEuler(euler);
            break;
        }
        case FieldKind::COLOR: ReadColor(_v, _p, _label, *static_cast<Color*>(_f.ptr)); break;
        case FieldKind::ENUM: ReadEnum(_v, _p, _label, _f.Enum(), *static_cast<int32_t*>(_f.ptr)); break;
        case FieldKind::OPTIONAL_VEC3: {
            auto& opt = *static_cast<std::optional<Vec3>*>(_f.ptr);
            // null is a value here and empties the optional, whereas a faulty array leaves it as
            // it was.
            if (_v.is_null()) {
                opt.reset();
            } else if (Vec3 v; ReadVec3(_v, _p, _label, v)) {
                opt = v;
            }
            break;
        }
        case FieldKind::REF: {
            auto& ref = *static_cast<RefBase*>(_f.ptr);
            if (_v.is_null()) {
                ref.SetObject(nullptr);
            } else if (_v.is_string()) {
                // The path is not looked up here: the handler receives the reference, the type it
                // needs and the text. A caller whose file has no objects to refer to passes an
                // empty handler, and a path is then a fault.
                if (_refs) {
                    _refs(ref, _f.RefType(), _v.get<std::string>(), _p, _label);
                } else {
                    Fault(_p, _label + " is a reference, which this file cannot hold (expected a plain value)");
                }
            } else {
                TypeFault(_p, _label, _v, "null or a path to an object, such as \"Player/Vehicle\", \"./Child\" or \"@Template\"");
            }
            break;
        }
        case FieldKind::LIST: {
            // Anything but an array leaves the list untouched; an empty array is accepted and
            // resizes it to 0.
            if (!_v.is_array()) {
                TypeFault(_p, _label, _v, "an array");
                break;
            }
            const ListOps& ops = _f.List();
            // The list takes the length of the array, so the file replaces the default list
            // instead of adding to it.
            ops.resize(_f.ptr, _v.size());
            // Elements are read after the one resize, so references to them stay put.
            for (size_t i = 0; i < _v.size(); ++i)
                ReadValue(ops.element(_f.ptr, i), _v[i], PointerAppend(_p, i), _label + "[" + std::to_string(i) + "]", _refs);
            break;
        }
        case FieldKind::RECORD: {
            if (!_v.is_object()) {
                TypeFault(_p, _label, _v, "an object of " + std::string(_f.Record().typeName) + " fields");
                break;
            }
            FieldList list;
            // The visit fills list with entries that point into this record, so ReadFields writes
            // straight into it.
            _f.Record().visit(_f.ptr, list);
            // The pointer and label are extended at each level, so a fault deep inside names its
            // full way, such as doors[1].width. The record's own ranges are checked in this call
            // too.
            ReadFields(list, _v, _p, _label, std::string(_f.Record().typeName), _refs, {});
            break;
        }
    }
}

// Reads the members of _object into the listed fields; _skip names members
// that the caller reads itself.
void FieldReader::ReadFields(const FieldList& _list, const Json& _object, const std::string& _p, const std::string& _label,
                const std::string& _typeName, const RefHandler& _refs, std::initializer_list<std::string_view> _skip) {
    // A field that failed to read still holds an older value, and a range message about that value
    // would mislead.
    std::vector<std::string_view> unreadable;  // fields whose value was at fault: no range check on top
    for (auto& [key, value] : _object.items()) {
        if (std::find(_skip.begin(), _skip.end(), key) != _skip.end()) continue;
        std::string p = PointerAppend(_p, key);
        // Goes by the members present in the file; a field that the file does not mention is no
        // fault and keeps its value.
        const FieldEntry* f = _list.Find(key);
        if (!f) {
            Fault(p, "unknown field " + Quote(key) + " of " + _typeName + " (" +
                         Expected("one of its fields", _list.Names(FieldRole::DATA), key) + ")");
            continue;
        }
        // Such a field is known, so it gets a message of its own, and its value is not read.
        if (f->role == FieldRole::STATE) {
            Fault(p, _typeName + "." + key + " is run-time state and cannot be set in the file (" +
                         Expected("one of its scene-data fields", _list.Names(FieldRole::DATA), key) + ")");
            continue;
        }
        // Counting faults before and after also catches those from deep inside a list or record,
        // which ReadValue does not return.
        size_t before = faults.size();
        ReadValue(f->ref, value, p, _label + "." + key, _refs);
        if (faults.size() > before) unreadable.push_back(f->name);
    }
    // Comes after the loop, so that it sees the final values, and runs even when some members were
    // at fault, so one load reports both kinds of problem.
    CheckRanges(_list, _p, _label, unreadable);
}

// The values that the fields hold now (read from the file or left at their
// defaults) against the ranges that their class states.
void FieldReader::CheckRanges(const FieldList& _list, const std::string& _p, const std::string& _label,
                 const std::vector<std::string_view>& _skip) {
    for (const FieldEntry& f : _list.fields) {
        if (!f.range || std::find(_skip.begin(), _skip.end(), f.name) != _skip.end()) continue;
        std::string p = PointerAppend(_p, f.name);
        std::string label = _label + "." + std::string(f.name);
        if (f.ref.kind == FieldKind::LIST) {
            const ListOps& ops = f.ref.List();
            size_t n = ops.size(f.ref.ptr);
            // For a list the range can limit the number of elements, their values or both. A wrong
            // count does not stop the check of the elements below.
            if (!f.range->HoldsCount(n))
                FaultOnce(p, label + (n == 0 ? " is empty" : " has " + std::to_string(n) + " elements") + " (expected " +
                                 f.range->ExpectedCount() + ")");
            if (!f.range->HasBounds()) continue;
            for (size_t i = 0; i < n; ++i)
                CheckNumber(ops.element(f.ref.ptr, i), *f.range, PointerAppend(p, i), label + "[" + std::to_string(i) + "]");
        } else {
            CheckNumber(f.ref, *f.range, p, label);
        }
    }
}

// Only reads the field: a value out of range is reported but stays as it is, neither clamped nor
// reset.
void FieldReader::CheckNumber(FieldRef _f, const FieldRange& _range, const std::string& _p, const std::string& _label) {
    double value;
    if (_f.kind == FieldKind::INT) {
        value = *static_cast<int32_t*>(_f.ptr);
    } else if (_f.kind == FieldKind::FLOAT) {
        value = *static_cast<float*>(_f.ptr);
    } else if (_f.kind == FieldKind::VEC3) {
        // A size or offset: each coordinate keeps to the range.
        Vec3& v = *static_cast<Vec3*>(_f.ptr);
        const char* axes[] = {"x", "y", "z"};
        // In the same order as axes, so that the index picks the matching letter for the message.
        float* coords[] = {&v.x, &v.y, &v.z};
        for (int i = 0; i < 3; ++i)
            if (!_range.Holds(*coords[i]))
                FaultOnce(_p, _label + "." + axes[i] + " " + FormatNumber(*coords[i]) + " is out of range (expected " +
                                  _range.ExpectedValue(false) + ")");
        return;
    } else {
        return;  // ranges bound numbers and vectors only
    }
    // Whole numbers are printed from the integer itself, not from the double used for the
    // comparison.
    std::string text = _f.kind == FieldKind::INT ? std::to_string(*static_cast<int32_t*>(_f.ptr)) : FormatNumber(value);
    if (!_range.Holds(value))
        FaultOnce(_p, _label + " " + text + " is out of range (expected " +
                          _range.ExpectedValue(_f.kind == FieldKind::INT) + ")");
}

}  // namespace orchard::data
