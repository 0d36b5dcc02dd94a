/*
 * Brings the Bullet world in line with the scene before a fixed step or a query. Sync takes
 * inactive bodies out, then updates the colliders, then rebuilds and adds bodies and hands them to
 * the replay. The order matters: a body's solid only marks the body's shape dirty, and RebuildBody
 * later gathers the solids into one shape. A static collider or a trigger gets a collision object
 * of its own instead. The flags inWorld, shapeDirty and forcePose carry work from one stage to the
 * next.
 */
#include "platform/physics/physics_world_impl.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/physics/body_state.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_helpers.h"
#include "platform/physics/physics_tuning.h"
#include "platform/physics/shape_state.h"
#include "platform/physics/sweep_broadphase.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

using physics::LayerTable;
using physics::ObjectInfo;
using physics::Pose;
using physics::RelativePose;
using physics::SamePose;
using physics::ToBt;
using physics::ToPose;
using physics::ToVec3;

void PhysicsWorld::Impl::Sync(bool _fixedStep, float _step, uint32_t _layers) {
    if (_fixedStep) {
        ++stepCount;
        replay.AdvanceClock(scene->GetTime(), _step);
    }
    const SceneSettings& settings = scene->Settings();
    if (settings.fixedStep != fixedStep) {
        fixedStep = settings.fixedStep;
        for (Body* b : registry.Bodies()) b->ApplyDamping(fixedStep);
    }
    // A body's info holds touch masks taken from the layer table, and RebuildBody fills them in
    // again. Colliders notice the change by their layersRevision.
    if (layers.Refresh(settings))
        for (Body* b : registry.Bodies()) b->shapeDirty = true;

    for (Body* b : registry.Bodies()) {
        b->wanted = b->Owner().ActiveInHierarchy();
        if (!b->wanted && b->inWorld) RemoveBody(*b);
    }
    // A query for some layers needs only what it can hit up to date: solid
    // colliders that are or were on those layers, and the bodies that hold
    // such colliders or must be rebuilt. The rest waits for the next step.
    const bool all = _layers == kAllLayers;
    const std::vector<State*>& colliders = registry.Colliders();
    for (size_t i = 0; i < colliders.size(); ++i) {
        State& c = *colliders[i];
        if (!all) {
            // Skipped only if it was a trigger at its last sync too: one that has just stopped or
            // started being solid must be refiled.
            if (c.collider->IsTrigger() && c.trigger) continue;
            // Both the old and the new layer count. After a move from layer 3 to 5, a query on 3
            // must stop finding the collider and a query on 5 must start to.
            if (((LayerTable::Bit(c.collider->Owner().Layer()) | LayerTable::Bit(c.layer)) & _layers) == 0) continue;
        }
        SyncCollider(c);
    }
    for (Body* b : registry.Bodies()) {
        if (!b->wanted) continue;
        // A body out of the world is not skipped, since TakeOut may have removed it a moment ago
        // for a change in one of its solids.
        if (!all && b->inWorld && !b->shapeDirty && (b->info.layers & _layers) == 0) continue;
        if (b->shapeDirty) RebuildBody(*b);
        if (!b->inWorld) AddBody(*b);
        replay.SyncBody(*b, _fixedStep, _step, stepCount, *world);
    }
}

void PhysicsWorld::Impl::SyncCollider(State& _c) {
    Collider& col = *_c.collider;
    GameObject& o = col.Owner();
    if (!col.Enabled() || !o.ActiveInHierarchy()) {
        // Shape and settings are kept, so a collider that is enabled again unchanged goes straight
        // to PutIn.
        if (_c.inWorld) TakeOut(_c);
        return;
    }
    Transform& t = o.GetTransform();
    uint64_t stamp = t.ChangeStamp();
    Vec3 center = col.Center();
    bool moved = stamp != _c.stamp || !(center == _c.center);
    bool onOwnBody = _c.body && &_c.body->Owner() == &o;
    // The walk up the parents is repeated only when the registry's epoch has changed, or when the
    // collider moved and its recorded chain no longer holds. A collider on its body's own object
    // cannot be parted from it by re-parenting.
    if (_c.attachEpoch != registry.AttachEpoch() || (moved && !onOwnBody && ChainChanged(_c))) ResolveAttachment(_c);

    int layer = o.Layer();
    bool trigger = col.IsTrigger();
    Vec3 scale = moved || !_c.params.valid ? t.LossyScale() : _c.params.scale;
    ShapeParams params = _c.CurrentParams(scale, _c.body && !trigger);
    bool rebuild = !(params == _c.params);
    bool refile = layer != _c.layer || trigger != _c.trigger || _c.layersRevision != layers.Revision();
    if (rebuild || refile) {
        // Must come before the new values are stored: TakeOut reads the old trigger flag to decide
        // what to wake, and nothing in the world may still use the shape that BuildShape replaces.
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
    // Zero means that no chain is on record, or that it was too long to store.
    if (_c.chainLength == 0) return true;
    const Transform* t = &_c.collider->Owner().GetTransform();
    for (uint8_t i = 0; i < _c.chainLength; ++i) {
        if (t != _c.chain[i]) return true;
        // The last pass does not step up, so t ends on the last link for the root check below.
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
        if (Body* b = registry.BodyOn(t->Owner())) {
            found = b;
            break;
        }
    }
    // A chain that does not fit is stored as length 0, which makes ChainChanged report a change
    // each time and forces a new walk.
    _c.chainLength = overflow ? 0 : n;
    _c.attachEpoch = registry.AttachEpoch();
    if (found == _c.body) return;
    // TakeOut needs the old _c.body to find the compound that holds this shape, so it runs before
    // Detach clears it.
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
    // A body's solid gets no object of its own. Its inWorld means that RebuildBody counts it in.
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
    // Body solids have returned above, so a collider with a body here is a trigger, which moves
    // along with that body.
    int flags = _c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (_c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    _c.object->setCollisionFlags(flags);
    _c.info = ObjectInfo{_c.body, &_c, LayerTable::Bit(_c.layer), layers.TouchMask(_c.layer), _c.trigger, false};
    btTransform pose = ToBt(_c.WorldPose());
    _c.object->setWorldTransform(pose);
    _c.object->setInterpolationWorldTransform(pose);
    MakeRoom();
    // Group 1 and mask -1 let everything through; the overlap filter callback makes the real
    // choice.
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
        // The body holds a plain pointer to its shape, so it is given the empty one before the
        // compound is destroyed. The whole body leaves the world even if only one of several
        // solids goes.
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
        // When the collider moves together with its body, the relative pose stays the same and
        // nothing is done.
        if (SamePose(rel, _c.relative)) return;
        _c.relative = rel;
        Body& b = *_c.body;
        if (b.solids.size() == 1 && b.solids[0] == &_c) {
            // A lone solid's shape is the body's shape, with its centre as the body's origin.
            // Moving it shifts that origin, so the body's pose must be set again.
            b.comOffset = rel;
            b.forcePose = true;
        } else if (b.compound && _c.childIndex >= 0) {
            // Children are stored relative to the centre of mass. Without rotation, an offset of
            // (0, 1, 0) and a relative position of (0, 3, 0) put the child at (0, 2, 0).
            b.compound->updateChildTransform(_c.childIndex, ToBt(b.comOffset.Inverse() * rel));
        } else {
            b.shapeDirty = true;
        }
        return;
    }
    if (!_c.object) return;
    bool staticSolid = !_c.body && !_c.trigger;
    // Bodies are woken at the old place, which may have held them up, and again at the new one
    // after the move.
    if (staticSolid) WakeBodiesNear(*_c.object);
    btTransform pose = ToBt(_c.WorldPose());
    _c.object->setWorldTransform(pose);
    _c.object->setInterpolationWorldTransform(pose);
    // Updates the broadphase box at once, so that a query before the next step finds the collider
    // where it now is.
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
        // The inertia is taken for a mass of 1, in both this branch and the compound one.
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
            // The volume is that of the bounding box, with a floor so that the total cannot be
            // zero. Boxes of 2x1x1 and 1x1x1 get weights of 2/3 and 1/3.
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
            // The children were added relative to the object and are now shifted into the
            // principal frame. Passing false puts off the bounds, which are computed once after
            // the loop.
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
        // Both values follow the thinnest half extent, the one a fast body could pass through a
        // wall with: halves of 1, 0.5 and 0.1 use 0.1. A threshold of 0, as set for a body without
        // solids, turns the sweep off.
        _b.rb->setCcdMotionThreshold(physics::kCcdThresholdFraction * smallest);
        _b.rb->setCcdSweptSphereRadius(physics::kCcdRadiusFraction * smallest);
    }
    _b.shapeDirty = false;
    _b.forcePose = true;
}

void PhysicsWorld::Impl::MakeRoom() {
    if (!sweeping) return;
    // The sweep holds kMaxColliders proxies: one short of them, it is replaced.
    auto& sweep = static_cast<physics::SweepBroadphase&>(*broadphase);
    if (sweep.getNumHandles() + 1 < physics::kMaxColliders) return;
    // Each object gets a proxy in the tree and keeps its place in the world's
    // order; taking the objects out of the sweep one by one would cost the
    // square of their number. The pairs' contact state is let go: the next
    // step finds the same pairs in the tree.
    btOverlappingPairCache* pairs = broadphase->getOverlappingPairCache();
    btBroadphasePairArray& found = pairs->getOverlappingPairArray();
    // Frees the contact algorithms through the dispatcher while the sweep's pair cache still
    // exists.
    for (int i = 0; i < found.size(); ++i) pairs->cleanOverlappingPair(found[i], dispatcher.get());
    auto tree = std::make_unique<btDbvtBroadphase>();
    // The new tree has its own pair cache, which would apply no rules of ours without the filter.
    tree->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        btBroadphaseProxy* old = o->getBroadphaseHandle();
        sweep.ReleaseRayProxy(old, dispatcher.get());
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        o->setBroadphaseHandle(tree->createProxy(lo, hi, o->getCollisionShape()->getShapeType(), o,
                                                 old->m_collisionFilterGroup, old->m_collisionFilterMask, dispatcher.get()));
    }
    // The world must point at the tree before the sweep is destroyed. The old proxies were also
    // still needed in the loop, for their group and mask.
    world->setBroadphase(tree.get());
    broadphase = std::move(tree);  // the sweep goes, with its proxies and pairs
    sweeping = false;
}

void PhysicsWorld::Impl::AddBody(Body& _b) {
    if (_b.inWorld || !_b.wanted) return;
    // Bodies take proxies from the same limited number as colliders' own objects.
    MakeRoom();
    world->addRigidBody(_b.rb.get(), 1, -1);
    _b.ApplyGravity(gravity);
    _b.inWorld = true;
}

// The Bullet body itself lives on and can be added again. Callers take it out before swapping its
// shape, because its place in the broadphase was made for the old one.
void PhysicsWorld::Impl::RemoveBody(Body& _b) {
    if (!_b.inWorld) return;
    // What rests on it must not hang in the air asleep.
    if (!_b.solids.empty()) WakeBodiesNear(*_b.rb);
    world->removeRigidBody(_b.rb.get());
    _b.inWorld = false;
}

}  // namespace orchard
