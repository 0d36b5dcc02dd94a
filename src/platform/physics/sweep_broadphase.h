#pragma once

// Part of the Bullet backend of the physics: only .cpp files of
// src/platform/physics include this header.

#include <btBulletCollisionCommon.h>

namespace orchard::physics {

// The sweep and prune that the world starts with, which can let go of the
// proxies of its ray-test tree when a tree broadphase replaces it (its own
// destructor frees the tree but not their memory).
class SweepBroadphase final : public btAxisSweep3 {
public:
    using btAxisSweep3::btAxisSweep3;

    // _proxy: one of this sweep's proxies, not destroyed through the sweep.
    void ReleaseRayProxy(btBroadphaseProxy* _proxy, btDispatcher* _dispatcher) {
        if (m_raycastAccelerator) m_raycastAccelerator->destroyProxy(static_cast<Handle*>(_proxy)->m_dbvtProxy, _dispatcher);
    }
};

}  // namespace orchard::physics
