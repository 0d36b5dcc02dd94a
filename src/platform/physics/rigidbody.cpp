/*
 * Holds the settings of a body and passes each change on to its Bullet counterpart. The body
 * exists from construction, so setters work before registration too; values that depend on the
 * world then use the defaults below, and registering applies them again with the world's own.
 * Setters that would move a settled body make it dynamic first, then restart its still time and
 * wake it, as Bullet does not wake a sleeper when its velocity is set.
 */
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/body_state.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/scene/scene.h"

namespace orchard {

using physics::ToBt;
using physics::ToVec3;

namespace {
constexpr float kDefaultStep = 0.02f;
const Vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
}  // namespace

Rigidbody::Rigidbody() : body(std::make_unique<Body>(*this)) {}

Rigidbody::~Rigidbody() {
    // Covers a component destroyed without its removal step; after that step the world pointer is
    // null and nothing happens.
    if (body && body->world) body->world->UnregisterBody(*body);
}

void Rigidbody::Fields(FieldVisitor& _v) {
    // Zero is excluded because Bullet takes a mass of 0 to mean a body that cannot move.
    _v.Data("mass", mass, Above(0).AtMost(1e6));
    _v.Data("useGravity", useGravity);
    _v.Data("isKinematic", isKinematic);
    _v.Data("drag", drag, Between(0, 1000));
    _v.Data("angularDrag", angularDrag, Between(0, 1000));
    _v.Data("freezeRotation", freezeRotation);
    _v.Data("freezePosition", freezePosition);
}

void Rigidbody::OnCreate() { GetScene().System<PhysicsWorld>().GetImpl().RegisterBody(*body); }

void Rigidbody::OnRemove() {
    if (body->world) body->world->UnregisterBody(*body);
}

void Rigidbody::SetMass(float _mass) {
    mass = _mass;
    body->ApplyMass();
}

Vec3 Rigidbody::Velocity() const {
    return isKinematic || body->settled ? Vec3{} : ToVec3(body->rb->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vec3& _v) {
    if (isKinematic) return;
    if (body->settled) {
        if (_v.SqrLength() == 0.0f) return;  // at rest already
        body->world->Unsettle(*body);
    }
    if (_v.SqrLength() > 0.0f) body->stillTime = 0.0f;
    // The factor scales each axis, so a frozen one gets no speed: with a factor of (1, 0, 1), a
    // velocity of (1, 2, 3) becomes (1, 0, 3).
    body->rb->setLinearVelocity(ToBt(_v) * body->rb->getLinearFactor());
    // A zero velocity stops the body but does not wake it if it sleeps.
    if (_v.SqrLength() > 0.0f) body->rb->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    return isKinematic || body->settled ? Vec3{} : ToVec3(body->rb->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vec3& _w) {
    if (isKinematic) return;
    if (body->settled) {
        if (_w.SqrLength() == 0.0f) return;
        body->world->Unsettle(*body);
    }
    if (_w.SqrLength() > 0.0f) body->stillTime = 0.0f;
    body->rb->setAngularVelocity(ToBt(_w) * body->rb->getAngularFactor());
    if (_w.SqrLength() > 0.0f) body->rb->activate(true);
}

void Rigidbody::SetKinematic(bool _kinematic) {
    if (_kinematic == isKinematic) return;
    if (body->settled) body->world->Unsettle(*body);
    isKinematic = _kinematic;
    if (body->world) {
        // A registered body may have to leave Bullet's world and come back for the change; one
        // without a world only needs its flags set.
        body->world->BodyFlagsChanged(*body);
    } else {
        body->ApplyKinematic();
    }
}

void Rigidbody::SetUseGravity(bool _useGravity) {
    if (body->settled && _useGravity) body->world->Unsettle(*body);
    useGravity = _useGravity;
    body->ApplyGravity(body->world ? body->world->gravity : kDefaultGravity);
    if (useGravity) body->rb->activate(true);
}

void Rigidbody::SetDrag(float _drag) {
    drag = _drag;
    // The damping is worked out for a step length, so it is applied again with the world's step on
    // registering.
    body->ApplyDamping(body->world ? body->world->fixedStep : kDefaultStep);
}

void Rigidbody::SetAngularDrag(float _drag) {
    angularDrag = _drag;
    body->ApplyDamping(body->world ? body->world->fixedStep : kDefaultStep);
}

void Rigidbody::SetFreezeRotation(const Vec3& _axes) {
    freezeRotation = _axes;
    body->ApplyFactors();
}

void Rigidbody::SetFreezePosition(const Vec3& _axes) {
    freezePosition = _axes;
    body->ApplyFactors();
}

// Kinematic bodies sleep inside Bullet all the time (see the carrying world); they never rest.
// A settled body (see PhysicsWorld) sleeps too.
bool Rigidbody::IsSleeping() const {
    return !isKinematic && (body->settled || body->rb->getActivationState() == ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (body->settled) body->world->Unsettle(*body);
    body->stillTime = 0.0f;
    body->rb->activate(true);
}

void Rigidbody::AddImpulse(const Vec3& _impulse) {
    if (isKinematic) return;
    if (body->settled) body->world->Unsettle(*body);
    body->stillTime = 0.0f;
    body->rb->activate(true);
    // Bullet divides the impulse by the mass: 10 on a mass of 2 adds 5 units per second along the
    // free axes. It must follow the unsettling, so that it acts on a dynamic body.
    body->rb->applyCentralImpulse(ToBt(_impulse));
}

}  // namespace orchard
