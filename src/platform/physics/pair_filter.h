#pragma once

#include <memory>

#include "platform/physics/object_info.h"

class btOverlapFilterCallback;

namespace orchard::physics {

// Which of our Bullet objects may touch at all: never static against
// static, never a body's own colliders, never layers that ignore each
// other, and solid pairs only when one side is moved by the simulation.
bool PairAllowed(const ObjectInfo& _a, const ObjectInfo& _b);

// The broadphase filter that applies PairAllowed.
std::unique_ptr<btOverlapFilterCallback> MakePairFilter();
// While on (Bullet's continuous collision at work), a fast body's sweep is
// stopped only by static and kinematic things, not by its neighbours.
void SetSweepsAgainstFixedOnly(btOverlapFilterCallback& _filter, bool _on);

}  // namespace orchard::physics
