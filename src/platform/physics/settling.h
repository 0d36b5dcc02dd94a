#pragma once

#include <cstddef>

#include "platform/core/vec3.h"
#include "platform/physics/rigidbody.h"

class btDiscreteDynamicsWorld;

namespace orchard::physics {

class BodyRegistry;

// A pile of bodies in a moving container is the costliest thing the world
// simulates: every body touches several others, and Bullet lets an island of
// touching bodies sleep only when all of them rest, which a pile that keeps
// being added to rarely does. A carried body that has lain still relative to
// its carrier for kSettleTime therefore becomes a kinematic part of it: the
// carrier's moves carry it exactly (as they carry a sleeping body), new
// bodies land on it as on a wall, and it costs no contacts. A body moving
// faster than kKnockSpeed that touches it wakes it alone. Its pile wakes
// (every body settled on that carrier turns dynamic again) when a body near
// it leaves the world or turns kinematic, when the carrier goes, and a body
// wakes alone when the game sets its velocity, pushes it, wakes it or
// re-parents it. To the game a settled body is a sleeping dynamic body.
class Settling {
public:
    using Body = Rigidbody::Body;

    // _gravity: the world's, read at each change.
    Settling(BodyRegistry& _registry, btDiscreteDynamicsWorld& _world, const Vec3& _gravity)
        : registry(&_registry), world(&_world), gravity(&_gravity) {}

    // After a step: carried bodies at rest settle, settled ones whose carrier
    // or parent changed wake.
    void Update(float _step);
    void Settle(Body& _b, Body& _carrier);
    void Unsettle(Body& _b);
    // Wakes every settled body that rides on _carrier.
    void WakePile(const Body* _carrier);
    // Bodies settled now (the step looks for knocks only while there are any).
    const size_t& SettledCount() const { return settledCount; }

private:
    // The kinematic body that carries _b (the nearest body up its parents), or null.
    Body* CarrierOf(const Body& _b) const;

    BodyRegistry* registry;
    btDiscreteDynamicsWorld* world;
    const Vec3* gravity;
    size_t settledCount = 0;
};

}  // namespace orchard::physics
