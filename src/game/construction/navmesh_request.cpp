#include "game/construction/navmesh_request.h"

#if __has_include("game/core/navmesh_baker.h")
#include "game/core/navmesh_baker.h"
#define ORCHARD_HAS_NAVMESH_BAKER 1
#endif

namespace orchard {

bool RequestNavmeshUpdate(Scene& _scene) {
#ifdef ORCHARD_HAS_NAVMESH_BAKER
    NavmeshBaker::Instance(_scene).UpdateNavmesh();
    return true;
#else
    (void)_scene;  // no navigation-mesh service in this build yet
    return false;
#endif
}

}  // namespace orchard
