#pragma once

#include <memory>
#include <vector>

#include "platform/physics/rigidbody.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btDispatcher;

namespace orchard::physics {

// Bullet's dynamics world with the game's moves replayed during each step
// (see carrying_world.cpp). _moved lists, for each step, the bodies with a
// share of motion; _hookSeconds adds up the time of the additions.
std::unique_ptr<btDiscreteDynamicsWorld> MakeCarryingWorld(btDispatcher* _dispatcher,
                                                           btBroadphaseInterface* _broadphase,
                                                           btConstraintSolver* _solver,
                                                           btCollisionConfiguration* _configuration,
                                                           std::vector<Rigidbody::Body*>& _moved,
                                                           double& _hookSeconds);

// _count: the number of settled bodies (see Settling); while it is 0 the step
// looks for no knocks on them. Null: look every step.
void SetSettledCount(btDiscreteDynamicsWorld& _world, const size_t* _count);

}  // namespace orchard::physics
