/*
 * Gives a volume's world-aligned bounds and compares two volumes within a tolerance, reading
 * center and half according to kind.
 */
#include "platform/navigation/nav_volume.h"

#include <algorithm>
#include <cmath>

namespace orchard {

void NavVolume::Bounds(Vec3& _min, Vec3& _max) const {
    switch (kind) {
    // The centre is the base, half.x the radius and half.y the full height.
    case Kind::CYLINDER:
        _min = {center.x - half.x, center.y, center.z - half.x};
        _max = {center.x + half.x, center.y + half.y, center.z + half.x};
        return;
    case Kind::BOX:
        _min = center - half;
        _max = center + half;
        return;
    // The square does not depend on yaw: half (3, 1, 2) gives r = 4.23.
    case Kind::ORIENTED_BOX: {
        // The same square the tile cache takes for a turned box.
        float r = 1.41f * std::max(half.x, half.z);
        _min = {center.x - r, center.y - half.y, center.z - r};
        _max = {center.x + r, center.y + half.y, center.z + r};
        return;
    }
    }
}

// Differences equal to _eps still match, and _eps serves lengths and yaw alike.
bool NavVolume::Near(const NavVolume& _o, float _eps) const {
    auto close = [_eps](const Vec3& _a, const Vec3& _b) {
        return std::fabs(_a.x - _b.x) <= _eps && std::fabs(_a.y - _b.y) <= _eps && std::fabs(_a.z - _b.z) <= _eps;
    };
    return kind == _o.kind && close(center, _o.center) && close(half, _o.half) && std::fabs(yaw - _o.yaw) <= _eps;
}

}  // namespace orchard
