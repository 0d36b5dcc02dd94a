/*
 * Turns names, numbers, JSON values and C++ types into the short texts that fault messages are put
 * together from. The functions keep no state between calls; Expected builds on JoinNames for short
 * lists and on EditDistance for long ones.
 */
#include "platform/data/json/load_messages.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <typeindex>

#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

namespace orchard::data {


std::string JoinNames(const std::vector<std::string>& _names, bool _quote) {
    std::string out;
    for (size_t i = 0; i < _names.size(); ++i) {
        if (i > 0) out += i + 1 == _names.size() ? " or " : ", ";
        out += _quote ? Quote(_names[i]) : _names[i];
    }
    return out;
}

namespace {

// Levenshtein distance without regard to case, kept in one row: before pass i, row[j] holds the
// edits from the first i - 1 characters of _a to the first j of _b. "Camra" to "camera" gives 1.
size_t EditDistance(std::string_view _a, std::string_view _b) {
    std::vector<size_t> row(_b.size() + 1);
    for (size_t j = 0; j <= _b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= _a.size(); ++i) {
        // The cell up and to the left, saved because row[j - 1] is already overwritten in this
        // pass.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= _b.size(); ++j) {
            size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(_a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(_b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[_b.size()];
}

}  // namespace

std::string Expected(std::string_view _what, const std::vector<std::string>& _names, std::string_view _given) {
    if (_names.empty()) return "expected " + std::string(_what) + "; there are none";
    if (_names.size() <= 12) return "expected " + std::string(_what) + ": " + JoinNames(_names, true);
    const std::string* best = nullptr;
    // One above the largest distance accepted: a name three edits away is not suggested, and of
    // equally near names the first stays.
    size_t bestDistance = 3;
    for (const std::string& n : _names) {
        size_t d = EditDistance(n, _given);
        if (d < bestDistance) {
            bestDistance = d;
            best = &n;
        }
    }
    if (best) return "expected " + std::string(_what) + ", such as " + Quote(*best);
    return "expected " + std::string(_what);
}

std::string FormatNumber(double _v) {
    char buffer[64];
    // Nine significant digits tell any two floats apart: 0.1f, widened to double, prints as
    // 0.100000001.
    std::snprintf(buffer, sizeof buffer, "%.9g", _v);
    return buffer;
}

std::string ValueText(const Json& _v) {
    std::string s = _v.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

std::string TypeLabel(const std::type_info& _type) {
    if (_type == typeid(GameObject)) return "GameObject";
    if (const ComponentRegistry::Entry* e = ComponentRegistry::Global().Find(std::type_index(_type))) return e->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(_type.name(), nullptr, nullptr, &status);
    // Copied before the free below, which the malloc'd buffer needs and which accepts the null of
    // a failed call.
    std::string name = status == 0 && demangled ? demangled : _type.name();
    std::free(demangled);
    if (name.rfind("orchard::", 0) == 0) name = name.substr(9);
    return name;
}

std::string EnumLabel(const EnumInfo& _info) {
    std::string_view name = _info.typeName;
    size_t colon = name.rfind("::");
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 2));
}

}  // namespace orchard::data
