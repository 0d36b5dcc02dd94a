/*
 * Looks through a scene's objects for the first local position, rotation or scale that is not
 * finite and returns it as text after the object's path.
 */
#include "platform/scene/finite_check.h"

#include <cmath>
#include <cstdio>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {

bool Finite(const Vec3& _v) { return std::isfinite(_v.x) && std::isfinite(_v.y) && std::isfinite(_v.z); }
bool Finite(const Quat& _q) { return std::isfinite(_q.x) && std::isfinite(_q.y) && std::isfinite(_q.z) && std::isfinite(_q.w); }

}  // namespace

std::string FirstNonFiniteTransform(const Scene& _scene) {
    for (const GameObject* o : _scene.Objects()) {
        // A removed object stays in the scene's list until ApplyRemovals.
        if (!o->IsAlive()) continue;
        const Transform& t = o->GetTransform();
        const Vec3 p = t.LocalPosition(), s = t.LocalScale();
        const Quat q = t.LocalRotation();
        if (Finite(p) && Finite(q) && Finite(s)) continue;
        // Ten numbers of at most 13 characters and the fixed words fit; the path is added outside
        // the buffer.
        char b[320];
        std::snprintf(b, sizeof b, ": position (%g, %g, %g), rotation (%g, %g, %g, %g), scale (%g, %g, %g)", double(p.x),
                      double(p.y), double(p.z), double(q.x), double(q.y), double(q.z), double(q.w), double(s.x), double(s.y),
                      double(s.z));
        return o->Path() + b;
    }
    return {};
}

}  // namespace orchard
