/*
 * Keeps one walkable tile mesh in step with the scene and hands it to the crowd. Build makes
 * everything from scratch and stores the settings, sources and carved volumes it used; Refresh
 * collects sources and obstacles again, compares them with the stored ones and touches just the
 * tiles and volumes that differ. Carving that Refresh leaves queued is worked off by AfterUpdate,
 * which then has the crowd replan. Until a Build succeeds there is no mesh, so Refresh does
 * nothing and the mesh queries give fixed answers.
 */
#include "platform/navigation/navigation_world.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/navigation/nav_build_config.h"
#include "platform/navigation/nav_crowd.h"
#include "platform/navigation/nav_geometry.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/navigation/nav_tile_mesh.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {

// The volume is the one last given to the cache, not where the obstacle is now; the pieces are
// what RemovePieces needs to take it out again.
struct CarvedObstacle {
    RefBase owner;
    NavVolume volume;
    std::vector<NavTileMesh::Piece> pieces;
    // True just inside Refresh, between choosing an obstacle for carving and handing it to the
    // cache.
    bool needsAdd = false;
};

const NavSourceMesh* FindSource(const std::vector<NavSourceMesh>& _list, const RefBase& _owner) {
    for (const NavSourceMesh& s : _list)
        if (s.owner == _owner) return &s;
    return nullptr;
}

}  // namespace

// Declared in this order so the crowd lets go of the mesh before it goes.
struct NavigationWorld::Impl {
    NavBuildConfig config;
    std::unique_ptr<NavTileMesh> mesh;
    NavCrowd crowd;
    std::vector<NavSourceMesh> sources;
    std::vector<CarvedObstacle> obstacles;
    // Raised by Refresh and lowered by AfterUpdate once the crowd has replanned, so refreshes that
    // overlap share one replan.
    bool replanWhenDone = false;
};

NavigationWorld::NavigationWorld(Scene& _scene) : scene(_scene), impl(std::make_unique<Impl>()) {}

NavigationWorld::~NavigationWorld() = default;

bool NavigationWorld::Build(const NavMeshSurface& _surface) {
    const std::string where = "navigation surface '" + _surface.Owner().Path() + "'";
    NavBuildConfig config = NavBuildConfig::From(_surface);
    std::string error = config.Validate();
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s; the mesh is not built\n", where.c_str(), error.c_str());
        return false;
    }
    // Discard the old mesh; agents keep their destinations and are placed anew.
    impl->crowd.Attach(nullptr);
    impl->obstacles.clear();
    // The crowd holds a plain pointer to the mesh, hence it is detached first. From here on a
    // failure leaves the world without a mesh, while unusable settings above keep the old one.
    impl->mesh.reset();
    impl->sources.clear();
    impl->replanWhenDone = false;

    std::vector<NavSourceMesh> sources = CollectNavSources(scene);
    // User bounds count when x and z are both positive; y may stay 0, and the height then comes
    // from the sources if there are some.
    bool userBounds = config.boundsSize.x > 0.0f && config.boundsSize.z > 0.0f;
    if (sources.empty() && !userBounds) {
        std::fprintf(stderr, "%s: the scene has no enabled NavSource on an active object; the mesh is not built\n",
                     where.c_str());
        return false;
    }
    // Inverted extremes, so the first source sets both corners. Without a source the user bounds
    // replace all of them below, since the check above has made sure they are set.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const NavSourceMesh& s : sources) {
        lo = {std::min(lo.x, s.bmin.x), std::min(lo.y, s.bmin.y), std::min(lo.z, s.bmin.z)};
        hi = {std::max(hi.x, s.bmax.x), std::max(hi.y, s.bmax.y), std::max(hi.z, s.bmax.z)};
    }
    if (userBounds) {
        Vec3 half = config.boundsSize * 0.5f;
        lo.x = config.boundsCenter.x - half.x;
        hi.x = config.boundsCenter.x + half.x;
        lo.z = config.boundsCenter.z - half.z;
        hi.z = config.boundsCenter.z + half.z;
        if (config.boundsSize.y > 0.0f || sources.empty()) {
            lo.y = config.boundsCenter.y - half.y;
            hi.y = config.boundsCenter.y + half.y;
        }
    }
    // Room below the lowest ground and headroom above the highest. Recast puts
    // a surface on the cell boundary above it; starting the grid a hair above
    // a whole number of cells below the lowest ground keeps that ground exact.
    lo.y -= 1.0f - 0.01f * config.cellHeight;
    // With cells 0.2 high and the lowest ground at 0, lo.y is now -0.998: the ground lies 4.99
    // cells up and its surface goes on boundary 5, at 0.002. Starting at exactly -1 would put the
    // ground right on a boundary, where a rounding error could lift it a whole cell.
    hi.y += config.agentHeight + 1.0f;

    auto mesh = std::make_unique<NavTileMesh>();
    if (!mesh->Init(config, lo, hi, error)) {
        std::fprintf(stderr, "%s: %s; the mesh is not built\n", where.c_str(), error.c_str());
        return false;
    }
    for (int z = 0; z < mesh->TilesZ(); ++z)
        for (int x = 0; x < mesh->TilesX(); ++x) mesh->RasterizeTile(x, z, sources, false);
    // Carve first: the tiles that obstacles touch are built with them, the rest after.
    for (const NavObstacleRecord& r : CollectNavObstacles(scene, config.agentRadius, config.agentHeight))
        impl->obstacles.push_back({r.owner, r.volume, mesh->AddVolume(r.volume), false});
    mesh->Pump(0);
    mesh->BuildMissingTiles();

    // Stored after the last step that can fail, so settings, sources and mesh belong together.
    // Moving the unique_ptr does not move the mesh itself, and the crowd gets its address only
    // once it has its final owner.
    impl->config = config;
    impl->sources = std::move(sources);
    impl->mesh = std::move(mesh);
    impl->crowd.Attach(impl->mesh.get());
    ++buildCount;
    return true;
}

// The order matters: find the dirty tiles, remove outdated pieces, replace the tiles, then add the
// new pieces. The stored lists are replaced last because every comparison before that reads them.
void NavigationWorld::Refresh() {
    if (!impl->mesh) return;
    ++refreshCount;
    NavTileMesh& mesh = *impl->mesh;

    // Ground that appeared, went or changed: its tiles are rasterized again.
    std::vector<NavSourceMesh> sources = CollectNavSources(scene);
    // A set, because the footprints of several sources may share tiles and each tile should be
    // rasterized once.
    std::set<std::pair<int, int>> dirty;
    auto mark = [&](const Vec3& _lo, const Vec3& _hi) {
        int x0, z0, x1, z1;
        if (!mesh.TileRange(_lo, _hi, x0, z0, x1, z1)) return;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) dirty.insert({x, z});
    };
    // Two passes, so that a changed source dirties the tiles under its old bounds as well as its
    // new ones; a vanished source is found by the first pass, a new one by the second.
    for (const NavSourceMesh& old : impl->sources) {
        const NavSourceMesh* now = FindSource(sources, old.owner);
        if (!now || !now->SameShape(old)) mark(old.bmin, old.bmax);
    }
    for (const NavSourceMesh& now : sources) {
        const NavSourceMesh* old = FindSource(impl->sources, now.owner);
        if (!old || !old->SameShape(now)) mark(now.bmin, now.bmax);
    }
    // Replacing a tile loses what was carved into it, so even an unmoved obstacle must be carved
    // again if it touches a dirty tile.
    auto onDirty = [&](const NavVolume& _v) {
        if (dirty.empty()) return false;
        Vec3 lo, hi;
        _v.Bounds(lo, hi);
        int x0, z0, x1, z1;
        if (!mesh.TileRange(lo, hi, x0, z0, x1, z1)) return false;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                if (dirty.count({x, z})) return true;
        return false;
    };

    // Obstacles that went or changed leave the cache; new and changed ones
    // (and those on re-rasterized tiles) are carved again.
    std::vector<CarvedObstacle> next;
    std::vector<bool> matched(impl->obstacles.size(), false);
    bool changed = !dirty.empty();
    for (const NavObstacleRecord& r : CollectNavObstacles(scene, impl->config.agentRadius, impl->config.agentHeight)) {
        // Each stored entry is matched at most once, so an owner with two records pairs them with
        // its two entries in order.
        size_t i = 0;
        while (i < impl->obstacles.size() && !(impl->obstacles[i].owner == r.owner && !matched[i])) ++i;
        if (i < impl->obstacles.size()) {
            matched[i] = true;
            CarvedObstacle& old = impl->obstacles[i];
            // The stored volume is kept, not the new one, so slow drift adds up: moves of 0.00004
            // per refresh stay within the 0.0001 tolerance twice, and the third, at 0.00012,
            // carves again.
            if (old.volume.Near(r.volume) && !onDirty(old.volume)) {
                next.push_back(std::move(old));
                continue;
            }
            mesh.RemovePieces(old.pieces);
        }
        // Added without pieces for now; carving waits until the tiles under it have been replaced.
        next.push_back({r.owner, r.volume, {}, true});
        changed = true;
    }
    // Entries still unmatched belong to obstacles that are gone. Those moved into the new list are
    // matched, so their emptied remains are skipped here.
    for (size_t i = 0; i < impl->obstacles.size(); ++i) {
        if (matched[i]) continue;
        mesh.RemovePieces(impl->obstacles[i].pieces);
        changed = true;
    }
    if (!dirty.empty()) {
        // The cache must let go of the old tiles before they are replaced.
        mesh.Pump(0);
        for (const auto& [x, z] : dirty) mesh.RasterizeTile(x, z, sources, true);
    }
    for (CarvedObstacle& o : next) {
        if (!o.needsAdd) continue;
        o.pieces = mesh.AddVolume(o.volume);
        o.needsAdd = false;
    }
    // New ground carries its obstacles from the first frame it is walked on.
    if (!dirty.empty()) mesh.Pump(0);
    impl->obstacles = std::move(next);
    impl->sources = std::move(sources);
    // Only ever raised here: a refresh that finds no change must not cancel the replan still owed
    // for an earlier one.
    if (changed) impl->replanWhenDone = true;
}

bool NavigationWorld::HasMesh() const { return impl->mesh != nullptr; }

size_t NavigationWorld::AgentCount() const { return impl->crowd.AgentCount(); }
int NavigationWorld::PlacedAgentCount() const { return impl->crowd.PlacedCount(); }

// Also true without a mesh; ask HasMesh to tell the two apart.
bool NavigationWorld::IsUpToDate() const { return !impl->mesh || impl->mesh->IsUpToDate(); }

uint64_t NavigationWorld::TileBuilds() const { return impl->mesh ? impl->mesh->TileBuilds() : 0; }

int NavigationWorld::LayerCount() const { return impl->mesh ? impl->mesh->LayerCount() : 0; }

int NavigationWorld::ObstaclePieceCount() const { return impl->mesh ? impl->mesh->ObstacleCount() : 0; }

// Without a mesh the result is false and _hit is left as it was.
bool NavigationWorld::SamplePosition(const Vec3& _point, float _maxDistance, Vec3& _hit) const {
    uint64_t poly = 0;
    return impl->mesh && impl->mesh->Nearest(_point, {_maxDistance, _maxDistance, _maxDistance}, poly, _hit);
}

// Without a mesh the result is -1 and _partial is not written, so check the sign first.
float NavigationWorld::PathLength(const Vec3& _from, const Vec3& _to, bool* _partial) const {
    return impl->mesh ? impl->mesh->PathLength(_from, _to, _partial) : -1.0f;
}

void NavigationWorld::AfterUpdate(float _dt) {
    if (impl->mesh) {
        // The per-frame budget spreads carving over frames; with nothing outstanding the pump is
        // skipped.
        if (!impl->mesh->IsUpToDate()) impl->mesh->Pump(impl->config.tileUpdatesPerFrame);
        // Asked again after the pump, so the replan comes in the very frame that finishes the
        // work. Replanning earlier would lay paths over tiles about to change.
        if (impl->replanWhenDone && impl->mesh->IsUpToDate()) {
            impl->crowd.ReplanAll();
            impl->replanWhenDone = false;
        }
    }
    impl->crowd.Update(_dt);
}

// The crowd exists from construction on, so agents may register before the first Build and stay
// registered through later ones.
void NavigationWorld::AddAgent(NavAgent& _agent) { impl->crowd.Add(_agent); }

void NavigationWorld::RemoveAgent(NavAgent& _agent) { impl->crowd.Remove(_agent); }

void NavigationWorld::RequestDestination(NavAgent& _agent) { impl->crowd.RequestDestination(_agent); }

void NavigationWorld::AgentChanged(NavAgent& _agent) { impl->crowd.Changed(_agent); }

bool NavigationWorld::PathPending(const NavAgent& _agent) const { return impl->crowd.PathPending(_agent); }

float NavigationWorld::RemainingDistance(const NavAgent& _agent) const {
    return impl->crowd.RemainingDistance(_agent);
}

Vec3 NavigationWorld::Velocity(const NavAgent& _agent) const { return impl->crowd.Velocity(_agent); }

}  // namespace orchard
