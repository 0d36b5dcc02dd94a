#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/navigation/nav_build_config.h"
#include "platform/navigation/nav_geometry.h"
#include "platform/navigation/nav_volume.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class dtTileCache;

namespace orchard {

// One tile-cache obstacle; a large volume is carved as several pieces so that
// none touches more tiles than the tile cache can track per obstacle.
struct NavObstaclePiece {
    NavVolume volume;
    uint32_t ref = 0;        // tile-cache obstacle while it is in the cache
    bool cancelled = false;  // removed before it was handed to the cache
};

// The tiled navigation mesh: Recast rasterizes the sources into heightfield
// layers per tile, DetourTileCache keeps them and rebuilds the Detour tiles
// that obstacles touch. Single-threaded; owned by NavigationWorld.
class NavTileMesh {
public:
    using Piece = std::shared_ptr<NavObstaclePiece>;

    NavTileMesh();
    ~NavTileMesh();
    NavTileMesh(const NavTileMesh&) = delete;
    NavTileMesh& operator=(const NavTileMesh&) = delete;

    // An empty mesh whose tile grid covers _bmin to _bmax; false with _error
    // when the grid cannot be made.
    bool Init(const NavBuildConfig& _config, const Vec3& _bmin, const Vec3& _bmax, std::string& _error);

    int TilesX() const { return tilesX; }
    int TilesZ() const { return tilesZ; }
    // Tiles whose padded area overlaps the world box, clipped to the grid;
    // false when none.
    bool TileRange(const Vec3& _min, const Vec3& _max, int& _x0, int& _z0, int& _x1, int& _z1) const;
    // Rasterizes _sources into the layers of tile (_tx, _tz), replacing what it
    // held. With _buildNow its Detour tiles are built at once (obstacles that
    // the cache already tracks on it are not applied: re-add them).
    void RasterizeTile(int _tx, int _tz, const std::vector<NavSourceMesh>& _sources, bool _buildNow);
    // Builds the Detour tiles of every layer that has none yet.
    void BuildMissingTiles();

    // Queues the carving of a volume; returns its pieces.
    std::vector<Piece> AddVolume(const NavVolume& _volume);
    // Queues the removal of pieces returned by AddVolume.
    void RemovePieces(const std::vector<Piece>& _pieces);
    // Hands queued obstacle changes to the cache and rebuilds touched tiles,
    // at most _budget tile rebuilds (0: until done). Returns the rebuilds made.
    int Pump(int _budget);
    // No obstacle change is queued or being built.
    bool IsUpToDate() const { return cacheIdle && queue.empty(); }
    // Detour tiles built since Init, by obstacles and rasterization alike.
    uint64_t TileBuilds() const { return tileBuilds; }
    int ObstacleCount() const;
    int LayerCount() const;

    // The polygon nearest to _point within _halfExtents, and the nearest point on it.
    bool Nearest(const Vec3& _point, const Vec3& _halfExtents, uint64_t& _poly, Vec3& _nearest) const;
    // As Nearest, widening the search up to the whole mesh: false only when the
    // mesh has no polygon at all.
    bool NearestAnywhere(const Vec3& _point, uint64_t& _poly, Vec3& _nearest) const;
    // Length along the shortest path between the points nearest to _from and
    // _to; negative when there is no path. _partial: the path ends short of _to.
    float PathLength(const Vec3& _from, const Vec3& _to, bool* _partial = nullptr) const;

    dtNavMesh* Mesh() const { return navMesh; }
    dtNavMeshQuery* Query() const { return query; }
    const dtQueryFilter* Filter() const;
    Vec3 BoundsMin() const { return bmin; }
    Vec3 BoundsMax() const { return bmax; }

private:
    struct Op {
        bool add;
        Piece piece;
    };
    struct Helpers;
    void Split(const NavVolume& _volume, std::vector<NavVolume>& _out, int _depth) const;
    int TouchedTiles(const NavVolume& _volume) const;
    void FeedBatch();

    NavBuildConfig config;
    Vec3 bmin;
    Vec3 bmax;
    int tilesX = 0;
    int tilesZ = 0;
    dtNavMesh* navMesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtTileCache* cache = nullptr;
    std::unique_ptr<Helpers> helpers;
    std::deque<Op> queue;
    bool cacheIdle = true;
    bool reportedFull = false;
    uint64_t tileBuilds = 0;
};

}  // namespace orchard
