#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/physics/body_triggers.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/layer_table.h"
#include "platform/physics/motion.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btOverlapFilterCallback;
class btCollisionObject;
class btDiscreteDynamicsWorld;
class btVector3;

namespace orchard {

class GameObject;
class Scene;


// The working part of PhysicsWorld: the registry of bodies and colliders,
// the sync between transforms and Bullet, the step, the notices.
struct PhysicsWorld::Impl {
    explicit Impl(Scene& _scene);
    ~Impl();

    // Registration, from the components' creation and removal steps.
    void RegisterCollider(Collider::ShapeState& _state);
    void UnregisterCollider(Collider::ShapeState& _state);
    void RegisterBody(Rigidbody::Body& _body);
    void UnregisterBody(Rigidbody::Body& _body);
    Rigidbody* AttachedRigidbody(Collider::ShapeState& _state);
    // A field of the body changed at run time that needs it re-added to the world.
    void BodyFlagsChanged(Rigidbody::Body& _body);

    // Transforms -> Bullet: membership, attachment, shapes and poses. At a
    // fixed step it also turns the game's motion into velocities for the step.
    // _layers: only what a query against these layers can hit (a ray cast between steps).
    static constexpr uint32_t kAllLayers = ~0u;
    void Sync(bool _fixedStep, float _step, uint32_t _layers = kAllLayers);
    void Step(float _step);
    // After a step: carried bodies at rest settle, settled ones whose carrier
    // or parent changed wake.
    void UpdateSettling(float _step);
    void Settle(Rigidbody::Body& _b, Rigidbody::Body& _carrier);
    void Unsettle(Rigidbody::Body& _b);
    // Wakes every settled body that rides on _carrier.
    void WakePile(const Rigidbody::Body* _carrier);
    void GatherContacts();
    void Dispatch(float _step);
    void WriteBack();
    std::optional<RaycastHit> Raycast(const Vec3& _origin, const Vec3& _direction, float _maxDistance,
                                      LayerMask _mask);
    void SetGravity(const Vec3& _g);

    // The collider that a contact point or a ray hit names on _object.
    Collider::ShapeState* ColliderOf(const btCollisionObject* _object, int _childIndex) const;

    Scene* scene;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedStep = 0.02f;
    physics::LayerTable layers;

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<Rigidbody::Body*> bodies;         // registration order
    std::vector<Collider::ShapeState*> colliders; // registration order
    std::unordered_map<const GameObject*, Rigidbody::Body*> bodyByObject;
    uint64_t attachEpoch = 1;  // grows when a body comes or goes
    uint32_t nextId = 1;
    std::vector<uint32_t> freeIds;

    std::vector<Rigidbody::Body*> moved;  // bodies with a velocity field this step
    std::vector<Rigidbody::Body*> writeOrder;
    physics::ContactTracker contacts;
    physics::BodyTriggers bodyTriggers;
    std::vector<physics::ContactTracker::Event> events;
    std::vector<physics::ContactTracker::Event> removalExits;
    bool dispatching = false;
    uint64_t stepCount = 0;

    // Where the time of the steps went, seconds (for the benchmarks): our own
    // work (sync, contacts, notices, write-back, our additions inside the
    // Bullet step) and Bullet's own.
    struct Timings {
        double ours = 0.0;
        double bullet = 0.0;
        uint64_t steps = 0;
    } timings;
    double hookSeconds = 0.0;  // our additions inside the Bullet step, this step

    // The physics clock, in game time: where the replay of the game's moves
    // has got to. It trails the game by about a step and a frame.
    double clock = 0.0;
    bool clockValid = false;
    double lastSampleTime = -1.0;  // game time of the transforms seen at the last step
    double stepFrom = 0.0;         // this step covers game time stepFrom..stepTo
    double stepTo = 0.0;
    double sampleFrom = 0.0;       // moves seen now were made in sampleFrom..sampleTo
    double sampleTo = 0.0;

private:
    void SyncCollider(Collider::ShapeState& _c);
    void SyncBodyPose(Rigidbody::Body& _b, bool _fixedStep, float _step);
    void AdvanceClock(float _step);
    physics::Pose PendingMotion(const Rigidbody::Body& _b);
    physics::Pose MovePart(const physics::Pose& _delta, float _from, float _to);
    physics::Twist Screw(const physics::Pose& _share, float _step);

    // The last share computed; bodies carried together have the same moves.
    struct PartMemo {
        physics::Pose delta;
        float from = -1.0f;
        float to = -1.0f;
        physics::Pose part;
    } memo;
    struct ScrewMemo {
        physics::Pose share;
        float step = 0.0f;
        physics::Twist twist;
    } screwMemo;
    void ResolveAttachment(Collider::ShapeState& _c);
    bool ChainChanged(const Collider::ShapeState& _c) const;
    // Before an object goes into the world: a full sweep (kMaxColliders) gives
    // way to a tree, which has no limit; every object moves over in order.
    void MakeRoom();
    bool sweeping = true;  // the broadphase is still the sweep and prune
    void PutIn(Collider::ShapeState& _c);
    void TakeOut(Collider::ShapeState& _c);
    void UpdateColliderPose(Collider::ShapeState& _c);
    void RebuildBody(Rigidbody::Body& _b);
    void AddBody(Rigidbody::Body& _b);
    void RemoveBody(Rigidbody::Body& _b);
    void Detach(Collider::ShapeState& _c);
    void WakeBodiesNear(const btCollisionObject& _object);
    // The kinematic body that carries _b (the nearest body up its parents), or null.
    Rigidbody::Body* CarrierOf(const Rigidbody::Body& _b) const;
    void Deliver(const physics::ContactTracker::Event& _event, float _step);
    void Notify(Collider::ShapeState& _self, Collider::ShapeState& _other, physics::ContactTracker::Kind _kind,
                const Vec3& _point, float _step);
    void DeliverNow(std::vector<physics::ContactTracker::Event>& _events, float _step);
};

}  // namespace orchard
