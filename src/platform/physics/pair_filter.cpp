/*
 * Decides which pairs of overlapping broadphase boxes Bullet goes on to test. The callback reads
 * the ObjectInfo behind each object's user pointer and hands both to PairAllowed, which holds the
 * standing rules. Its sweeping flag narrows them while it is set.
 */
#include "platform/physics/pair_filter.h"

#include <btBulletDynamicsCommon.h>

namespace orchard::physics {

namespace {

class PairFilter final : public btOverlapFilterCallback {
public:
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

bool PairAllowed(const ObjectInfo& _a, const ObjectInfo& _b) {
    if (!_a.body && !_b.body) return false;        // static against static never
    // A trigger's info carries the body it belongs to, so this also keeps a trigger from reporting
    // its own body.
    if (_a.body == _b.body) return false;          // a body's own colliders
    // Both sides must agree; one layer touching the other is not enough.
    if (!(_a.layers & _b.touches) || !(_b.layers & _a.touches)) return false;
    if (!_a.trigger && !_b.trigger && !_a.dynamic && !_b.dynamic) return false;  // nothing would move
    return true;
}

std::unique_ptr<btOverlapFilterCallback> MakePairFilter() { return std::make_unique<PairFilter>(); }

void SetSweepsAgainstFixedOnly(btOverlapFilterCallback& _filter, bool _on) {
    // The cast is unchecked: _filter must come from MakePairFilter.
    static_cast<PairFilter&>(_filter).sweeping = _on;
}

}  // namespace orchard::physics
