#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/scene/field_ref.h"

namespace orchard {

enum class FieldRole {
    DATA,   // scene data: read from the scene file, with the default as declared
    STATE,  // run-time state: set only by the code; dumped and copied, never loaded
};

// The values that a scene-data field may take, stated next to the field:
//   _v.Data("maxAmount", maxAmount, AtLeast(1));
//   _v.Data("spawnTimer", spawnTimer, Above(0));
//   _v.Data("fruits", fruits, NotEmpty());
//   _v.Data("capacities", capacities, AtLeast(1).NotEmpty());
// A number field takes the bounds itself, a Vec3 field applies them to each
// coordinate; a list of numbers applies them to each element, and its element count to the list. Only the scene loader
// checks them, on the value that the component holds once its fields are read
// (a default counts too); run-time state is never range-checked.
struct FieldRange {
    static constexpr double kNone = std::numeric_limits<double>::infinity();
    double min = -kNone;
    double max = kNone;
    bool minExclusive = false;  // "above min" rather than "min or more"
    size_t minCount = 0;        // elements of a list
    size_t maxCount = std::numeric_limits<size_t>::max();

    // The same lower bound, and at most _max: Above(0).AtMost(1000).
    constexpr FieldRange AtMost(double _max) const {
        FieldRange r = *this;
        r.max = _max;
        return r;
    }
    // The same bounds, and a list that must hold at least one element.
    constexpr FieldRange NotEmpty() const {
        FieldRange r = *this;
        r.minCount = r.minCount > 0 ? r.minCount : 1;
        return r;
    }
    // The same bounds, and a list of at most _count elements.
    constexpr FieldRange AtMostElements(size_t _count) const {
        FieldRange r = *this;
        r.maxCount = _count;
        return r;
    }

    bool HasBounds() const { return min != -kNone || max != kNone; }
    bool Holds(double _value) const;
    bool HoldsCount(size_t _count) const { return _count >= minCount && _count <= maxCount; }
    // What the loader's messages say is expected: "a whole number of 1 or more",
    // "a number above 0", "a number from 0 to 1".
    std::string ExpectedValue(bool _whole) const;
    // "at least 1 element", "at most 8 elements", "from 1 to 8 elements".
    std::string ExpectedCount() const;
};

// _min or more.
constexpr FieldRange AtLeast(double _min) { return FieldRange{.min = _min}; }
// More than _min (a duration or size that something is divided by: Above(0)).
constexpr FieldRange Above(double _min) { return FieldRange{.min = _min, .minExclusive = true}; }
// From _min to _max, both included.
constexpr FieldRange Between(double _min, double _max) { return FieldRange{.min = _min, .max = _max}; }
// A list with at least one element.
constexpr FieldRange NotEmpty() { return FieldRange{}.NotEmpty(); }

// Walks the fields of a component or record. Each class lists its fields once:
//   void Fields(FieldVisitor& _v) override { Base::Fields(_v); _v.Data("coins", coins, AtLeast(0)); }
// and that list serves loading, copies, reference remapping and state dumps.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    template <class T>
    void Data(std::string_view _name, T& _field) {
        Visit(_name, MakeFieldRef(_field), FieldRole::DATA);
    }
    // Scene data with the values it may take (numbers, vectors, or lists of numbers).
    template <class T>
    void Data(std::string_view _name, T& _field, const FieldRange& _range) {
        static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, Vec3> ||
                          detail::IsVector<T>::value,
                      "a range applies to an int, a float, a Vec3 or a list");
        VisitRanged(_name, MakeFieldRef(_field), _range);
    }
    template <class T>
    void State(std::string_view _name, T& _field) {
        Visit(_name, MakeFieldRef(_field), FieldRole::STATE);
    }

    virtual void Visit(std::string_view _name, FieldRef _field, FieldRole _role) = 0;
    // A scene-data field with a range; visitors that do not check values see a plain Visit.
    virtual void VisitRanged(std::string_view _name, FieldRef _field, const FieldRange&) {
        Visit(_name, _field, FieldRole::DATA);
    }
};

namespace detail {
template <class T>
const RecordOps RecordOpsFor<T>::kOps{T::kRecordName, &RecordOpsFor<T>::Visit};
}

}  // namespace orchard
