#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/physics/body_triggers.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_tracker.h"

class btCollisionDispatcher;

namespace orchard::physics {

// The notices of the world's contacts: after each step the touching pairs
// are read from Bullet's manifolds, compared with the step before, and their
// enters, stays and exits go to the components of both sides (per pair, or
// per body for components that hear triggers per body; see PhysicsWorld).
// A collider removed meanwhile gives its partners their exits: at once, or
// at the end of the dispatch under way.
class ContactDispatch {
public:
    using State = Collider::ShapeState;

    // After the step: every touching pair of colliders, with its deepest point.
    void Gather(btCollisionDispatcher& _dispatcher);
    // The notices of the pairs gathered, for the physics step _stepCount of _step seconds.
    void Dispatch(float _step, uint64_t _stepCount);
    // _c leaves the world: its pairs end, and the partners that heard their
    // enter hear an exit from DeliverRemovals.
    void Forget(const State& _c);
    // The exits of removed colliders, now unless a dispatch is under way
    // (which delivers them at its end). _step: the step length the notices carry.
    void DeliverRemovals(float _step);

    size_t LivePairs() const { return contacts.LiveCount(); }

private:
    using Event = ContactTracker::Event;
    void DeliverNow(std::vector<Event>& _events, float _step);
    void Deliver(const Event& _event, float _step);
    void Notify(State& _self, State& _other, ContactTracker::Kind _kind, const Vec3& _point, float _step);

    // A touching pair of colliders read from the manifolds, before it is reported.
    struct Found {
        State* a;
        State* b;
        uint32_t idA;
        uint32_t idB;
        bool trigger;
        float distance;
        Vec3 point;
    };

    ContactTracker contacts;
    BodyTriggers bodyTriggers;
    std::vector<Found> found;         // scratch of Gather
    std::vector<Event> events;        // this step's, in the order of the pairs
    std::vector<Event> removalExits;  // of colliders removed since
    bool dispatching = false;         // notices are being delivered: removals wait for the end
};

}  // namespace orchard::physics
