/*
 * Times a full mesh build, a refresh after one building appears, and the walking of a crowd, each
 * on its own copy of the same farm. The Farm constructor only creates objects, so the refresh and
 * crowd benchmarks call BuildNavMesh before their loops. No scene frame runs here: the benchmarks
 * drive NavigationWorld by hand through Refresh and AfterUpdate.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/navigation/nav_agent.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/navigation/nav_obstacle.h"
#include "platform/navigation/nav_source.h"
#include "platform/navigation/navigation_world.h"
#include "platform/scene/scene.h"

namespace {

using namespace orchard;

// A farm-sized scene: 60 x 60 units of ground with ten buildings (stalls,
// machines, plots) of a few units each, some turned.
struct Farm {
    // The scene owns the objects; surface and buildings only point into it and are valid as long
    // as the Farm lives.
    Scene scene;
    NavMeshSurface* surface = nullptr;
    std::vector<GameObject*> buildings;

    Farm() {
        GameObject& ground = scene.CreateObject("Ground");
        ground.AddComponent<NavSource>().size = {60, 0, 60};
        GameObject& nav = scene.CreateObject("Navigation");
        surface = &nav.AddComponent<NavMeshSurface>();
        const struct {
            Vec3 at, size;
            float yaw;
        } kBuildings[] = {{{-20, 0, -20}, {6, 3, 4}, 0},   {{-8, 0, -22}, {4, 3, 4}, 0},
                          {{6, 0, -20}, {8, 2, 5}, 90},    {{20, 0, -18}, {5, 3, 5}, 30},
                          {{-22, 0, 2}, {4, 2, 10}, 0},    {{-6, 0, 4}, {6, 4, 6}, 0},
                          {{12, 0, 2}, {3, 3, 8}, -20},    {{22, 0, 10}, {6, 3, 3}, 0},
                          {{-12, 0, 20}, {10, 1, 6}, 0},   {{10, 0, 22}, {4, 3, 4}, 45}};
        for (const auto& b : kBuildings) {
            GameObject& o = scene.CreateObject("Building");
            o.GetTransform().SetPosition(b.at);
            o.GetTransform().SetRotation(Quat::AngleAxis(b.yaw, Vec3::Up()));
            NavObstacle& ob = o.AddComponent<NavObstacle>();
            ob.size = b.size;
            // Raises the box by half its height so that it stands on the ground: a building 3 high
            // gets its centre at 1.5 and spans 0 to 3.
            ob.center = {0, b.size.y * 0.5f, 0};
            buildings.push_back(&o);
        }
    }
    NavigationWorld& World() { return scene.System<NavigationWorld>(); }
};

void BM_NavFullBuild(benchmark::State& _state) {
    Farm farm;
    for (auto _ : _state) benchmark::DoNotOptimize(farm.surface->BuildNavMesh());
    _state.counters["layers"] = farm.World().LayerCount();
    _state.counters["pieces"] = farm.World().ObstaclePieceCount();
}
BENCHMARK(BM_NavFullBuild)->Unit(benchmark::kMillisecond);

// One building appears (the timed refresh), then goes again (untimed).
// Building 5 lies inside one tile, building 8 across four.
void BM_NavRefreshOneBuilding(benchmark::State& _state) {
    Farm farm;
    GameObject& stall = *farm.buildings[static_cast<size_t>(_state.range(0))];
    // Hidden before the full build, so the mesh starts without this building and the first timed
    // refresh has something to add.
    stall.SetActive(false);
    farm.surface->BuildNavMesh();
    uint64_t tiles = 0;
    for (auto _ : _state) {
        stall.SetActive(true);
        uint64_t before = farm.World().TileBuilds();
        // Refresh alone may leave work pending, so AfterUpdate is repeated until the world is up
        // to date; the zero time step passes no time for agents.
        farm.World().Refresh();
        while (!farm.World().IsUpToDate()) farm.World().AfterUpdate(0.0f);
        // TileBuilds is a running total, so the difference gives this refresh alone. Each pass
        // overwrites it, and the counter shows the last one.
        tiles = farm.World().TileBuilds() - before;
        _state.PauseTiming();
        stall.SetActive(false);
        // The removal is also carried to its end, or the next timed refresh would inherit its
        // work.
        farm.World().Refresh();
        while (!farm.World().IsUpToDate()) farm.World().AfterUpdate(0.0f);
        _state.ResumeTiming();
    }
    _state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_NavRefreshOneBuilding)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

// Ten workers walking between points of the farm; one crowd update per frame.
void BM_NavCrowdUpdate(benchmark::State& _state) {
    Farm farm;
    farm.surface->BuildNavMesh();
    const Vec3 kPoints[] = {{-26, 0, -26}, {26, 0, -26}, {26, 0, 26}, {-26, 0, 26}, {0, 0, -12},
                            {0, 0, 14},    {-26, 0, 10}, {26, 0, -5}, {-15, 0, -8}, {16, 0, 14}};
    std::vector<NavAgent*> agents;
    std::vector<int> next;
    const int count = static_cast<int>(_state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject& o = farm.scene.CreateObject("Worker");
        // Ten workers fill the ten points; each further ten shift by half a unit so that none
        // share a spot. Worker 23 starts at point 3, moved 1.0 along x.
        o.GetTransform().SetPosition(kPoints[i % 10] + Vec3{0.5f * (i / 10), 0, 0});
        NavAgent& a = o.AddComponent<NavAgent>();
        a.SetSpeed(5.5f);
        a.SetStoppingDistance(0.2f);
        a.SetDestination(kPoints[(i + 3) % 10]);
        agents.push_back(&a);
        next.push_back((i + 3) % 10);
    }
    NavigationWorld& world = farm.World();
    // Ten untimed updates let the crowd get going before measurement.
    for (int i = 0; i < 10; ++i) world.AfterUpdate(1.0f / 60.0f);
    for (auto _ : _state) {
        for (size_t i = 0; i < agents.size(); ++i) {
            if (!agents[i]->HasArrived()) continue;
            // Moves on to the following point, wrapping from 9 to 0, so arrived workers set off
            // again and the load lasts for the whole run.
            next[i] = (next[i] + 1) % 10;
            agents[i]->SetDestination(kPoints[next[i]]);
        }
        world.AfterUpdate(1.0f / 60.0f);
    }
}
BENCHMARK(BM_NavCrowdUpdate)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
