/*
 * Runs the fixed step and keeps the list of who takes part in it. Components register their state
 * here; a step then syncs transforms into Bullet, simulates, gathers contacts, dispatches the
 * notices, writes poses back and updates settling. Change stamps tie the two ends together: a
 * transform whose stamp differs from the remembered one was moved by someone else, and that move
 * wins over the simulation. Bodies and colliders belong to their components, so the lists here
 * hold plain pointers that must be dropped on unregistering.
 */
#include "platform/physics/physics_world_impl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include <chrono>

#include "platform/physics/body_state.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/carrying_world.h"
#include "platform/physics/pair_filter.h"
#include "platform/physics/physics_helpers.h"
#include "platform/physics/physics_tuning.h"
#include "platform/physics/shape_state.h"
#include "platform/physics/sweep_broadphase.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

using physics::ObjectInfo;
using physics::Pose;
using physics::ToBt;
using physics::ToPose;
using State = Collider::ShapeState;
using Body = Rigidbody::Body;

namespace {

// Layers of the colliders inside compound shapes (a body's colliders may lie
// on different layers): Bullet asks for every pair of child shapes.
bool ChildShapesTouch(const btCollisionShape* _s0, const btCollisionShape* _s1) {
    auto* a = static_cast<const State*>(_s0->getUserPointer());
    auto* b = static_cast<const State*>(_s1->getUserPointer());
    // Shapes without a state, or not of one common world, have no shared layer table to ask, so
    // they are let through.
    if (!a || !b || !a->world || a->world != b->world) return true;
    return a->world->layers.Touch(a->layer, b->layer);
}

// Wakes the dynamic bodies a box search finds, and collects the carriers of settled ones, each
// once, for the caller to wake afterwards.
struct WakeCallback final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* _proxy) override {
        auto* o = static_cast<btCollisionObject*>(_proxy->m_clientObject);
        btRigidBody* rb = btRigidBody::upcast(o);
        if (!rb) return true;
        if (!rb->isStaticOrKinematicObject()) {
            rb->activate(true);
        } else if (auto* info = static_cast<const ObjectInfo*>(rb->getUserPointer()); info && info->body && info->body->settled) {
            // Woken after the search: waking changes the broadphase.
            if (std::find(piles.begin(), piles.end(), info->body->carrier) == piles.end())
                piles.push_back(info->body->carrier);
        }
        return true;
    }
    std::vector<const Rigidbody::Body*> piles;  // carriers of settled bodies found
};

}  // namespace

PhysicsWorld::Impl::Impl(Scene& _scene) : scene(&_scene) {
    // These callbacks are globals of Bullet, shared by every world in the process; this works
    // because the function finds its world through the shapes.
    gCompoundChildShapePairCallback = &ChildShapesTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesTouch;
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    // Sweep and prune: a pile carried as one keeps its order along the axes,
    // so moving it costs little (a tree re-tests every pair of moved boxes).
    broadphase = std::make_unique<physics::SweepBroadphase>(ToBt(-physics::kWorldHalfSize), ToBt(physics::kWorldHalfSize),
                                                            physics::kMaxColliders);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = physics::MakeCarryingWorld(dispatcher.get(), broadphase.get(), solver.get(), configuration.get(),
                                       replay.Moved(), hookSeconds);
    filter = physics::MakePairFilter();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setGravity(ToBt(gravity));
    world->getSolverInfo().m_numIterations = physics::kSolverIterations;
    settling = std::make_unique<physics::Settling>(registry, *world, gravity);
    physics::SetSettledCount(*world, &settling->SettledCount());
    fixedStep = _scene.Settings().fixedStep;
    layers.Refresh(_scene.Settings());
}

// Clears the world pointer of each remaining collider and body, so that a component destroyed
// later does not try to unregister from a world that is gone.
PhysicsWorld::Impl::~Impl() {
    // Components normally leave before the world goes; whatever is left is let go.
    for (State* c : registry.Colliders()) {
        if (c->object && c->object->getBroadphaseHandle()) world->removeCollisionObject(c->object.get());
        c->inWorld = false;
        c->body = nullptr;
        c->world = nullptr;
        c->id = 0;
    }
    for (Body* b : registry.Bodies()) {
        if (b->inWorld) world->removeRigidBody(b->rb.get());
        b->inWorld = false;
        b->members.clear();
        b->solids.clear();
        b->world = nullptr;
    }
}

void PhysicsWorld::Impl::RegisterCollider(State& _c) {
    if (_c.world) return;
    _c.world = this;
    registry.AddCollider(_c);
    _c.attachEpoch = 0;
    _c.stamp = 0;
}

// A second call returns at once, because the world pointer is already cleared. The notices come
// last, since they can run game code, which then finds the collider fully removed.
void PhysicsWorld::Impl::UnregisterCollider(State& _c) {
    if (_c.world != this) return;
    TakeOut(_c);
    Detach(_c);
    contacts.Forget(_c);
    registry.RemoveCollider(_c);
    _c.world = nullptr;
    // Partners hear of the exit at once, or after the notices now being dispatched.
    contacts.DeliverRemovals(fixedStep);
}

void PhysicsWorld::Impl::RegisterBody(Body& _b) {
    if (_b.world) return;
    _b.world = this;
    registry.AddBody(_b);
    _b.info.dynamic = _b.IsDynamic();
    // The kinematic flag is cleared first and set again only if needed, so a flag left from before
    // cannot survive on a dynamic body.
    int flags = _b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!_b.IsDynamic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    _b.rb->setCollisionFlags(flags);
    _b.ApplyMass();
    _b.ApplyDamping(fixedStep);
    _b.ApplyFactors();
    _b.ApplyGravity(gravity);
    _b.shapeDirty = true;
    _b.forcePose = true;
    _b.expectedValid = false;
    _b.moves.clear();
}

void PhysicsWorld::Impl::UnregisterBody(Body& _b) {
    if (_b.world != this) return;
    settling->WakePile(&_b);  // what rode on it falls
    settling->Unsettle(_b);
    if (_b.inWorld) RemoveBody(_b);
    // Its colliders become static or join the next body up, at the next sync.
    std::vector<State*> members = _b.members;
    // Works on a copy, so the loop holds even if taking a collider out changes the body's own
    // list.
    for (State* c : members) {
        TakeOut(*c);
        c->body = nullptr;
        c->attachEpoch = 0;
    }
    _b.members.clear();
    _b.solids.clear();
    // Bullet's body keeps a bare pointer to its shape, so it gets the empty one before the
    // compound is freed.
    _b.rb->setCollisionShape(_b.empty.get());
    _b.compound.reset();
    registry.RemoveBody(_b);
    // The scratch list keeps its pointers until the next write-back, so a body removed in between
    // must be struck out.
    writeOrder.erase(std::remove(writeOrder.begin(), writeOrder.end(), &_b), writeOrder.end());
    replay.Forget(_b);
    _b.world = nullptr;
}

Rigidbody* PhysicsWorld::Impl::AttachedRigidbody(State& _c) {
    // The remembered body is good only while the epoch matches and the parent chain is unchanged;
    // otherwise the search runs afresh and its result is not stored.
    if (_c.attachEpoch == registry.AttachEpoch() && !ChainChanged(_c)) return _c.body ? _c.body->rigidbody : nullptr;
    Body* b = registry.NearestBody(_c.collider->Owner().GetTransform());
    return b ? b->rigidbody : nullptr;
}

// Bullet sorts a body by its flags when it is added, so the body leaves the world before they
// change and returns after. One that was outside stays outside.
void PhysicsWorld::Impl::BodyFlagsChanged(Body& _b) {
    bool wasIn = _b.inWorld;
    if (wasIn) RemoveBody(_b);
    _b.ApplyKinematic();
    _b.ApplyGravity(gravity);
    if (wasIn) AddBody(_b);
    _b.forcePose = true;
}

void PhysicsWorld::Impl::WakeBodiesNear(const btCollisionObject& _object) {
    if (!_object.getCollisionShape()) return;
    btVector3 lo, hi;
    _object.getCollisionShape()->getAabb(_object.getWorldTransform(), lo, hi);
    // The box grows by 0.05 units on each side, so bodies that merely rest against the object are
    // found too: an extent from 1 to 2 is searched from 0.95 to 2.05.
    btVector3 pad(0.05f, 0.05f, 0.05f);
    WakeCallback wake;
    broadphase->aabbTest(lo - pad, hi + pad, wake);
    for (const Body* carrier : wake.piles) settling->WakePile(carrier);
}

void PhysicsWorld::Impl::FixedStep(float _step) {
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    Sync(true, _step);
    auto t1 = Clock::now();
    hookSeconds = 0.0;
    // With 0 substeps Bullet advances by exactly the given time in one step, without saving up or
    // interpolating a remainder.
    world->stepSimulation(_step, 0, _step);
    // The world was handed this list when it was made; its entries are meant for one step.
    replay.Moved().clear();
    auto t2 = Clock::now();
    contacts.Gather(*dispatcher);
    auto t3 = Clock::now();
    contacts.Dispatch(_step, stepCount);
    auto t4 = Clock::now();
    WriteBack();
    settling->Update(_step);
    auto t5 = Clock::now();
    auto seconds = [](Clock::duration _d) { return std::chrono::duration<double>(_d).count(); };
    // Notices run game code: not ours, not Bullet's.
    timings.ours += seconds(t1 - t0) + seconds(t3 - t2) + seconds(t5 - t4) + hookSeconds;
    // The hooks run inside the Bullet interval, so their time moves from one account to the other:
    // a 3 ms interval with 0.5 ms of hooks counts 2.5 ms for Bullet.
    timings.bullet += seconds(t2 - t1) - hookSeconds;
    ++timings.steps;
    timings.sync += seconds(t1 - t0);
    timings.contacts += seconds(t3 - t2);
    timings.writeBack += seconds(t5 - t4);
    timings.hooks += hookSeconds;
}

void PhysicsWorld::Impl::WriteBack() {
    writeOrder.clear();
    for (Body* b : registry.Bodies()) {
        if (b->displaced) {
            // A ray cast in a notice put it where its transform is; the
            // simulated pose is the one to write back.
            btTransform back = ToBt(b->displacedFrom);
            b->rb->setWorldTransform(back);
            b->rb->setInterpolationWorldTransform(back);
            b->displaced = false;
        }
        // All bodies are judged before any is written, because writing a parent also changes its
        // children's stamps. A stamp that differs here means the game moved the object since the
        // sync, for instance in a notice, and the simulated pose is then dropped.
        b->writeBack = b->inWorld && b->IsDynamic() && b->rb->isActive() &&
                       b->Owner().GetTransform().ChangeStamp() == b->stamp;
        if (b->writeBack) writeOrder.push_back(b);
    }
    // Parents before children, so that a child's own pose is the last word.
    auto byDepth = [](const Body* _x, const Body* _y) { return _x->depth < _y->depth; };
    if (!std::is_sorted(writeOrder.begin(), writeOrder.end(), byDepth))
        std::stable_sort(writeOrder.begin(), writeOrder.end(), byDepth);
    for (Body* b : writeOrder) {
        Transform& t = b->Owner().GetTransform();
        if (t.ChangeStamp() != b->stamp) {
            // Its parent body was just written: only its own pose is left to set.
            b->stamp = t.ChangeStamp();
        }
        // Colliders nobody else has moved are noted before the body's write changes their stamps;
        // those already moved keep their old stamp, so the next sync can still see it.
        keep.clear();
        for (State* c : b->members)
            if (c->collider->Owner().GetTransform().ChangeStamp() == c->stamp) keep.push_back(c);
        // The simulated pose, carried on by the moves of the game not replayed yet.
        Pose object = ToPose(b->rb->getWorldTransform()) * b->comOffset.Inverse();
        // Bullet's pose is that of the centre of mass, so the offset has been taken off:
        // unrotated, a centre at height 5 with an offset of 1 gives an object at 4. The pending
        // moves apply in world space, hence from the left.
        if (!b->moves.empty()) object = replay.PendingMotion(*b) * object;
        t.SetPosition(object.position);
        t.SetRotation(object.rotation);
        b->stamp = t.ChangeStamp();
        b->localPosition = t.LocalPosition();
        b->localRotation = t.LocalRotation();
        // Read back from the transform, so that later comparisons are with what it really holds
        // after conversion to local values.
        b->expected = {t.Position(), t.Rotation()};
        const Transform* parent = t.Parent();
        b->parentSeen = parent;
        b->parentExpected = parent ? Pose{parent->Position(), parent->Rotation()} : Pose{};
        for (State* c : keep) c->stamp = c->collider->Owner().GetTransform().ChangeStamp();
    }
}

// Bullet's own call comes first, as it may overwrite the gravity of single bodies; the loop then
// sets each one by its own settings. Settled bodies turn dynamic and sleepers wake, since their
// rest held only under the old gravity.
void PhysicsWorld::Impl::SetGravity(const Vec3& _g) {
    gravity = _g;
    world->setGravity(ToBt(_g));
    for (Body* b : registry.Bodies()) {
        settling->Unsettle(*b);
        b->ApplyGravity(_g);
        if (b->inWorld && b->IsDynamic()) b->rb->activate(true);
    }
}

}  // namespace orchard
