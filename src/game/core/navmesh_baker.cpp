#include "game/core/navmesh_baker.h"

#include "platform/navigation/collider_fields.h"
#include "platform/navigation/nav_obstacle.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {
constexpr float kRefreshDelay = 0.1f;  // seconds from a request to its refresh
}  // namespace

void NavmeshBaker::Fields(FieldVisitor& _v) {
    _v.Data("surface", surface);
    _v.Data("solidLayer", solidLayer);
}

void NavmeshBaker::CarveSolids() {
    const int layer = GetScene().LayerIndex(solidLayer);
    if (layer < 0) return;
    for (GameObject* o : GetScene().Objects()) {
        if (!o->IsAlive() || o->Layer() != layer || o->GetComponent<NavObstacle>()) continue;
        const auto box = ColliderFields::Find(*o, {"BoxCollider"});
        const auto cylinder = box ? std::nullopt : ColliderFields::Find(*o, {"CylinderCollider"});
        if (!box && !cylinder) continue;
        NavObstacle& obstacle = o->AddComponent<NavObstacle>();
        obstacle.shape = box ? NavObstacleShape::BOX : NavObstacleShape::CYLINDER;
        obstacle.fromCollider = true;
    }
}

NavMeshSurface* NavmeshBaker::Surface() {
    if (NavMeshSurface* s = surface.Get()) return s;
    return GetScene().FindObjectOfType<NavMeshSurface>();
}

void NavmeshBaker::OnStart() {
    CarveSolids();
    if (NavMeshSurface* s = Surface()) s->BuildNavMesh();
}

void NavmeshBaker::UpdateNavmesh() { Invoke(&NavmeshBaker::NextFrame, kRefreshDelay); }

void NavmeshBaker::NextFrame() {
    CarveSolids();
    if (NavMeshSurface* s = Surface()) s->UpdateNavMesh();
}

}  // namespace orchard
