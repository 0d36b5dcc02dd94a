#pragma once

#include <cstdio>
#include <string>

#include "platform/core/vec3.h"

namespace orchard::test {

// A vector as a failure message shows it: "(x, y, z)".
inline std::string Show(const Vec3& _v) {
    char text[96];
    std::snprintf(text, sizeof(text), "(%g, %g, %g)", double(_v.x), double(_v.y), double(_v.z));
    return text;
}

// Within _tolerance units of each other.
inline bool Near(const Vec3& _a, const Vec3& _b, float _tolerance = 1e-4f) { return (_a - _b).Length() < _tolerance; }

}  // namespace orchard::test
