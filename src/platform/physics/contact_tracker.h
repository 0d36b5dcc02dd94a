#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/physics/body_triggers.h"
#include "platform/physics/collider.h"

namespace orchard::physics {

// Which collider pairs touch, step after step, and what changed: trigger
// enter, stay and exit, and collision enter. Pairs are kept by collider id.
class ContactTracker {
public:
    using State = Collider::ShapeState;

    enum class Kind { TRIGGER_ENTER, TRIGGER_STAY, TRIGGER_EXIT, COLLISION_ENTER };
    struct Event {
        Kind kind;
        State* a;
        State* b;
        Vec3 point;
        uint32_t slot;        // the pair's entry while it lasts (enter and stay)
        bool notifyA = true;  // exits: only the sides that had the enter
        bool notifyB = true;
        // The per-body groups each side counts in (stays and exits; also the
        // side of a removed collider, which hears no exit of its own).
        BodyTriggers::Membership groupsA;
        BodyTriggers::Membership groupsB;
    };

    ContactTracker();

    // Collecting one step: every touching point of every pair (any order of a and b).
    void BeginStep();
    void Report(State* _a, uint32_t _idA, State* _b, uint32_t _idB, bool _trigger, float _distance,
                const Vec3& _point);
    // The pair (_idA, _idB) is about to be reported: its slot is fetched into the cache.
    void Expect(uint32_t _idA, uint32_t _idB) const;
    // Compares with the step before and appends the events, in the order in
    // which the pairs were reported (exits after, in their own order).
    void EndStep(std::vector<Event>& _events);

    // The enter of _event reached side a (or b): only such sides get the
    // exit. _groups: the per-body groups that side now counts in.
    void MarkEntered(const Event& _event, bool _sideA, const BodyTriggers::Membership& _groups = {});
    // Drops every pair of a removed collider; the partners that had their
    // enter get a trigger exit, appended to _events, which also takes the
    // removed side out of its per-body groups.
    void Forget(const State* _state, std::vector<Event>& _events);
    size_t LiveCount() const { return live.order.size(); }

private:
    struct Entry {
        uint64_t key = 0;
        State* a = nullptr;
        State* b = nullptr;
        float distance = 0.0f;
        Vec3 point;
        bool trigger = false;
        bool enteredA = false;
        bool enteredB = false;
        bool present = false;  // still touching after the thresholds
        BodyTriggers::Membership groupsA;
        BodyTriggers::Membership groupsB;
    };
    // Open addressing on the pair key, cleared every step.
    struct Table {
        std::vector<Entry> slots;
        std::vector<uint32_t> order;     // used slots in insertion order
        std::vector<uint32_t> triggers;  // slots of the trigger pairs present, in that order (after EndStep)
        uint32_t mask = 0;
        void Init(uint32_t _capacity);
        void Clear();
        Entry* Find(uint64_t _key);
        uint32_t Insert(uint64_t _key, bool& _isNew);
        void Grow();
    };

    Table live;     // the pairs of the last step
    Table collect;  // the step being collected
};

}  // namespace orchard::physics
