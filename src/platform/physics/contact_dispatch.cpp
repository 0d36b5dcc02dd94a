/*
 * Turns Bullet's contact manifolds into trigger and collision notices for components. Gather
 * reduces the manifolds to one entry per run of points of a collider pair and reports these to the
 * contact tracker, which fills the event list. Dispatch then delivers that list, followed by the
 * exits that removals have queued. Notices run game code that may remove colliders, so delivery
 * checks again and again that both sides are alive, and one flag keeps deliveries from nesting.
 */
#include "platform/physics/contact_dispatch.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <climits>

#include "platform/core/contract.h"
#include "platform/physics/body_registry.h"
#include "platform/physics/body_state.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collision.h"
#include "platform/physics/shape_state.h"
#include "platform/scene/game_object.h"

namespace orchard::physics {

namespace {

// How many manifolds ahead Gather asks for: after the solve most of them have
// left the cache, and waiting for each in turn was most of its time.
constexpr int kFetchAhead = 6;

// Asks for the whole manifold in steps of 64 bytes; a struct of 200 bytes would take requests at
// offsets 0, 64, 128 and 192. A prefetch is only a hint and changes no result.
void Fetch(const btPersistentManifold* _m) {
    const char* at = reinterpret_cast<const char*>(_m);
    for (size_t line = 0; line < sizeof(btPersistentManifold); line += 64) __builtin_prefetch(at + line);
}

}  // namespace

// Works in two passes: the pairs are first collected in found, so that the second pass knows the
// ids of later pairs and can ask for their slots early.
void ContactDispatch::Gather(btCollisionDispatcher& _dispatcher) {
    contacts.BeginStep();
    found.clear();
    int count = _dispatcher.getNumManifolds();
    // Covers the first manifolds, which the loop below never asks for: with 10 manifolds this
    // fetches 0 to 5, and the loop fetches 6 to 9 while it reads 0 to 3.
    for (int i = 0; i < std::min(count, kFetchAhead); ++i) Fetch(_dispatcher.getManifoldByIndexInternal(i));
    for (int i = 0; i < count; ++i) {
        if (i + kFetchAhead < count) Fetch(_dispatcher.getManifoldByIndexInternal(i + kFetchAhead));
        btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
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
        // Both stay null until the first point is read, which makes the flush before that point do
        // nothing.
        State* c0 = nullptr;
        State* c1 = nullptr;
        float best = 0.0f;
        const btManifoldPoint* deepest = nullptr;
        // Closes the current run of points. A side for which ColliderOf found no collider drops
        // the run. The reported point lies midway between the two surfaces at the deepest point.
        auto flush = [&] {
            if (!c0 || !c1) return;
            Vec3 point = ToVec3((deepest->getPositionWorldOnA() + deepest->getPositionWorldOnB()) * 0.5f);
            found.push_back({c0, c1, c0->id, c1->id, trigger, best, point});
        };
        // A single collider on either side names every point of the manifold.
        const bool single0 = i0->collider || (i0->body && i0->body->solids.size() == 1);
        // With a single collider the child index is replaced by -1, so differing indices cannot
        // split the run. If side 1 is single and side 0 has the indices 0, 0, 2, two entries
        // result. Only neighbouring points are joined: 0, 2, 0 gives three entries, two of them
        // for the same pair.
        const bool single1 = i1->collider || (i1->body && i1->body->solids.size() == 1);
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            int k0 = single0 ? -1 : p.m_index0;
            int k1 = single1 ? -1 : p.m_index1;
            if (k0 != last0 || k1 != last1) {
                flush();
                c0 = ColliderOf(o0, k0);
                c1 = ColliderOf(o1, k1);
                last0 = k0;
                last1 = k1;
                // Distance is negative when the shapes overlap, so the smallest is the deepest:
                // 0.01, -0.03, -0.02 leaves -0.03.
                best = 1e30f;
                deepest = &p;
            }
            float d = p.getDistance();
            if (d < best) {
                best = d;
                deepest = &p;
            }
        }
        // No change of index follows the last run, so it is closed here.
        flush();
    }
    // Reported in the order found, each pair's slot asked for a few pairs ahead.
    constexpr size_t kSlotsAhead = 8;
    for (size_t n = 0; n < found.size(); ++n) {
        if (n + kSlotsAhead < found.size()) contacts.Expect(found[n + kSlotsAhead].idA, found[n + kSlotsAhead].idB);
        const Found& f = found[n];
        contacts.Report(f.a, f.idA, f.b, f.idB, f.trigger, f.distance, f.point);
    }
    // Events of an earlier step that were not dispatched are dropped here.
    events.clear();
    contacts.EndStep(events);
}

// Colliders removed by a notice during the first loop have their exits queued in removalExits,
// which is emptied before the flag is cleared.
void ContactDispatch::Dispatch(float _step, uint64_t _stepCount) {
    ORCHARD_CONTRACT(!dispatching, "a physics dispatch started inside another one's notices");
    dispatching = true;
    bodyTriggers.BeginStep(_stepCount);
    for (size_t i = 0; i < events.size(); ++i) Deliver(events[i], _step);
    DeliverNow(removalExits, _step);
    dispatching = false;
}

// Each batch is swapped out before delivery because a notice may remove a collider and so add to
// the same list, which would invalidate the iteration. Such additions form the next batch, until a
// round adds none.
void ContactDispatch::DeliverNow(std::vector<Event>& _events, float _step) {
    while (!_events.empty()) {
        std::vector<Event> batch;
        batch.swap(_events);
        for (const auto& e : batch) Deliver(e, _step);
    }
}

void ContactDispatch::Deliver(const Event& _e, float _step) {
    State& a = *_e.a;
    State& b = *_e.b;
    if (_e.kind == ContactTracker::Kind::TRIGGER_EXIT) {
        // An exit reaches each side that had the enter and is still there,
        // also when the other side was removed meanwhile; a side's per-body
        // groups are left in any case.
        if (_e.notifyA && a.collider->IsAlive()) Notify(a, b, _e.kind, _e.point, _step);
        bodyTriggers.Leave(_e.groupsA, *b.collider);
        if (_e.notifyB && b.collider->IsAlive()) Notify(b, a, _e.kind, _e.point, _step);
        bodyTriggers.Leave(_e.groupsB, *a.collider);
        return;
    }
    // An enter, stay or collision needs both sides; an earlier notice of this same dispatch may
    // have removed one.
    if (!a.collider->IsAlive() || !b.collider->IsAlive()) return;
    const bool enter = _e.kind == ContactTracker::Kind::TRIGGER_ENTER;
    const bool trigger = enter || _e.kind == ContactTracker::Kind::TRIGGER_STAY;
    BodyTriggers::Membership groups = enter ? bodyTriggers.Join(a, b) : _e.groupsA;
    // Recorded before the notice, as the notice itself may remove a collider. If A's notice does
    // so, A is already marked as entered while B, which has heard nothing, is not, and the exit
    // can tell them apart.
    contacts.MarkEntered(_e, true, groups);
    Notify(a, b, _e.kind, _e.point, _step);
    if (trigger) bodyTriggers.Touched(groups, *b.collider, _step);
    if (!a.collider->IsAlive() || !b.collider->IsAlive()) return;
    groups = enter ? bodyTriggers.Join(b, a) : _e.groupsB;
    contacts.MarkEntered(_e, false, groups);
    Notify(b, a, _e.kind, _e.point, _step);
    if (trigger) bodyTriggers.Touched(groups, *a.collider, _step);
}

// Calls the components on the collider's own object first, then those on its body's object. When
// both are the same object it is visited once.
void ContactDispatch::Notify(State& _self, State& _other, ContactTracker::Kind _kind, const Vec3& _point,
                             float _step) {
    GameObject* targets[2] = {&_self.collider->Owner(), nullptr};
    if (_self.body && &_self.body->Owner() != targets[0]) targets[1] = &_self.body->Owner();
    bool exit = _kind == ContactTracker::Kind::TRIGGER_EXIT;
    for (GameObject* o : targets) {
        if (!o) continue;
        const auto& components = o->Components();
        size_t n = components.size();  // components added by a notice wait for the next one
        // The list is indexed and its size read anew each time, because a notice may grow or
        // shrink it.
        for (size_t i = 0; i < n && i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!(c->Hooks() & Component::HOOK_PHYSICS) || !c->IsActiveAndEnabled()) continue;
            if (c->HearsTriggersPerBody() && _kind != ContactTracker::Kind::COLLISION_ENTER) continue;  // through bodyTriggers
            // Tested before each call, since the previous component's notice may have removed
            // either side. The return skips the body's object as well. An exit is still told when
            // the other side is gone.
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

// Only queues the exits; DeliverRemovals or the end of a running Dispatch sends them.
void ContactDispatch::Forget(const State& _c) { contacts.Forget(&_c, removalExits); }

void ContactDispatch::DeliverRemovals(float _step) {
    // During a delivery the outer call empties the queue itself, so a removal made inside a notice
    // does not start a nested one.
    if (dispatching) return;
    dispatching = true;
    DeliverNow(removalExits, _step);
    dispatching = false;
}

}  // namespace orchard::physics
