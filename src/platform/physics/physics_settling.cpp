#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/physics/body_state.h"
#include "platform/physics/physics_tuning.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/scene/game_object.h"

namespace orchard {

using Body = Rigidbody::Body;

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

Body* PhysicsWorld::Impl::CarrierOf(const Body& _b) const {
    for (const Transform* t = _b.Owner().GetTransform().Parent(); t; t = t->Parent()) {
        auto it = bodyByObject.find(&t->Owner());
        if (it == bodyByObject.end()) continue;
        Body* c = it->second;
        return c->rigidbody->IsKinematic() && c->inWorld ? c : nullptr;
    }
    return nullptr;
}

void PhysicsWorld::Impl::Settle(Body& _b, Body& _carrier) {
    if (_b.settled) return;
    const bool in = _b.inWorld;
    if (in) world->removeRigidBody(_b.rb.get());
    _b.settled = true;
    _b.carrier = &_carrier;
    _b.settledParent = _b.Owner().GetTransform().Parent();
    _b.stillTime = 0.0f;
    _b.ApplyKinematic();
    _b.ApplyGravity(gravity);
    if (in) world->addRigidBody(_b.rb.get(), 1, -1);
    _b.forcePose = true;
}

void PhysicsWorld::Impl::Unsettle(Body& _b) {
    if (!_b.settled) return;
    const bool in = _b.inWorld;
    if (in) world->removeRigidBody(_b.rb.get());
    _b.settled = false;
    _b.carrier = nullptr;
    _b.settledParent = nullptr;
    _b.stillTime = 0.0f;
    _b.ApplyKinematic();  // dynamic again, at rest relative to its carrier
    _b.ApplyGravity(gravity);
    if (in) world->addRigidBody(_b.rb.get(), 1, -1);
    _b.forcePose = true;
}

void PhysicsWorld::Impl::WakePile(const Body* _carrier) {
    if (!_carrier) return;
    for (Body* b : bodies)
        if (b->settled && b->carrier == _carrier) Unsettle(*b);
}

void PhysicsWorld::Impl::UpdateSettling(float _step) {
    const float linear2 = physics::kSettleLinearSpeed * physics::kSettleLinearSpeed;
    const float angular2 = physics::kSettleAngularSpeed * physics::kSettleAngularSpeed;
    for (size_t i = 0; i < bodies.size(); ++i) {
        Body& b = *bodies[i];
        if (b.settled) {
            // Taken off its carrier (re-parented, or the carrier is no longer a kinematic body in the world).
            if (b.knocked || b.Owner().GetTransform().Parent() != b.settledParent || !b.carrier->inWorld ||
                !b.carrier->rigidbody->IsKinematic())
                Unsettle(b);
            b.knocked = false;
            continue;
        }
        if (!b.inWorld || !b.IsDynamic() || !b.rb->isActive() || b.solids.empty()) {
            b.stillTime = 0.0f;
            continue;
        }
        if (b.rb->getLinearVelocity().length2() >= linear2 || b.rb->getAngularVelocity().length2() >= angular2) {
            b.stillTime = 0.0f;
            continue;
        }
        b.stillTime += _step;
        if (b.stillTime < physics::kSettleTime || !b.Owner().GetTransform().Parent()) continue;
        if (Body* carrier = CarrierOf(b)) {
            Settle(b, *carrier);
        } else {
            b.stillTime = 0.0f;  // not carried: Bullet's own sleeping applies
        }
    }
}

}  // namespace orchard
