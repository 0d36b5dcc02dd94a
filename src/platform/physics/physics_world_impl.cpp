#include "platform/physics/physics_world_impl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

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

using physics::ContactTracker;
using physics::LayerTable;
using physics::ObjectInfo;
using physics::Pose;
using physics::ToBt;
using physics::ToPose;
using physics::ToVec3;
using State = Collider::ShapeState;
using Body = Rigidbody::Body;

namespace {

// Layers of the colliders inside compound shapes (a body's colliders may lie
// on different layers): Bullet asks for every pair of child shapes.
bool ChildShapesTouch(const btCollisionShape* _s0, const btCollisionShape* _s1) {
    auto* a = static_cast<const State*>(_s0->getUserPointer());
    auto* b = static_cast<const State*>(_s1->getUserPointer());
    if (!a || !b || !a->world || a->world != b->world) return true;
    return a->world->layers.Touch(a->layer, b->layer);
}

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
    gCompoundChildShapePairCallback = &ChildShapesTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesTouch;
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    // Sweep and prune: a pile carried as one keeps its order along the axes,
    // so moving it costs little (a tree re-tests every pair of moved boxes).
    broadphase = std::make_unique<physics::SweepBroadphase>(ToBt(-physics::kWorldHalfSize), ToBt(physics::kWorldHalfSize),
                                                            physics::kMaxColliders);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = physics::MakeCarryingWorld(dispatcher.get(), broadphase.get(), solver.get(), configuration.get(), moved,
                                       hookSeconds);
    filter = physics::MakePairFilter();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setGravity(ToBt(gravity));
    world->getSolverInfo().m_numIterations = physics::kSolverIterations;
    fixedStep = _scene.Settings().fixedStep;
    layers.Refresh(_scene.Settings());
}

PhysicsWorld::Impl::~Impl() {
    // Components normally leave before the world goes; whatever is left is let go.
    for (State* c : colliders) {
        if (c->object && c->object->getBroadphaseHandle()) world->removeCollisionObject(c->object.get());
        c->inWorld = false;
        c->body = nullptr;
        c->world = nullptr;
        c->id = 0;
    }
    for (Body* b : bodies) {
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
    if (!freeIds.empty()) {
        _c.id = freeIds.back();
        freeIds.pop_back();
    } else {
        _c.id = nextId++;
    }
    _c.attachEpoch = 0;
    _c.stamp = 0;
    colliders.push_back(&_c);
}

void PhysicsWorld::Impl::UnregisterCollider(State& _c) {
    if (_c.world != this) return;
    TakeOut(_c);
    Detach(_c);
    contacts.Forget(&_c, removalExits);
    colliders.erase(std::remove(colliders.begin(), colliders.end(), &_c), colliders.end());
    freeIds.push_back(_c.id);
    _c.world = nullptr;
    _c.id = 0;
    // Partners hear of the exit at once, or after the notices now being dispatched.
    if (!dispatching) {
        dispatching = true;
        DeliverNow(removalExits, fixedStep);
        dispatching = false;
    }
}

void PhysicsWorld::Impl::RegisterBody(Body& _b) {
    if (_b.world) return;
    _b.world = this;
    bodies.push_back(&_b);
    bodyByObject.emplace(&_b.Owner(), &_b);
    ++attachEpoch;
    _b.info.dynamic = _b.IsDynamic();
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
    WakePile(&_b);  // what rode on it falls
    Unsettle(_b);
    if (_b.inWorld) RemoveBody(_b);
    // Its colliders become static or join the next body up, at the next sync.
    std::vector<State*> members = _b.members;
    for (State* c : members) {
        TakeOut(*c);
        c->body = nullptr;
        c->attachEpoch = 0;
    }
    _b.members.clear();
    _b.solids.clear();
    _b.rb->setCollisionShape(_b.empty.get());
    _b.compound.reset();
    auto it = bodyByObject.find(&_b.Owner());
    if (it != bodyByObject.end() && it->second == &_b) {
        bodyByObject.erase(it);
        for (Body* other : bodies)
            if (other != &_b && &other->Owner() == &_b.Owner()) {
                bodyByObject.emplace(&other->Owner(), other);
                break;
            }
    }
    bodies.erase(std::remove(bodies.begin(), bodies.end(), &_b), bodies.end());
    writeOrder.erase(std::remove(writeOrder.begin(), writeOrder.end(), &_b), writeOrder.end());
    moved.erase(std::remove(moved.begin(), moved.end(), &_b), moved.end());
    ++attachEpoch;
    _b.world = nullptr;
}

Rigidbody* PhysicsWorld::Impl::AttachedRigidbody(State& _c) {
    if (_c.attachEpoch == attachEpoch && !ChainChanged(_c)) return _c.body ? _c.body->rigidbody : nullptr;
    for (const Transform* t = &_c.collider->Owner().GetTransform(); t; t = t->Parent()) {
        auto it = bodyByObject.find(&t->Owner());
        if (it != bodyByObject.end()) return it->second->rigidbody;
    }
    return nullptr;
}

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
    btVector3 pad(0.05f, 0.05f, 0.05f);
    WakeCallback wake;
    broadphase->aabbTest(lo - pad, hi + pad, wake);
    for (const Body* carrier : wake.piles) WakePile(carrier);
}

void PhysicsWorld::Impl::Step(float _step) {
    world->stepSimulation(_step, 0, _step);
    moved.clear();
}

State* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* _object, int _childIndex) const {
    auto* info = static_cast<const ObjectInfo*>(_object->getUserPointer());
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    if (!info->body) return nullptr;
    const auto& solids = info->body->solids;
    if (solids.size() == 1) return solids[0];
    if (_childIndex >= 0 && static_cast<size_t>(_childIndex) < solids.size()) return solids[_childIndex];
    return nullptr;
}

void PhysicsWorld::Impl::WriteBack() {
    writeOrder.clear();
    for (Body* b : bodies) {
        if (b->displaced) {
            // A ray cast in a notice put it where its transform is; the
            // simulated pose is the one to write back.
            btTransform back = ToBt(b->displacedFrom);
            b->rb->setWorldTransform(back);
            b->rb->setInterpolationWorldTransform(back);
            b->displaced = false;
        }
        b->writeBack = b->inWorld && b->IsDynamic() && b->rb->isActive() &&
                       b->Owner().GetTransform().ChangeStamp() == b->stamp;
        if (b->writeBack) writeOrder.push_back(b);
    }
    // Parents before children, so that a child's own pose is the last word.
    auto byDepth = [](const Body* _x, const Body* _y) { return _x->depth < _y->depth; };
    if (!std::is_sorted(writeOrder.begin(), writeOrder.end(), byDepth))
        std::stable_sort(writeOrder.begin(), writeOrder.end(), byDepth);
    std::vector<State*> keep;
    for (Body* b : writeOrder) {
        Transform& t = b->Owner().GetTransform();
        if (t.ChangeStamp() != b->stamp) {
            // Its parent body was just written: only its own pose is left to set.
            b->stamp = t.ChangeStamp();
        }
        keep.clear();
        for (State* c : b->members)
            if (c->collider->Owner().GetTransform().ChangeStamp() == c->stamp) keep.push_back(c);
        // The simulated pose, carried on by the moves of the game not replayed yet.
        Pose object = ToPose(b->rb->getWorldTransform()) * b->comOffset.Inverse();
        if (!b->moves.empty()) object = PendingMotion(*b) * object;
        t.SetPosition(object.position);
        t.SetRotation(object.rotation);
        b->stamp = t.ChangeStamp();
        b->localPosition = t.LocalPosition();
        b->localRotation = t.LocalRotation();
        b->expected = {t.Position(), t.Rotation()};
        const Transform* parent = t.Parent();
        b->parentSeen = parent;
        b->parentExpected = parent ? Pose{parent->Position(), parent->Rotation()} : Pose{};
        for (State* c : keep) c->stamp = c->collider->Owner().GetTransform().ChangeStamp();
    }
}

void PhysicsWorld::Impl::SetGravity(const Vec3& _g) {
    gravity = _g;
    world->setGravity(ToBt(_g));
    for (Body* b : bodies) {
        Unsettle(*b);
        b->ApplyGravity(_g);
        if (b->inWorld && b->IsDynamic()) b->rb->activate(true);
    }
}

}  // namespace orchard
