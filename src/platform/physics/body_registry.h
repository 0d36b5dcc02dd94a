#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace orchard {
class GameObject;
class Transform;
}  // namespace orchard

namespace orchard::physics {

// Who is in the world: the bodies and colliders in registration order (the
// order of every walk over them), the ids of the colliders (reused after a
// removal; contact pairs are keyed by them) and the body of each object.
class BodyRegistry {
public:
    using State = Collider::ShapeState;
    using Body = Rigidbody::Body;

    // Gives the collider an id and appends it.
    void AddCollider(State& _c);
    // Takes it out of the order and frees its id.
    void RemoveCollider(State& _c);
    void AddBody(Body& _b);
    // Takes it out of the order; another body on the same object, if any, becomes that object's.
    void RemoveBody(Body& _b);

    // The body registered on _object, or null.
    Body* BodyOn(const GameObject& _object) const;
    // The nearest body on _t's object or an ancestor, or null.
    Body* NearestBody(const Transform& _t) const;

    const std::vector<Body*>& Bodies() const { return bodies; }
    const std::vector<State*>& Colliders() const { return colliders; }
    // Grows whenever a body comes or goes: attachments resolved before are stale.
    uint64_t AttachEpoch() const { return attachEpoch; }

private:
    std::vector<Body*> bodies;
    std::vector<State*> colliders;
    std::unordered_map<const GameObject*, Body*> bodyByObject;
    uint64_t attachEpoch = 1;
    uint32_t nextId = 1;
    std::vector<uint32_t> freeIds;
};

}  // namespace orchard::physics
