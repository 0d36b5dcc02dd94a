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

}  // namespace orchard::physics
