#include "platform/physics/carrying_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/physics/body_state.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/object_info.h"
#include "platform/physics/pair_filter.h"
#include "platform/physics/physics_helpers.h"
#include "platform/physics/physics_tuning.h"

namespace orchard::physics {

using Body = Rigidbody::Body;

namespace {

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
        bool anyMover = false;
        for (Body* k : *moved) {
            if (k->IsDynamic()) continue;
            k->kinematicMover = true;
            anyMover = true;
        }
        if (anyMover) {
            btDispatcher* d = getDispatcher();
            for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
                // Only the bodies and the count are read, behind the points: asked for a few ahead.
                if (i + kFetchAhead < n) {
                    const btPersistentManifold* next = d->getManifoldByIndexInternal(i + kFetchAhead);
                    __builtin_prefetch(&next->getContactPoint(0) + MANIFOLD_CACHE_SIZE);
                }
                btPersistentManifold* m = d->getManifoldByIndexInternal(i);
                const btCollisionObject* o0 = m->getBody0();
                const btCollisionObject* o1 = m->getBody1();
                if (!o0->isKinematicObject() && !o1->isKinematicObject()) continue;
                if (m->getNumContacts() == 0) continue;
                WakeIfLeftBehind(o0, o1);
                WakeIfLeftBehind(o1, o0);
            }
            for (Body* k : *moved) k->kinematicMover = false;
        }
        KinematicBodiesAsleep();
        timer.Stop();
        btDiscreteDynamicsWorld::calculateSimulationIslands();
    }

    // Bullet recomputes every box each step. Our static colliders get theirs
    // when they are put in or moved (the sync does it), so only bodies and
    // the trigger objects of bodies need new ones here.
    void updateAabbs() override {
        for (int i = 0, n = m_collisionObjects.size(); i < n; ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            const int kind = o->getCollisionFlags() & (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
            if (kind == btCollisionObject::CF_STATIC_OBJECT) continue;
            if (getForceUpdateAllAabbs() || o->isActive() || o->isKinematicObject() || btRigidBody::upcast(o))
                updateSingleAabb(o);
        }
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
    // own continuous collision gives fast bodies: the other body is swept
    // along its motion relative to the pusher, and the hit becomes a contact
    // that lets the gap close but not be passed.
    void performDiscreteCollisionDetection() override {
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        HookTimer timer(*hookSeconds);
        KnockSettledBodies();
        for (Body* k : *moved)
            // A carried dynamic or settled body moves with all it rests on.
            if (k->sweep > 0.0f && !((k->IsDynamic() || k->settled) && k->replayCarried)) AddPushContacts(*k);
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
    static constexpr int kFetchAhead = 8;  // manifolds asked for ahead of the one read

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
        if (k.replayStep == 0 || !k.kinematicMover) return;
        auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(_other));
        if (!rb || rb->isStaticOrKinematicObject() || rb->isActive()) return;
        auto* oi = static_cast<const ObjectInfo*>(rb->getUserPointer());
        if (oi && oi->body && oi->body->replayStep == k.replayStep && SameMotion(oi->body->replay, k.replay)) return;
        rb->activate(true);
    }

    // Settled bodies that a moving body touches; they wake after the step.
    void KnockSettledBodies() {
        if (settledCount && *settledCount == 0) return;
        const btScalar knock2 = kKnockSpeed * kKnockSpeed;
        btDispatcher* d = getDispatcher();
        for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
            btPersistentManifold* m = d->getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            Knock(m->getBody0(), m->getBody1(), knock2);
            Knock(m->getBody1(), m->getBody0(), knock2);
        }
    }
    static void Knock(const btCollisionObject* _settled, const btCollisionObject* _mover, btScalar _knock2) {
        auto* si = static_cast<const ObjectInfo*>(_settled->getUserPointer());
        if (!si || si->collider || !si->body || !si->body->settled) return;
        const btRigidBody* rb = btRigidBody::upcast(_mover);
        if (!rb || rb->isStaticOrKinematicObject() || !rb->isActive()) return;
        if (rb->getLinearVelocity().length2() > _knock2) si->body->knocked = true;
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
        explicit SweepsAgainstFixedOnly(CarryingWorld& _w) : filter(_w.getPairCache()->getOverlapFilterCallback()) {
            if (filter) SetSweepsAgainstFixedOnly(*filter, true);
        }
        ~SweepsAgainstFixedOnly() {
            if (filter) SetSweepsAgainstFixedOnly(*filter, false);
        }
        btOverlapFilterCallback* filter;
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

public:
    const size_t* settledCount = nullptr;

private:
    std::vector<Body*>* moved;
    double* hookSeconds;
    btManifoldArray touching;
    Candidates candidates;
};

}  // namespace

void SetSettledCount(btDiscreteDynamicsWorld& _world, const size_t* _count) {
    static_cast<CarryingWorld&>(_world).settledCount = _count;
}

std::unique_ptr<btDiscreteDynamicsWorld> MakeCarryingWorld(btDispatcher* _dispatcher,
                                                           btBroadphaseInterface* _broadphase,
                                                           btConstraintSolver* _solver,
                                                           btCollisionConfiguration* _configuration,
                                                           std::vector<Body*>& _moved, double& _hookSeconds) {
    return std::make_unique<CarryingWorld>(_dispatcher, _broadphase, _solver, _configuration, _moved, _hookSeconds);
}

}  // namespace orchard::physics
