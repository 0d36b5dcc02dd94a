#pragma once

namespace orchard {

class Scene;

// Asks the scene's navigation-mesh service for a refresh 0.1 s from now
// (NavmeshBaker::UpdateNavmesh). Returns false when this build has no
// navigation-mesh service, so nothing was asked.
bool RequestNavmeshUpdate(Scene& _scene);

}  // namespace orchard
