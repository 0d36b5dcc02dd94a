/*
 * Carries a Rigidbody's fields into its Bullet body. The constructor makes a body with placeholder
 * mass and an empty shape; the Apply methods then each copy one group of settings and can be
 * called again when those change. ApplyKinematic also calls ApplyMass, because mass depends on
 * whether the body is dynamic.
 */
#include "platform/physics/body_state.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_tuning.h"
#include "platform/scene/game_object.h"

namespace orchard {

using physics::ToBt;

namespace {

// Bullet damps by (1 - d) per second of simulation; our drag slows a body
// by 1 / (1 + drag * step) per step. The same per step: d = 1 - (1 + drag*step)^(-1/step).
float DampingFromDrag(float _drag, float _step) {
    // Written as negated comparisons so that NaN gives no damping too. For drag 1 and step 0.02, d
    // = 1 - 1.02^-50, about 0.63; Bullet then keeps 0.37^0.02 = 1/1.02 of the speed per step.
    if (!(_drag > 0.0f) || !(_step > 0.0f)) return 0.0f;
    double d = 1.0 - std::pow(1.0 + double(_drag) * _step, -1.0 / _step);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

}  // namespace

Rigidbody::Body::Body(Rigidbody& _rigidbody) : rigidbody(&_rigidbody) {
    // Bullet needs a shape even while no solid collider is attached.
    empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, empty.get(), btVector3(0.1f, 0.1f, 0.1f));
    ci.m_friction = physics::kFriction;
    ci.m_restitution = physics::kRestitution;
    ci.m_linearSleepingThreshold = physics::kLinearSleepThreshold;
    ci.m_angularSleepingThreshold = physics::kAngularSleepThreshold;
    rb = std::make_unique<btRigidBody>(ci);
    // No gyroscopic torque: a body carried by a turning parent would feel the
    // parent's turn through it (and it costs time for nothing in the game).
    rb->setFlags(rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    // Lets code that holds only the Bullet object find its way back here. Body cannot be copied,
    // so the address of info stays valid.
    rb->setUserPointer(&info);
    info.body = this;
}

Rigidbody::Body::~Body() = default;

void Rigidbody::Body::ApplyMass() {
    if (!IsDynamic()) {
        // Bullet takes mass 0 as immovable.
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        // Zero, negative and tiny masses become 0.001, since 0 would make a dynamic body
        // immovable; infinity and NaN become 1.
        float mass = std::isfinite(rigidbody->mass) ? std::max(rigidbody->mass, 1e-3f) : 1.0f;
        rb->setMassProps(mass, ToBt(unitInertia * mass));
    }
    rb->updateInertiaTensor();
}

// The result depends on the step length, so call this again when the fixed step changes.
void Rigidbody::Body::ApplyDamping(float _fixedStep) {
    rb->setDamping(DampingFromDrag(rigidbody->drag, _fixedStep), DampingFromDrag(rigidbody->angularDrag, _fixedStep));
}

void Rigidbody::Body::ApplyFactors() {
    // Any nonzero component locks its axis.
    auto factor = [](float _freeze) { return _freeze != 0.0f ? 0.0f : 1.0f; };
    const Vec3& r = rigidbody->freezeRotation;
    const Vec3& p = rigidbody->freezePosition;
    rb->setAngularFactor(btVector3(factor(r.x), factor(r.y), factor(r.z)));
    rb->setLinearFactor(btVector3(factor(p.x), factor(p.y), factor(p.z)));
    // A locked axis is locked at once, not only against pushes.
    rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
    rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor());
}

void Rigidbody::Body::ApplyGravity(const Vec3& _worldGravity) {
    int flags = rb->getFlags();
    if (rigidbody->useGravity) {
        rb->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(ToBt(_worldGravity));
    } else {
        // The flag keeps the world from setting its own gravity on the body; the value already
        // there has to be cleared separately.
        rb->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
}

void Rigidbody::Body::ApplyKinematic() {
    int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    // A settled body is not dynamic, so it becomes kinematic here even if the component's own flag
    // is off.
    if (!IsDynamic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    info.dynamic = IsDynamic();
    ApplyMass();
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
    // Forced, because the plain setter does not leave the states that disable deactivation. With
    // the timer at 0 the body must rest for the full time before it sleeps.
    rb->forceActivationState(ACTIVE_TAG);
    rb->setDeactivationTime(0);
}

physics::Pose Rigidbody::Body::ObjectPose() const {
    const Transform& t = rigidbody->Owner().GetTransform();
    return {t.Position(), t.Rotation()};
}

}  // namespace orchard
