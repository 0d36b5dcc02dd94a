#include "platform/physics/physics_world_impl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "platform/physics/body_state.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_tuning.h"
#include "platform/physics/shape_state.h"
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

// Which pairs of our objects may touch at all.
bool PairAllowed(const ObjectInfo& _a, const ObjectInfo& _b) {
    if (!_a.body && !_b.body) return false;        // static against static never
    if (_a.body == _b.body) return false;          // a body's own colliders
    if (!(_a.layers & _b.touches) || !(_b.layers & _a.touches)) return false;
    if (!_a.trigger && !_b.trigger && !_a.dynamic && !_b.dynamic) return false;  // nothing would move
    return true;
}

struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* _p0, btBroadphaseProxy* _p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(_p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(_p1->m_clientObject);
        auto* a = o0 ? static_cast<const ObjectInfo*>(o0->getUserPointer()) : nullptr;
        auto* b = o1 ? static_cast<const ObjectInfo*>(o1->getUserPointer()) : nullptr;
        if (!a || !b) return false;
        if (sweeping && a->dynamic && b->dynamic) return false;
        return PairAllowed(*a, *b);
    }
    // Set while Bullet sweeps fast bodies (continuous collision).
    bool sweeping = false;
};

}  // namespace

namespace physics {

// Bullet's world, with one addition: bodies that the game moved since the
// last step (directly or through a parent) make that move during the step.
// They take the velocity field of the motion into the solve, so they push
// what they meet, and whatever moved with them sees them at rest; after the
// integration (of a dynamic body's own velocity) the motion itself is
// applied exactly, so a pile carried by a turning parent stays in place
// however sharp the turn.
class CarryingWorld final : public btDiscreteDynamicsWorld {
public:
    CarryingWorld(btDispatcher* _dispatcher, btBroadphaseInterface* _broadphase, btConstraintSolver* _solver,
                  btCollisionConfiguration* _configuration, std::vector<Body*>& _moved, double& _hookSeconds)
        : btDiscreteDynamicsWorld(_dispatcher, _broadphase, _solver, _configuration),
          moved(&_moved),
          hookSeconds(&_hookSeconds) {}

    // Bullet's continuous collision sweeps a fast body against the others
    // where they stand at the start of the step; in a pile that moves as one
    // it would stop bodies at their neighbours. Only static and kinematic
    // things (ground, walls) stop a sweep.
    void createPredictiveContacts(btScalar _step) override {
        SweepsAgainstFixedOnly guard(*this);
        btDiscreteDynamicsWorld::createPredictiveContacts(_step);
    }

    // Kinematic bodies never wake what they touch on their own: a pile that
    // rides in a moving container rests relative to it and may sleep (the
    // replay carries it). A moved kinematic body wakes, by hand, the sleeping
    // bodies it touches that do not move with it.
    void calculateSimulationIslands() override {
        HookTimer timer(*hookSeconds);
        for (Body* k : *moved) {
            if (k->IsDynamic()) continue;
            kinematicMovers.push_back(k);
        }
        if (!kinematicMovers.empty()) {
            btDispatcher* d = getDispatcher();
            for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
                btPersistentManifold* m = d->getManifoldByIndexInternal(i);
                const btCollisionObject* o0 = m->getBody0();
                const btCollisionObject* o1 = m->getBody1();
                if (!o0->isKinematicObject() && !o1->isKinematicObject()) continue;
                if (m->getNumContacts() == 0) continue;
                WakeIfLeftBehind(o0, o1);
                WakeIfLeftBehind(o1, o0);
            }
            kinematicMovers.clear();
        }
        KinematicBodiesAsleep();
        timer.Stop();
        btDiscreteDynamicsWorld::calculateSimulationIslands();
    }

    void updateActivationState(btScalar _step) override {
        btDiscreteDynamicsWorld::updateActivationState(_step);
        HookTimer timer(*hookSeconds);
        KinematicBodiesAsleep();
    }

    void solveConstraints(btContactSolverInfo& _info) override {
        HookTimer timer(*hookSeconds);
        for (Body* b : *moved) {
            btRigidBody& rb = *b->rb;
            Vec3 linear = b->twist.VelocityAt(ToVec3(rb.getCenterOfMassPosition()));
            if (b->IsDynamic()) {
                b->addedLinear = linear;
                b->addedAngular = b->twist.angular;
                rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(linear));
                rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(b->twist.angular));
            } else {
                rb.setLinearVelocity(ToBt(linear));
                rb.setAngularVelocity(ToBt(b->twist.angular));
            }
        }
        timer.Stop();
        btDiscreteDynamicsWorld::solveConstraints(_info);
        HookTimer after(*hookSeconds);
        for (Body* b : *moved) {
            if (!b->IsDynamic()) continue;
            btRigidBody& rb = *b->rb;
            rb.setLinearVelocity(rb.getLinearVelocity() - ToBt(b->addedLinear));
            rb.setAngularVelocity(rb.getAngularVelocity() - ToBt(b->addedAngular));
        }
    }


    // Pushers (moved kinematic bodies and bodies the game set in place) get
    // predictive contacts with the dynamic bodies in their way, as Bullet's
    // own continuous collision gives fast bodies: a sphere at the other body's
    // centre is swept along the motion relative to the pusher, and the hit
    // becomes a contact that lets the gap close but not be passed.
    void performDiscreteCollisionDetection() override {
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        HookTimer timer(*hookSeconds);
        for (Body* k : *moved)
            if (k->sweep > 0.0f && !(k->IsDynamic() && k->replayCarried)) AddPushContacts(*k);
    }

    void integrateTransforms(btScalar _step) override {
        {
            SweepsAgainstFixedOnly guard(*this);
            btDiscreteDynamicsWorld::integrateTransforms(_step);
        }
        HookTimer timer(*hookSeconds);
        for (Body* b : *moved) {
            btRigidBody& rb = *b->rb;
            btTransform end = ToBt(b->replay) * rb.getWorldTransform();
            rb.setWorldTransform(end);
            rb.setInterpolationWorldTransform(end);
        }
    }

private:
    // Adds the time of our own work inside a Bullet step to the world's count.
    struct HookTimer {
        explicit HookTimer(double& _sum) : sum(&_sum), start(std::chrono::steady_clock::now()) {}
        ~HookTimer() { Stop(); }
        void Stop() {
            if (!sum) return;
            *sum += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            sum = nullptr;
        }
        double* sum;
        std::chrono::steady_clock::time_point start;
    };

    void WakeIfLeftBehind(const btCollisionObject* _kinematic, const btCollisionObject* _other) {
        auto* ki = static_cast<const ObjectInfo*>(_kinematic->getUserPointer());
        if (!ki || ki->collider || !ki->body || ki->dynamic) return;
        const Body& k = *ki->body;
        if (k.replayStep == 0 || std::find(kinematicMovers.begin(), kinematicMovers.end(), &k) == kinematicMovers.end()) return;
        auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(_other));
        if (!rb || rb->isStaticOrKinematicObject() || rb->isActive()) return;
        auto* oi = static_cast<const ObjectInfo*>(rb->getUserPointer());
        if (oi && oi->body && oi->body->replayStep == k.replayStep && SameMotion(oi->body->replay, k.replay)) return;
        rb->activate(true);
    }

    // Bullet wakes everything a non-sleeping kinematic body touches; ours
    // keep quiet (their velocities are set for every step by the sync).
    void KinematicBodiesAsleep() {
        for (int i = 0, n = getNumCollisionObjects(); i < n; ++i) {
            btCollisionObject* o = getCollisionObjectArray()[i];
            if (o->isKinematicObject() && btRigidBody::upcast(o) && o->getActivationState() != ISLAND_SLEEPING)
                o->setActivationState(ISLAND_SLEEPING);
        }
    }

    struct SweepsAgainstFixedOnly {
        explicit SweepsAgainstFixedOnly(CarryingWorld& _w)
            : filter(static_cast<PairFilter*>(_w.getPairCache()->getOverlapFilterCallback())) {
            if (filter) filter->sweeping = true;
        }
        ~SweepsAgainstFixedOnly() {
            if (filter) filter->sweeping = false;
        }
        PairFilter* filter;
    };

    struct Candidates final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* _proxy) override {
            auto* o = static_cast<btCollisionObject*>(_proxy->m_clientObject);
            btRigidBody* rb = btRigidBody::upcast(o);
            if (rb && rb != self && !rb->isStaticOrKinematicObject() && rb->hasContactResponse()) found.push_back(rb);
            return true;
        }
        const btRigidBody* self = nullptr;
        std::vector<btRigidBody*> found;
    };

    // Two bodies carried by the same parent get the same share (up to rounding).
    static bool SameMotion(const Pose& _a, const Pose& _b) {
        if ((_a.position - _b.position).SqrLength() > 1e-8f) return false;
        const Quat& p = _a.rotation;
        const Quat& q = _b.rotation;
        float same = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z) + (p.w - q.w) * (p.w - q.w);
        float flip = (p.x + q.x) * (p.x + q.x) + (p.y + q.y) * (p.y + q.y) + (p.z + q.z) * (p.z + q.z) + (p.w + q.w) * (p.w + q.w);
        return std::min(same, flip) < 1e-10f;
    }

    void AddPushContacts(Body& _pusher) {
        btRigidBody& k = *_pusher.rb;
        btBroadphaseProxy* kProxy = k.getBroadphaseHandle();
        if (!kProxy) return;
        btVector3 lo, hi;
        k.getCollisionShape()->getAabb(k.getWorldTransform(), lo, hi);
        btVector3 grow(_pusher.sweep, _pusher.sweep, _pusher.sweep);
        candidates.self = &k;
        candidates.found.clear();
        getBroadphase()->aabbTest(lo - grow, hi + grow, candidates);
        btTransform back = ToBt(_pusher.replay).inverse();
        btOverlappingPairCache* pairs = getPairCache();
        for (btRigidBody* b : candidates.found) {
            auto* info = static_cast<const ObjectInfo*>(b->getUserPointer());
            if (!info || !info->body) continue;
            const Body& other = *info->body;
            if (other.replayStep == _pusher.replayStep && SameMotion(other.replay, _pusher.replay)) continue;
            if (!b->getBroadphaseHandle() || !pairs->needsBroadphaseCollision(kProxy, b->getBroadphaseHandle())) continue;
            if (Touching(k, *b)) continue;  // the contact itself keeps it out
            btVector3 from = b->getWorldTransform().getOrigin();
            btVector3 to = back * (from + b->getLinearVelocity() * getSolverInfo().m_timeStep);
            btScalar threshold = b->getCcdMotionThreshold();
            if ((to - from).length2() <= threshold * threshold) continue;
            // The body's own shape is swept when it is convex, else a sphere inside it.
            btSphereShape sphere(std::max(b->getCcdSweptSphereRadius(), btScalar(0.001)));
            const btCollisionShape* own = b->getCollisionShape();
            const btConvexShape* cast = own->isConvex() ? static_cast<const btConvexShape*>(own) : &sphere;
            btTransform start = b->getWorldTransform();
            if (cast == &sphere) start.setBasis(btMatrix3x3::getIdentity());
            btTransform end = start;
            end.setOrigin(to);
            btCollisionWorld::ClosestConvexResultCallback hit(from, to);
            btCollisionWorld::objectQuerySingle(cast, start, end, &k, k.getCollisionShape(), k.getWorldTransform(), hit,
                                                getDispatchInfo().m_allowedCcdPenetration);
            if (!hit.hasHit() || hit.m_closestHitFraction >= 1) continue;
            btVector3 travel = (to - from) * hit.m_closestHitFraction;
            // The cast reports the hit once the shapes overlap by the allowed
            // penetration; the gap left is that much shorter.
            btScalar gap = travel.dot(-hit.m_hitNormalWorld) - getDispatchInfo().m_allowedCcdPenetration;
            if (travel.dot(-hit.m_hitNormalWorld) < 0) continue;
            gap = std::max(gap, btScalar(0));
            btVector3 onPusher = hit.m_hitPointWorld;
            btVector3 onBody = cast == &sphere ? from : onPusher - travel;
            btPersistentManifold* m = m_dispatcher1->getNewManifold(b, &k);
            m_predictiveManifolds.push_back(m);
            btManifoldPoint point(b->getWorldTransform().inverse() * onBody, k.getWorldTransform().inverse() * onPusher,
                                  hit.m_hitNormalWorld, gap);
            btManifoldPoint& added = m->getContactPoint(m->addManifoldPoint(point, true));
            added.m_combinedRestitution = 0;
            added.m_combinedFriction = btClamped(b->getFriction() * k.getFriction(), btScalar(-10), btScalar(10));
            added.m_positionWorldOnA = onBody;
            added.m_positionWorldOnB = onPusher;
            b->activate(true);
        }
    }

    bool Touching(btCollisionObject& _a, btCollisionObject& _b) {
        btBroadphasePair* pair = getPairCache()->findPair(_a.getBroadphaseHandle(), _b.getBroadphaseHandle());
        if (!pair || !pair->m_algorithm) return false;
        touching.resizeNoInitialize(0);
        pair->m_algorithm->getAllContactManifolds(touching);
        for (int i = 0; i < touching.size(); ++i)
            if (touching[i]->getNumContacts() > 0) return true;
        return false;
    }

    std::vector<Body*>* moved;
    double* hookSeconds;
    std::vector<const Body*> kinematicMovers;
    btManifoldArray touching;
    Candidates candidates;
};

}  // namespace physics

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
        if (btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(uint32_t _mask, const PhysicsWorld::Impl& _impl) : mask(_mask), impl(&_impl) {}

    bool needsCollision(btBroadphaseProxy* _proxy) const override {
        auto* o = static_cast<btCollisionObject*>(_proxy->m_clientObject);
        auto* info = o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr;
        return info && !info->trigger && (info->layers & mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& _r, bool _normalInWorldSpace) override {
        int child = _r.m_localShapeInfo ? _r.m_localShapeInfo->m_triangleIndex : -1;
        State* c = impl->ColliderOf(_r.m_collisionObject, child);
        if (!c || c->trigger || !(LayerTable::Bit(c->layer) & mask)) return m_closestHitFraction;
        if (_r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = _r.m_hitFraction;
        m_collisionObject = _r.m_collisionObject;
        hit = c;
        normal = _normalInWorldSpace ? _r.m_hitNormalLocal
                                     : _r.m_collisionObject->getWorldTransform().getBasis() * _r.m_hitNormalLocal;
        return _r.m_hitFraction;
    }

    uint32_t mask;
    const PhysicsWorld::Impl* impl;
    State* hit = nullptr;
    btVector3 normal{0, 0, 0};
};

bool SamePose(const Pose& _a, const Pose& _b) {
    if (!ApproxEqual(_a.position, _b.position)) return false;
    float dot = _a.rotation.x * _b.rotation.x + _a.rotation.y * _b.rotation.y + _a.rotation.z * _b.rotation.z +
                _a.rotation.w * _b.rotation.w;
    return std::abs(dot) > 1.0f - 1e-7f;
}

// How far any point of _body goes under the rigid motion _motion (world).
float SweepOf(const btRigidBody& _body, const Pose& _motion) {
    btVector3 lo, hi;
    _body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    float radius = static_cast<float>(((hi - lo) * 0.5f).length());
    Vec3 c = ToVec3(_body.getCenterOfMassPosition());
    float travel = (_motion.rotation * c + _motion.position - c).Length();
    float w = std::clamp(std::abs(_motion.rotation.w), 0.0f, 1.0f);
    float chord = 2.0f * std::sqrt(std::max(0.0f, 1.0f - w * w));  // 2 sin(angle / 2)
    return travel + chord * radius;
}

int DepthOf(const Transform& _t) {
    int depth = 0;
    for (const Transform* p = _t.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

// The pose of a solid relative to its body's object.
Pose RelativePose(const State& _c) {
    if (&_c.body->Owner() == &_c.collider->Owner())
        return {_c.center.Scaled(_c.params.scale) + _c.shift, Quat::Identity()};
    return _c.PoseRelativeTo(_c.body->ObjectPose());
}

}  // namespace

PhysicsWorld::Impl::Impl(Scene& _scene) : scene(&_scene) {
    gCompoundChildShapePairCallback = &ChildShapesTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesTouch;
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    // Sweep and prune: a pile carried as one keeps its order along the axes,
    // so moving it costs little (a tree re-tests every pair of moved boxes).
    broadphase = std::make_unique<btAxisSweep3>(ToBt(-physics::kWorldHalfSize), ToBt(physics::kWorldHalfSize),
                                                physics::kMaxColliders);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<physics::CarryingWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                     configuration.get(), moved, hookSeconds);
    filter = std::make_unique<PairFilter>();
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

// ---- registration ----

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

// ---- transforms -> Bullet ----

void PhysicsWorld::Impl::Sync(bool _fixedStep, float _step) {
    if (_fixedStep) {
        ++stepCount;
        AdvanceClock(_step);
    }
    const SceneSettings& settings = scene->Settings();
    if (settings.fixedStep != fixedStep) {
        fixedStep = settings.fixedStep;
        for (Body* b : bodies) b->ApplyDamping(fixedStep);
    }
    if (layers.Refresh(settings))
        for (Body* b : bodies) b->shapeDirty = true;

    for (Body* b : bodies) {
        b->wanted = b->Owner().ActiveInHierarchy();
        if (!b->wanted && b->inWorld) RemoveBody(*b);
    }
    for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i]);
    for (Body* b : bodies) {
        if (!b->wanted) continue;
        if (b->shapeDirty) RebuildBody(*b);
        if (!b->inWorld) AddBody(*b);
        SyncBodyPose(*b, _fixedStep, _step);
    }
}

void PhysicsWorld::Impl::SyncCollider(State& _c) {
    Collider& col = *_c.collider;
    GameObject& o = col.Owner();
    if (!col.Enabled() || !o.ActiveInHierarchy()) {
        if (_c.inWorld) TakeOut(_c);
        return;
    }
    Transform& t = o.GetTransform();
    uint64_t stamp = t.ChangeStamp();
    Vec3 center = col.Center();
    bool moved = stamp != _c.stamp || !(center == _c.center);
    bool onOwnBody = _c.body && &_c.body->Owner() == &o;
    if (_c.attachEpoch != attachEpoch || (moved && !onOwnBody && ChainChanged(_c))) ResolveAttachment(_c);

    int layer = o.Layer();
    bool trigger = col.IsTrigger();
    Vec3 scale = moved || !_c.params.valid ? t.LossyScale() : _c.params.scale;
    ShapeParams params = _c.CurrentParams(scale, _c.body && !trigger);
    bool rebuild = !(params == _c.params);
    bool refile = layer != _c.layer || trigger != _c.trigger || _c.layersRevision != layers.Revision();
    if (rebuild || refile) {
        TakeOut(_c);
        _c.layer = layer;
        _c.trigger = trigger;
        _c.layersRevision = layers.Revision();
    }
    _c.center = center;
    _c.stamp = stamp;
    if (rebuild) _c.BuildShape(params);
    if (!_c.shape) return;
    if (!_c.inWorld) {
        PutIn(_c);
    } else if (moved) {
        UpdateColliderPose(_c);
    }
}

bool PhysicsWorld::Impl::ChainChanged(const State& _c) const {
    if (_c.chainLength == 0) return true;
    const Transform* t = &_c.collider->Owner().GetTransform();
    for (uint8_t i = 0; i < _c.chainLength; ++i) {
        if (t != _c.chain[i]) return true;
        if (i + 1 < _c.chainLength) t = t->Parent();
    }
    // Without a body the chain reaches the root, which must still be one.
    return !_c.body && t->Parent() != nullptr;
}

void PhysicsWorld::Impl::ResolveAttachment(State& _c) {
    Body* found = nullptr;
    uint8_t n = 0;
    bool overflow = false;
    for (const Transform* t = &_c.collider->Owner().GetTransform(); t; t = t->Parent()) {
        if (n < _c.chain.size()) {
            _c.chain[n++] = t;
        } else {
            overflow = true;
        }
        auto it = bodyByObject.find(&t->Owner());
        if (it != bodyByObject.end()) {
            found = it->second;
            break;
        }
    }
    _c.chainLength = overflow ? 0 : n;
    _c.attachEpoch = attachEpoch;
    if (found == _c.body) return;
    TakeOut(_c);
    Detach(_c);
    _c.body = found;
    if (found) found->members.push_back(&_c);
}

void PhysicsWorld::Impl::Detach(State& _c) {
    if (!_c.body) return;
    auto& m = _c.body->members;
    m.erase(std::remove(m.begin(), m.end(), &_c), m.end());
    _c.body = nullptr;
}

void PhysicsWorld::Impl::PutIn(State& _c) {
    if (_c.inWorld || !_c.shape) return;
    _c.inWorld = true;
    if (_c.body && !_c.trigger) {
        _c.relative = RelativePose(_c);
        _c.body->shapeDirty = true;
        return;
    }
    if (!_c.object) {
        _c.object = std::make_unique<btCollisionObject>();
        _c.object->setUserPointer(&_c.info);
        _c.object->setFriction(physics::kFriction);
        _c.object->setRestitution(physics::kRestitution);
    }
    _c.object->setCollisionShape(_c.shape.get());
    int flags = _c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (_c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    _c.object->setCollisionFlags(flags);
    _c.info = ObjectInfo{_c.body, &_c, LayerTable::Bit(_c.layer), layers.TouchMask(_c.layer), _c.trigger, false};
    btTransform pose = ToBt(_c.WorldPose());
    _c.object->setWorldTransform(pose);
    _c.object->setInterpolationWorldTransform(pose);
    world->addCollisionObject(_c.object.get(), 1, -1);
    if (!_c.body && !_c.trigger) {
        // Static ground needs no checks against sleeping bodies; those on it wake.
        _c.object->forceActivationState(ISLAND_SLEEPING);
        WakeBodiesNear(*_c.object);
    } else {
        _c.object->forceActivationState(DISABLE_DEACTIVATION);
    }
}

void PhysicsWorld::Impl::TakeOut(State& _c) {
    if (!_c.inWorld) return;
    _c.inWorld = false;
    _c.childIndex = -1;
    if (_c.object && _c.object->getBroadphaseHandle()) {
        if (!_c.body && !_c.trigger) WakeBodiesNear(*_c.object);
        world->removeCollisionObject(_c.object.get());
        return;
    }
    if (Body* b = _c.body) {
        // One of the body's solids: the shape is rebuilt before the next step.
        if (b->inWorld) RemoveBody(*b);
        b->rb->setCollisionShape(b->empty.get());
        b->compound.reset();
        b->solids.clear();
        for (State* m : b->members) m->childIndex = -1;
        b->shapeDirty = true;
    }
}

void PhysicsWorld::Impl::UpdateColliderPose(State& _c) {
    if (_c.body && !_c.trigger) {
        Pose rel = RelativePose(_c);
        if (SamePose(rel, _c.relative)) return;
        _c.relative = rel;
        Body& b = *_c.body;
        if (b.solids.size() == 1 && b.solids[0] == &_c) {
            b.comOffset = rel;
            b.forcePose = true;
        } else if (b.compound && _c.childIndex >= 0) {
            b.compound->updateChildTransform(_c.childIndex, ToBt(b.comOffset.Inverse() * rel));
        } else {
            b.shapeDirty = true;
        }
        return;
    }
    if (!_c.object) return;
    bool staticSolid = !_c.body && !_c.trigger;
    if (staticSolid) WakeBodiesNear(*_c.object);
    btTransform pose = ToBt(_c.WorldPose());
    _c.object->setWorldTransform(pose);
    _c.object->setInterpolationWorldTransform(pose);
    world->updateSingleAabb(_c.object.get());
    if (staticSolid) WakeBodiesNear(*_c.object);
}

void PhysicsWorld::Impl::RebuildBody(Body& _b) {
    if (_b.inWorld) RemoveBody(_b);
    _b.rb->setCollisionShape(_b.empty.get());
    _b.compound.reset();
    _b.solids.clear();
    for (State* c : _b.members) {
        c->childIndex = -1;
        if (c->inWorld && !c->trigger && c->shape) _b.solids.push_back(c);
    }
    uint32_t layerBits = 0;
    uint32_t touches = 0;
    for (State* c : _b.solids) {
        layerBits |= LayerTable::Bit(c->layer);
        touches |= layers.TouchMask(c->layer);
    }
    btCollisionShape* shape = _b.empty.get();
    if (_b.solids.empty()) {
        _b.comOffset = Pose{};
        _b.unitInertia = {0.1f, 0.1f, 0.1f};
    } else if (_b.solids.size() == 1) {
        State* c = _b.solids[0];
        c->childIndex = 0;
        _b.comOffset = c->relative;
        shape = c->shape.get();
        btVector3 inertia;
        shape->calculateLocalInertia(1.0f, inertia);
        _b.unitInertia = ToVec3(inertia);
    } else {
        // Centre of mass and principal axes from the children, weighted by volume.
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(_b.solids.size()));
        std::vector<btScalar> masses;
        btScalar total = 0;
        for (State* c : _b.solids) {
            compound->addChildShape(ToBt(c->relative), c->shape.get());
            btVector3 lo, hi;
            c->shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 e = hi - lo;
            btScalar volume = std::max(btScalar(1e-6), e.x() * e.y() * e.z());
            masses.push_back(volume);
            total += volume;
        }
        for (btScalar& m : masses) m /= total;
        btTransform principal;
        btVector3 inertia;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        _b.comOffset = ToPose(principal);
        Pose toBody = _b.comOffset.Inverse();
        for (size_t i = 0; i < _b.solids.size(); ++i) {
            compound->updateChildTransform(static_cast<int>(i), ToBt(toBody * _b.solids[i]->relative), false);
            _b.solids[i]->childIndex = static_cast<int>(i);
        }
        compound->recalculateLocalAabb();
        _b.unitInertia = ToVec3(inertia);
        shape = compound.get();
        _b.compound = std::move(compound);
    }
    _b.rb->setCollisionShape(shape);
    _b.info.layers = layerBits;
    _b.info.touches = touches;
    _b.info.dynamic = _b.IsDynamic();
    _b.ApplyMass();
    if (_b.solids.empty()) {
        _b.rb->setCcdMotionThreshold(0);
    } else {
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 half = (hi - lo) * 0.5f;
        btScalar smallest = std::min({half.x(), half.y(), half.z()});
        _b.rb->setCcdMotionThreshold(physics::kCcdThresholdFraction * smallest);
        _b.rb->setCcdSweptSphereRadius(physics::kCcdRadiusFraction * smallest);
    }
    _b.shapeDirty = false;
    _b.forcePose = true;
}

void PhysicsWorld::Impl::AddBody(Body& _b) {
    if (_b.inWorld || !_b.wanted) return;
    world->addRigidBody(_b.rb.get(), 1, -1);
    _b.ApplyGravity(gravity);
    _b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveBody(Body& _b) {
    if (!_b.inWorld) return;
    // What rests on it must not hang in the air asleep.
    if (!_b.solids.empty()) WakeBodiesNear(*_b.rb);
    world->removeRigidBody(_b.rb.get());
    _b.inWorld = false;
}

void PhysicsWorld::Impl::AdvanceClock(float _step) {
    const Time& time = scene->GetTime();
    double dt = std::max(double(time.deltaTime), 1e-6);
    double seen = time.time - time.deltaTime;  // the game time of the transforms as they are now
    if (!clockValid) {
        clock = seen - (_step + dt);
        lastSampleTime = seen - dt;
        clockValid = true;
    }
    sampleFrom = std::min(lastSampleTime, seen);
    sampleTo = seen;
    stepFrom = clock;
    double to = clock + _step;
    if (to > seen) to = seen;                                        // never ahead of the game
    if (seen - to > 3.0 * _step + 2.0 * dt) to = seen - (_step + dt);  // after a stall
    stepTo = std::max(to, stepFrom);
    clock = stepTo;
    lastSampleTime = seen;
}

Pose PhysicsWorld::Impl::MovePart(const Pose& _delta, float _from, float _to) {
    auto same = [](const Pose& _a, const Pose& _b) {
        return _a.position == _b.position && _a.rotation == _b.rotation;
    };
    if (memo.from == _from && memo.to == _to && same(memo.delta, _delta)) return memo.part;
    Pose part = _from <= 0.0f ? physics::Power(_delta, _to)
                              : physics::Power(_delta, _to) * physics::Power(_delta, _from).Inverse();
    memo = {_delta, _from, _to, part};
    return part;
}

physics::Twist PhysicsWorld::Impl::Screw(const Pose& _share, float _step) {
    if (screwMemo.step == _step && screwMemo.share.position == _share.position &&
        screwMemo.share.rotation == _share.rotation)
        return screwMemo.twist;
    screwMemo = {_share, _step, physics::ScrewOf(_share, _step)};
    return screwMemo.twist;
}

Pose PhysicsWorld::Impl::PendingMotion(const Body& _b) {
    Pose pending;
    for (const Body::Move& m : _b.moves) pending = MovePart(m.delta, m.done, 1.0f) * pending;
    return pending;
}

void PhysicsWorld::Impl::SyncBodyPose(Body& _b, bool _fixedStep, float _step) {
    Transform& t = _b.Owner().GetTransform();
    uint64_t stamp = t.ChangeStamp();
    bool changed = stamp != _b.stamp;
    auto place = [&](const Pose& _object) {
        btTransform pose = ToBt(_object * _b.comOffset);
        _b.rb->setWorldTransform(pose);
        _b.rb->setInterpolationWorldTransform(pose);
    };
    if (!_fixedStep) {
        // Between steps (a ray cast): the body stands where its transform is,
        // until the next step takes up its physics pose again.
        if (_b.forcePose && _b.moves.empty() && !changed) {
            place(_b.ObjectPose());
            _b.forcePose = false;
        } else if (changed || _b.forcePose || !_b.moves.empty()) {
            if (!_b.displaced) {
                _b.displacedFrom = ToPose(_b.rb->getWorldTransform());
                _b.displaced = true;
            }
            place(_b.ObjectPose());
        } else {
            return;
        }
        if (_b.inWorld) world->updateSingleAabb(_b.rb.get());
        return;
    }
    if (_b.displaced) {
        btTransform back = ToBt(_b.displacedFrom);
        _b.rb->setWorldTransform(back);
        _b.rb->setInterpolationWorldTransform(back);
        _b.displaced = false;
    }
    if (changed) {
        Pose now{t.Position(), t.Rotation()};
        const Transform* parent = t.Parent();
        Vec3 lp = t.LocalPosition();
        Quat lr = t.LocalRotation();
        bool localSame = _b.localValid && lp == _b.localPosition && lr == _b.localRotation;
        Pose delta;
        bool carried = false;
        if (localSame && parent && parent == _b.parentSeen) {
            // Through the parent: the same move for every body it carries.
            Pose parentNow{parent->Position(), parent->Rotation()};
            delta = parentNow * _b.parentExpected.Inverse();
            _b.parentExpected = parentNow;
            carried = true;
        } else {
            delta = now * _b.expected.Inverse();
            _b.parentSeen = parent;
            _b.parentExpected = parent ? Pose{parent->Position(), parent->Rotation()} : Pose{};
        }
        bool jump = !_b.expectedValid || !physics::TwistBetween(_b.expected, now, 1.0f);
        _b.expected = now;
        _b.expectedValid = true;
        _b.stamp = stamp;
        _b.localPosition = lp;
        _b.localRotation = lr;
        _b.localValid = true;
        _b.depth = DepthOf(t);
        if (jump) {
            // A jump: the body is simply put there.
            _b.moves.clear();
            _b.forcePose = true;
            _b.rb->activate(true);
        } else if (!physics::IsIdentity(delta)) {
            if (_b.moves.empty()) _b.movesCarried = true;
            _b.movesCarried = _b.movesCarried && carried;
            _b.moves.push_back({sampleFrom, sampleTo, delta, 0.0f});
        }
    }
    if (_b.forcePose) {
        // Placed anew (a new shape, a new kind): where the physics has it now.
        place(_b.moves.empty() ? _b.ObjectPose() : PendingMotion(_b).Inverse() * _b.ObjectPose());
        _b.forcePose = false;
    }
    if (_b.moves.empty()) {
        if (!_b.IsDynamic()) {
            // Standing still: no push from last step's motion.
            _b.rb->setLinearVelocity(btVector3(0, 0, 0));
            _b.rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        return;
    }
    Pose share;
    for (Body::Move& m : _b.moves) {
        float f = m.to > m.from ? static_cast<float>(std::clamp((stepTo - m.from) / (m.to - m.from), 0.0, 1.0))
                                : (stepTo >= m.to ? 1.0f : 0.0f);
        if (f <= m.done) continue;
        share = MovePart(m.delta, m.done, f) * share;
        m.done = f;
    }
    bool carried = _b.movesCarried;
    std::erase_if(_b.moves, [](const Body::Move& _m) { return _m.done >= 1.0f; });
    if (_b.moves.empty()) _b.movesCarried = true;
    if (physics::IsIdentity(share) || !_b.inWorld) {
        if (!_b.IsDynamic()) {
            _b.rb->setLinearVelocity(btVector3(0, 0, 0));
            _b.rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        return;
    }
    Pose start = ToPose(_b.rb->getWorldTransform());
    if (_b.IsDynamic() && carried) {
        // Carried by a parent: the body keeps its motion relative to the carrier.
        btQuaternion turn = ToBt(share.rotation);
        _b.rb->setLinearVelocity(quatRotate(turn, _b.rb->getLinearVelocity()));
        _b.rb->setAngularVelocity(quatRotate(turn, _b.rb->getAngularVelocity()));
    }
    // A share larger than a step's worth of motion (a catch-up) is a jump.
    Vec3 c = start.position;
    float travel = (share.rotation * c + share.position - c).Length();
    float turn = 2.0f * std::acos(std::min(1.0f, std::abs(share.rotation.w)));
    if (travel > physics::kMaxStepTravel || turn > physics::kMaxStepTurnDegrees * 0.01745329f) {
        btTransform end = ToBt(share * start);
        _b.rb->setWorldTransform(end);
        _b.rb->setInterpolationWorldTransform(end);
        _b.rb->activate(true);
        return;
    }
    _b.twist = Screw(share, _step);
    _b.replay = share;
    _b.replayCarried = carried;
    _b.sweep = SweepOf(*_b.rb, share);
    _b.replayStep = stepCount;
    moved.push_back(&_b);
    // A body the game set in place wakes up; a carried one sleeps on if it sleeps.
    if (_b.IsDynamic() && !carried) _b.rb->activate(true);
}

void PhysicsWorld::Impl::WakeBodiesNear(const btCollisionObject& _object) {
    if (!_object.getCollisionShape()) return;
    btVector3 lo, hi;
    _object.getCollisionShape()->getAabb(_object.getWorldTransform(), lo, hi);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    WakeCallback wake;
    broadphase->aabbTest(lo - pad, hi + pad, wake);
}

// ---- the step ----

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

void PhysicsWorld::Impl::GatherContacts() {
    contacts.BeginStep();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        auto* i0 = static_cast<const ObjectInfo*>(o0->getUserPointer());
        auto* i1 = static_cast<const ObjectInfo*>(o1->getUserPointer());
        if (!i0 || !i1) continue;
        bool trigger = i0->trigger || i1->trigger;
        // Points of one child pair are reported together, with the deepest one.
        int last0 = INT_MIN, last1 = INT_MIN;
        State* c0 = nullptr;
        State* c1 = nullptr;
        float best = 0.0f;
        Vec3 point;
        auto flush = [&] {
            if (c0 && c1) contacts.Report(c0, c0->id, c1, c1->id, trigger, best, point);
        };
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            int k0 = i0->collider ? -1 : p.m_index0;
            int k1 = i1->collider ? -1 : p.m_index1;
            if (k0 != last0 || k1 != last1) {
                flush();
                c0 = ColliderOf(o0, k0);
                c1 = ColliderOf(o1, k1);
                last0 = k0;
                last1 = k1;
                best = 1e30f;
            }
            float d = p.getDistance();
            if (d < best) {
                best = d;
                point = ToVec3((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            }
        }
        flush();
    }
    events.clear();
    contacts.EndStep(events);
}

// ---- notices ----

void PhysicsWorld::Impl::Dispatch(float _step) {
    dispatching = true;
    for (size_t i = 0; i < events.size(); ++i) Deliver(events[i], _step);
    DeliverNow(removalExits, _step);
    dispatching = false;
}

void PhysicsWorld::Impl::DeliverNow(std::vector<ContactTracker::Event>& _events, float _step) {
    while (!_events.empty()) {
        std::vector<ContactTracker::Event> batch;
        batch.swap(_events);
        for (const auto& e : batch) Deliver(e, _step);
    }
}

void PhysicsWorld::Impl::Deliver(const ContactTracker::Event& _e, float _step) {
    State& a = *_e.a;
    State& b = *_e.b;
    if (_e.kind == ContactTracker::Kind::TRIGGER_EXIT) {
        // An exit reaches each side that had the enter and is still there,
        // also when the other side was removed meanwhile.
        if (_e.notifyA && a.collider->IsAlive()) Notify(a, b, _e.kind, _e.point, _step);
        if (_e.notifyB && b.collider->IsAlive()) Notify(b, a, _e.kind, _e.point, _step);
        return;
    }
    if (!a.collider->IsAlive() || !b.collider->IsAlive()) return;
    contacts.MarkEntered(_e, true);
    Notify(a, b, _e.kind, _e.point, _step);
    if (!a.collider->IsAlive() || !b.collider->IsAlive()) return;
    contacts.MarkEntered(_e, false);
    Notify(b, a, _e.kind, _e.point, _step);
}

void PhysicsWorld::Impl::Notify(State& _self, State& _other, ContactTracker::Kind _kind, const Vec3& _point,
                                float _step) {
    GameObject* targets[2] = {&_self.collider->Owner(), nullptr};
    if (_self.body && &_self.body->Owner() != targets[0]) targets[1] = &_self.body->Owner();
    bool exit = _kind == ContactTracker::Kind::TRIGGER_EXIT;
    for (GameObject* o : targets) {
        if (!o) continue;
        const auto& components = o->Components();
        size_t n = components.size();  // components added by a notice wait for the next one
        for (size_t i = 0; i < n && i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!(c->Hooks() & Component::HOOK_PHYSICS) || !c->IsActiveAndEnabled()) continue;
            if (!_self.collider->IsAlive() || (!exit && !_other.collider->IsAlive())) return;
            Collider& other = *_other.collider;
            switch (_kind) {
                case ContactTracker::Kind::TRIGGER_ENTER: c->OnTriggerEnter(other); break;
                case ContactTracker::Kind::TRIGGER_STAY: c->OnTriggerStay(other, _step); break;
                case ContactTracker::Kind::TRIGGER_EXIT: c->OnTriggerExit(other); break;
                case ContactTracker::Kind::COLLISION_ENTER: {
                    Collision hit{&other, &other.Owner(), other.Owner().Layer(), _point};
                    c->OnCollisionEnter(hit);
                    break;
                }
            }
        }
    }
}

// ---- Bullet -> transforms ----

void PhysicsWorld::Impl::WriteBack() {
    writeOrder.clear();
    for (Body* b : bodies) {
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

// ---- queries ----

std::optional<RaycastHit> PhysicsWorld::Impl::Raycast(const Vec3& _origin, const Vec3& _direction, float _maxDistance,
                                                      LayerMask _mask) {
    float length = _direction.Length();
    if (!(length > 1e-12f) || !(_maxDistance > 0.0f) || !std::isfinite(length)) return std::nullopt;
    float reach = std::isfinite(_maxDistance) ? _maxDistance : 1e5f;
    Sync(false, fixedStep);
    Vec3 dir = _direction / length;
    btVector3 from = ToBt(_origin);
    btVector3 to = ToBt(_origin + dir * reach);
    RayCallback ray(_mask.bits, *this);
    world->rayTest(from, to, ray);
    if (!ray.hit) return std::nullopt;
    RaycastHit hit;
    hit.distance = ray.m_closestHitFraction * reach;
    hit.point = _origin + dir * hit.distance;
    hit.normal = ToVec3(ray.normal.normalized());
    hit.collider = ray.hit->collider;
    return hit;
}

void PhysicsWorld::Impl::SetGravity(const Vec3& _g) {
    gravity = _g;
    world->setGravity(ToBt(_g));
    for (Body* b : bodies) {
        b->ApplyGravity(_g);
        if (b->inWorld && b->IsDynamic()) b->rb->activate(true);
    }
}

}  // namespace orchard
