#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/body_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_dispatch.h"
#include "platform/physics/layer_table.h"
#include "platform/physics/move_replay.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/settling.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btOverlapFilterCallback;
class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace orchard {

class Scene;

// The working part of PhysicsWorld: Bullet's world, the sync between
// transforms and Bullet (physics_sync.cpp) and the step, with its owning
// parts: who is in the world (physics::BodyRegistry), the replay of the
// game's moves (physics::MoveReplay), settled piles (physics::Settling) and
// the notices (physics::ContactDispatch).
struct PhysicsWorld::Impl {
    using State = Collider::ShapeState;
    using Body = Rigidbody::Body;

    explicit Impl(Scene& _scene);
    ~Impl();

    // Registration, from the components' creation and removal steps.
    void RegisterCollider(State& _state);
    void UnregisterCollider(State& _state);
    void RegisterBody(Body& _body);
    void UnregisterBody(Body& _body);
    Rigidbody* AttachedRigidbody(State& _state);
    // A field of the body changed at run time that needs it re-added to the world.
    void BodyFlagsChanged(Body& _body);
    // A settled body turns dynamic again (the game set its velocity, woke it ...).
    void Unsettle(Body& _body) { settling->Unsettle(_body); }

    // Transforms -> Bullet: membership, attachment, shapes and poses. At a
    // fixed step it also turns the game's motion into velocities for the step.
    // _layers: only what a query against these layers can hit (a ray cast between steps).
    static constexpr uint32_t kAllLayers = ~0u;
    void Sync(bool _fixedStep, float _step, uint32_t _layers = kAllLayers);
    // One fixed step: sync, Bullet's step, notices, write-back, settling.
    void FixedStep(float _step);
    std::optional<RaycastHit> Raycast(const Vec3& _origin, const Vec3& _direction, float _maxDistance,
                                      LayerMask _mask);
    void SetGravity(const Vec3& _g);

    Scene* scene;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedStep = 0.02f;
    physics::LayerTable layers;
    uint64_t stepCount = 0;

    physics::BodyRegistry registry;
    physics::MoveReplay replay;
    double hookSeconds = 0.0;  // our additions inside the Bullet step, this step

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::unique_ptr<physics::Settling> settling;
    physics::ContactDispatch contacts;

    // Where the time of the steps went, seconds (for the benchmarks): our own
    // work (sync, contacts, notices, write-back, our additions inside the
    // Bullet step) and Bullet's own.
    struct Timings {
        double ours = 0.0;
        double bullet = 0.0;
        uint64_t steps = 0;
        // Parts of ours: the sync, reading the contacts, the write-back with
        // settling, and our additions inside the Bullet step.
        double sync = 0.0;
        double contacts = 0.0;
        double writeBack = 0.0;
        double hooks = 0.0;
    } timings;

private:
    void WriteBack();
    void SyncCollider(State& _c);
    void ResolveAttachment(State& _c);
    bool ChainChanged(const State& _c) const;
    // Before an object goes into the world: a full sweep (kMaxColliders) gives
    // way to a tree, which has no limit; every object moves over in order.
    void MakeRoom();
    bool sweeping = true;  // the broadphase is still the sweep and prune
    void PutIn(State& _c);
    void TakeOut(State& _c);
    void UpdateColliderPose(State& _c);
    void RebuildBody(Body& _b);
    void AddBody(Body& _b);
    void RemoveBody(Body& _b);
    void Detach(State& _c);
    void WakeBodiesNear(const btCollisionObject& _object);

    std::vector<Body*> writeOrder;  // scratch of WriteBack
    std::vector<State*> keep;       // scratch of WriteBack
};

}  // namespace orchard
