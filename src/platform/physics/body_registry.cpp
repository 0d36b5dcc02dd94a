/*
 * Keeps the lists of registered colliders and bodies and answers which body or collider something
 * belongs to. It stores plain pointers and owns nothing, so whatever was added must be removed
 * before it is destroyed.
 */
#include "platform/physics/body_registry.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/physics/body_state.h"
#include "platform/physics/object_info.h"
#include "platform/physics/shape_state.h"
#include "platform/scene/game_object.h"

namespace orchard::physics {

void BodyRegistry::AddCollider(State& _c) {
    // The id freed last is reused first: with 1, 2 and 3 given out and 2 removed, the next
    // collider gets 2. Ids start at 1, which leaves 0 for "not registered".
    if (!freeIds.empty()) {
        _c.id = freeIds.back();
        freeIds.pop_back();
    } else {
        _c.id = nextId++;
    }
    colliders.push_back(&_c);
}

void BodyRegistry::RemoveCollider(State& _c) {
    colliders.erase(std::remove(colliders.begin(), colliders.end(), &_c), colliders.end());
    freeIds.push_back(_c.id);
    _c.id = 0;
}

void BodyRegistry::AddBody(Body& _b) {
    bodies.push_back(&_b);
    // emplace keeps an existing entry, so the first body on an object stays that object's body.
    bodyByObject.emplace(&_b.Owner(), &_b);
    ++attachEpoch;
}

void BodyRegistry::RemoveBody(Body& _b) {
    auto it = bodyByObject.find(&_b.Owner());
    if (it != bodyByObject.end() && it->second == &_b) {
        bodyByObject.erase(it);
        // The earliest registered of the remaining bodies takes over.
        for (Body* other : bodies)
            if (other != &_b && &other->Owner() == &_b.Owner()) {
                bodyByObject.emplace(&other->Owner(), other);
                break;
            }
    }
    bodies.erase(std::remove(bodies.begin(), bodies.end(), &_b), bodies.end());
    ++attachEpoch;
}

BodyRegistry::Body* BodyRegistry::BodyOn(const GameObject& _object) const {
    auto it = bodyByObject.find(&_object);
    return it != bodyByObject.end() ? it->second : nullptr;
}

BodyRegistry::Body* BodyRegistry::NearestBody(const Transform& _t) const {
    for (const Transform* t = &_t; t; t = t->Parent())
        if (Body* b = BodyOn(t->Owner())) return b;
    return nullptr;
}

Collider::ShapeState* ColliderOf(const btCollisionObject* _object, int _childIndex) {
    auto* info = static_cast<const ObjectInfo*>(_object->getUserPointer());
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    if (!info->body) return nullptr;
    const auto& solids = info->body->solids;
    // A single solid is the answer whatever the child index; with several, the index counts in the
    // order of solids.
    if (solids.size() == 1) return solids[0];
    if (_childIndex >= 0 && static_cast<size_t>(_childIndex) < solids.size()) return solids[_childIndex];
    return nullptr;
}

}  // namespace orchard::physics
