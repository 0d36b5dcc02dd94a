/*
 * Turns dynamic bodies that lie still on a kinematic carrier into kinematic parts of it, and back
 * again. Update adds up each loose body's still time, asks CarrierOf for a carrier once that is
 * long enough and passes both to Settle; settled bodies are checked for a reason to go back
 * through Unsettle. Those two mirror each other and keep settledCount in step with the settled
 * flags.
 */
#include "platform/physics/settling.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/body_registry.h"
#include "platform/physics/body_state.h"
#include "platform/physics/physics_tuning.h"
#include "platform/scene/game_object.h"

namespace orchard::physics {

// The search starts at the parent, so _b does not find itself. If the nearest body is dynamic or
// out of the world the result is null; bodies further up are not tried.
Settling::Body* Settling::CarrierOf(const Body& _b) const {
    const Transform* parent = _b.Owner().GetTransform().Parent();
    Body* c = parent ? registry->NearestBody(*parent) : nullptr;
    return c && c->rigidbody->IsKinematic() && c->inWorld ? c : nullptr;
}

void Settling::Settle(Body& _b, Body& _carrier) {
    if (_b.settled) return;
    const bool in = _b.inWorld;
    // Bullet files a body by its flags when it is added, so the change to kinematic is made while
    // it is out of the world.
    if (in) world->removeRigidBody(_b.rb.get());
    _b.settled = true;
    ++settledCount;
    _b.carrier = &_carrier;
    _b.settledParent = _b.Owner().GetTransform().Parent();
    _b.stillTime = 0.0f;
    _b.ApplyKinematic();
    _b.ApplyGravity(*gravity);
    if (in) world->addRigidBody(_b.rb.get(), 1, -1);
    _b.forcePose = true;
}

void Settling::Unsettle(Body& _b) {
    if (!_b.settled) return;
    const bool in = _b.inWorld;
    if (in) world->removeRigidBody(_b.rb.get());
    _b.settled = false;
    --settledCount;
    _b.carrier = nullptr;
    _b.settledParent = nullptr;
    _b.stillTime = 0.0f;
    _b.ApplyKinematic();  // dynamic again, at rest relative to its carrier
    _b.ApplyGravity(*gravity);
    if (in) world->addRigidBody(_b.rb.get(), 1, -1);
    _b.forcePose = true;
}

void Settling::WakePile(const Body* _carrier) {
    if (!_carrier) return;
    for (Body* b : registry->Bodies())
        if (b->settled && b->carrier == _carrier) Unsettle(*b);
}

void Settling::Update(float _step) {
    const float linear2 = kSettleLinearSpeed * kSettleLinearSpeed;
    const float angular2 = kSettleAngularSpeed * kSettleAngularSpeed;
    const auto& bodies = registry->Bodies();
    for (size_t i = 0; i < bodies.size(); ++i) {
        Body& b = *bodies[i];
        // The check reads through b.carrier, so WakePile must run before a carrier's Body is
        // destroyed.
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
        if (b.stillTime < kSettleTime || !b.Owner().GetTransform().Parent()) continue;
        if (Body* carrier = CarrierOf(b)) {
            Settle(b, *carrier);
        } else {
            // Starting over also means the carrier is looked up once per kSettleTime, not every
            // step.
            b.stillTime = 0.0f;  // not carried: Bullet's own sleeping applies
        }
    }
}

}  // namespace orchard::physics
