/*
 * Tests values against a FieldRange and words the range for messages. Both wording methods compare
 * each limit with its unlimited default and choose a phrase that leaves the open side out.
 */
#include "platform/scene/field_visitor.h"

#include <cmath>
#include <cstdio>

namespace orchard {

namespace {

// Whole bounds in full ("1000000000", not "1e+09"), others to float precision.
std::string Number(double _v) {
    char buffer[32];
    // Doubles below 1e15 hold whole numbers exactly, and their digits fit the buffer. An infinity
    // fails the second test and is printed by the other branch.
    if (_v == std::floor(_v) && std::fabs(_v) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", _v);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.9g", _v);
    }
    return buffer;
}

std::string Elements(size_t _n) { return std::to_string(_n) + (_n == 1 ? " element" : " elements"); }

}  // namespace

bool FieldRange::Holds(double _value) const {
    // NaN is refused even by a range without bounds.
    if (std::isnan(_value)) return false;
    if (minExclusive ? !(_value > min) : !(_value >= min)) return false;
    return _value <= max;
}

std::string FieldRange::ExpectedValue(bool _whole) const {
    std::string kind = _whole ? "a whole number" : "a number";
    bool low = min != -kNone;
    bool high = max != kNone;
    if (low && high && !minExclusive) return kind + " from " + Number(min) + " to " + Number(max);
    if (low && high) return kind + " above " + Number(min) + " and at most " + Number(max);
    if (low) return kind + (minExclusive ? " above " + Number(min) : " of " + Number(min) + " or more");
    if (high) return kind + " of at most " + Number(max);
    return kind;
}

std::string FieldRange::ExpectedCount() const {
    bool high = maxCount != std::numeric_limits<size_t>::max();
    if (minCount > 0 && high) return "from " + std::to_string(minCount) + " to " + Elements(maxCount);
    if (high) return "at most " + Elements(maxCount);
    // Also reached when no count limit is set, which then reads "at least 0 elements".
    return "at least " + Elements(minCount);
}

}  // namespace orchard
