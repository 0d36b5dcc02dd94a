#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/scene/ref.h"

namespace orchard::physics {

// Trigger notices for components that hear them per body
// (Component::HearsTriggersPerBody). Such a component on an object hears, for
// each body on the other side (or each collider that has no body), one enter
// when the first overlap between that body and the colliders whose notices
// reach the object begins, one stay per physics step while any of them lasts,
// and one exit when the last one ends — however many colliders either side has.
// The colliders whose notices reach an object are its own and, on a body's
// object, all of that body's.
class BodyTriggers {
public:
    using State = Collider::ShapeState;

    // The groups one side of a collider pair counts in (its own object's, its body's).
    struct Membership {
        int32_t at[2] = {-1, -1};
        bool Empty() const { return at[0] < 0 && at[1] < 0; }
    };

    // The physics step now being dispatched; a group hears one stay per step.
    void BeginStep(uint64_t _step) { step = _step; }

    // The pair (_self, _other) began to overlap on _self's side: it counts in
    // the group of each object that _self's notices reach and that holds a
    // per-body listener.
    Membership Join(State& _self, State& _other);
    // After the per-shape notices of the pair's enter or stay: a group that
    // has not heard its enter hears it now, any other one a stay unless it
    // has had one in this step.
    void Touched(const Membership& _m, Collider& _other, float _step);
    // The pair ended on that side (or a collider of it went): a group left
    // with no pair hears its exit.
    void Leave(const Membership& _m, Collider& _other);

    size_t GroupCount() const { return byKey.size(); }

private:
    struct Key {
        uint64_t object;  // the listening object's handle
        uint64_t unit;    // the other side's body, or its collider when it has none
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& _k) const;
    };
    struct Group {
        Key key{};
        Ref<GameObject> object;
        uint32_t count = 0;
        uint64_t stayStep = 0;  // the last step in which it heard an enter or a stay
        bool fresh = false;     // its enter is still to be heard
    };
    enum class Kind { ENTER, STAY, EXIT };

    int32_t Find(GameObject& _object, const State& _other);
    void Notify(GameObject& _object, Kind _kind, Collider& _other, float _step);

    std::vector<Group> groups;
    std::vector<int32_t> free;
    std::unordered_map<Key, int32_t, KeyHash> byKey;
    uint64_t step = 0;
};

}  // namespace orchard::physics
