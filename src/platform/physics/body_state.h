#pragma once

#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/motion.h"
#include "platform/physics/object_info.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/transform.h"

class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace orchard {

// The physics side of one Rigidbody, owned by it: the Bullet body, the shape
// made of its solid colliders, and what the sync needs to keep body and
// transform in step.
struct Rigidbody::Body {
    explicit Body(Rigidbody& _rigidbody);
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // Moved by the simulation: neither kinematic nor settled.
    bool IsDynamic() const { return !rigidbody->isKinematic && !settled; }
    // Takes the component's fields into the Bullet body. _fixedStep converts
    // drag (per second) into Bullet's damping per step.
    void ApplyMass();
    void ApplyDamping(float _fixedStep);
    void ApplyFactors();
    void ApplyGravity(const Vec3& _worldGravity);
    // Flags, mass and sleeping for the kinematic flag; clears the velocities.
    void ApplyKinematic();
    // The object's world pose, from its transform.
    physics::Pose ObjectPose() const;
    GameObject& Owner() const { return rigidbody->Owner(); }

    Rigidbody* rigidbody;
    PhysicsWorld::Impl* world = nullptr;

    // Declared before the body, which refers to them.
    std::unique_ptr<btCollisionShape> empty;     // the shape while no solid collider is in
    std::unique_ptr<btCompoundShape> compound;   // the shape of two or more solids
    std::unique_ptr<btRigidBody> rb;
    physics::ObjectInfo info;
    Vec3 unitInertia{0.1f, 0.1f, 0.1f};  // principal inertia per unit of mass

    std::vector<Collider::ShapeState*> members;  // attached colliders, in registration order
    std::vector<Collider::ShapeState*> solids;   // children of the shape, in child order
    physics::Pose comOffset;                     // the body's frame in its object's frame

    bool wanted = false;      // the object is active in the hierarchy
    bool inWorld = false;
    bool shapeDirty = true;   // the solids changed: rebuild the shape before the step
    bool forcePose = true;    // place the body from the transform at the next sync

    // The transform as last synced or written back.
    uint64_t stamp = 0;
    bool localValid = false;
    Vec3 localPosition;
    Quat localRotation;
    int depth = 0;

    // Moves by the game (of the object or of a parent), replayed on the
    // physics clock: spread over the game time in which they were made, the
    // physics trails the game by about a frame and every step moves a body
    // by what the game did in that much time, without 1-or-2-frame jerks.
    struct Move {
        double from;          // game time of the start and end of the move
        double to;
        physics::Pose delta;  // the rigid motion, world
        float done = 0.0f;    // share already replayed
    };
    std::vector<Move> moves;
    bool movesCarried = true;         // every pending move came through the parent
    physics::Pose expected;           // the object's pose as last seen or written back
    physics::Pose parentExpected;     // its parent's pose then
    const Transform* parentSeen = nullptr;
    bool expectedValid = false;
    // A ray cast between steps put the body where its transform is; the
    // physics pose comes back at the next step.
    bool displaced = false;
    physics::Pose displacedFrom;

    // This step's share of the moves, applied during the step.
    physics::Twist twist;   // velocity field of the share over the step
    physics::Pose replay;   // the share itself, world
    uint64_t replayStep = 0;       // the step that replays a motion (0: none yet)
    bool replayCarried = false;    // that motion came from a parent only
    float sweep = 0.0f;            // farthest any point of the body goes in that step, units
    Vec3 addedLinear;
    Vec3 addedAngular;
    bool writeBack = false;
    bool kinematicMover = false;   // a non-dynamic body moved in this step (islands)

    // Settling: a dynamic body carried by a kinematic one (a slice in a
    // vehicle's container) that has lain still relative to it for a while
    // rides along as a kinematic part of the carrier, costing no contacts or
    // solving, until something wakes its pile (see physics::Settling).
    bool settled = false;
    Body* carrier = nullptr;                  // the kinematic body it rests on, while settled
    const Transform* settledParent = nullptr;  // its parent when it settled
    float stillTime = 0.0f;                   // seconds at rest relative to its carrier
    bool knocked = false;                     // settled, and hit by a moving body in this step
};

}  // namespace orchard
