/*
 * Turns source triangles into a tiled navigation mesh that can be queried, and carves obstacle
 * volumes out of it. Init must succeed first, since cache, navMesh and query are null until then.
 * RasterizeTile stores layers in the cache, and Detour tiles are built from them at once or by
 * BuildMissingTiles. AddVolume and RemovePieces only change pieces and the queue; Pump drains the
 * queue through FeedBatch, and cacheIdle tells whether the cache has finished the last batch.
 * Volumes are split by the layers cached at that moment, so tiles need to be rasterized before
 * volumes are added.
 */
#include "platform/navigation/nav_tile_mesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orchard {

namespace {

constexpr int kMaxLayersPerTile = 32;     // heightfield layers one tile can hold
// The table is shared by the whole grid, so one tile can hold more layers than this while others
// hold fewer.
constexpr int kExpectedLayersPerTile = 4;  // sizing of the tile tables
constexpr int kMaxRequestsPerBatch = 64;   // the tile cache's request queue
// The cache drops rebuilds beyond this number without an error, so FeedBatch limits what it puts
// in one batch.
constexpr int kMaxTouchedPerBatch = 64;    // the tile cache's rebuild queue
// A path search that runs out of these nodes ends with a partial path.
constexpr int kQueryNodes = 4096;
// The poly flag every walkable polygon carries; queries include it.
constexpr unsigned short kWalkFlag = 1;

// The layers are small and rebuilt rarely, so they are stored as they are.
struct PassThroughCompressor final : dtTileCacheCompressor {
    // Data is copied unchanged, so the input size is also the exact upper bound.
    int maxCompressedSize(const int _bufferSize) override { return _bufferSize; }
    dtStatus compress(const unsigned char* _buffer, const int _bufferSize, unsigned char* _compressed,
                      const int _maxCompressedSize, int* _compressedSize) override {
        if (_bufferSize > _maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(_compressed, _buffer, static_cast<size_t>(_bufferSize));
        *_compressedSize = _bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* _compressed, const int _compressedSize, unsigned char* _buffer,
                        const int _maxBufferSize, int* _bufferSize) override {
        if (_compressedSize > _maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(_buffer, _compressed, static_cast<size_t>(_compressedSize));
        *_bufferSize = _compressedSize;
        return DT_SUCCESS;
    }
};

// Gives every polygon the walk flag (Detour queries reject polygons without
// flags) and counts the tiles built.
struct FlagPolygons final : dtTileCacheMeshProcess {
    // The tile cache calls this while it builds a Detour tile, before the tile's data is made, so
    // flags written here end up in the mesh. The builds pointer must be set before the first tile
    // is built.
    void process(dtNavMeshCreateParams* _params, unsigned char* /*_areas*/, unsigned short* _flags) override {
        for (int i = 0; i < _params->polyCount; ++i) _flags[i] = kWalkFlag;
        ++*builds;
    }
    uint64_t* builds = nullptr;
};

// Smallest power of two not below _v: 400 gives 512, 512 stays 512, and anything up to 1 gives 1.
int NextPow2(int _v) {
    int p = 1;
    while (p < _v) p <<= 1;
    return p;
}

// Rounds down: 512 gives 9, 600 also gives 9, and 1 gives 0.
int Log2(int _v) {
    int r = 0;
    while ((1 << (r + 1)) <= _v) ++r;
    return r;
}

}  // namespace

// The cache keeps raw pointers to the first three members, so this struct lives on the heap at a
// fixed address for as long as the cache does.
struct NavTileMesh::Helpers {
    PassThroughCompressor compressor;
    dtTileCacheAlloc alloc;
    FlagPolygons process;
    dtQueryFilter filter;  // every flagged polygon, every area at cost 1
    rcContext context{false};
};

// The counter is reached through a pointer into this object, which would go wrong if the object
// were copied or moved.
NavTileMesh::NavTileMesh() : helpers(std::make_unique<Helpers>()) { helpers->process.builds = &tileBuilds; }

// The query refers to the mesh, so it goes first. The helpers are a member and outlive this body,
// so the cache's pointers into them stay valid while it is freed. After a failed Init some of
// these are null, which the Detour functions accept.
NavTileMesh::~NavTileMesh() {
    dtFreeNavMeshQuery(query);
    dtFreeTileCache(cache);
    dtFreeNavMesh(navMesh);
}

// On failure, whatever was already allocated stays in the members for the destructor to free.
bool NavTileMesh::Init(const NavBuildConfig& _config, const Vec3& _bmin, const Vec3& _bmax, std::string& _error) {
    config = _config;
    bmin = _bmin;
    bmax = _bmax;
    const float tileWorld = static_cast<float>(config.tileSize) * config.cellSize;
    // Counted in double: bounds of a huge object need more tiles than an int holds.
    const double needX = std::max(1.0, std::ceil((double(bmax.x) - double(bmin.x)) / tileWorld));
    const double needZ = std::max(1.0, std::ceil((double(bmax.z) - double(bmin.z)) / tileWorld));
    // 4096 tiles times 4 layers is 16384, or 2^14, the most entries that the 14 tile bits below
    // can address. Testing the doubles first keeps counts too large for an int away from the
    // casts.
    if (!(needX * needZ * kExpectedLayersPerTile <= (1 << 14))) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "the bounds need %.0f x %.0f tiles (expected at most 4096 tiles: a larger tileSize or cellSize)",
                      needX, needZ);
        _error = buf;
        return false;
    }
    tilesX = static_cast<int>(needX);
    tilesZ = static_cast<int>(needZ);
    const long long tiles = static_cast<long long>(tilesX) * tilesZ;
    const int tableSize = static_cast<int>(tiles) * kExpectedLayersPerTile;

    dtTileCacheParams tc{};
    dtVcopy(tc.orig, &bmin.x);
    tc.cs = config.cellSize;
    tc.ch = config.cellHeight;
    tc.width = config.tileSize;
    tc.height = config.tileSize;
    tc.walkableHeight = config.agentHeight;
    tc.walkableRadius = config.agentRadius;
    tc.walkableClimb = config.agentClimb;
    tc.maxSimplificationError = 1.3f;
    tc.maxTiles = tableSize;
    tc.maxObstacles = config.maxObstacles;
    cache = dtAllocTileCache();
    if (!cache || dtStatusFailed(cache->init(&tc, &helpers->alloc, &helpers->compressor, &helpers->process))) {
        _error = "the tile cache could not be set up (out of memory)";
        return false;
    }

    // Detour packs tile index, polygon index and a salt into one reference; with 32-bit
    // references, 22 bits for the first two leave the 10 salt bits it insists on. A grid of 10 x
    // 10 tiles has 400 entries, rounded up to 512: 9 tile bits, leaving 13 bits or 8192 polygons
    // per tile.
    const int tileBits = std::min(Log2(NextPow2(tableSize)), 14);
    dtNavMeshParams nm{};
    dtVcopy(nm.orig, &bmin.x);
    nm.tileWidth = tileWorld;
    nm.tileHeight = tileWorld;
    nm.maxTiles = 1 << tileBits;
    nm.maxPolys = 1 << (22 - tileBits);
    navMesh = dtAllocNavMesh();
    if (!navMesh || dtStatusFailed(navMesh->init(&nm))) {
        _error = "the navigation mesh could not be set up (out of memory)";
        return false;
    }
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(navMesh, kQueryNodes))) {
        _error = "the navigation query could not be set up (out of memory)";
        return false;
    }
    return true;
}

// The padding matters because a tile is also rasterized over its border, so geometry just outside
// still affects it. With the grid starting at 0, tiles of 9.6 and a pad of 1, a box from x 10 to
// 11 gives floor(0.94) = 0 to floor(1.25) = 1. A box off the grid ends up with its first index
// above its last, hence false.
bool NavTileMesh::TileRange(const Vec3& _min, const Vec3& _max, int& _x0, int& _z0, int& _x1, int& _z1) const {
    const float tileWorld = static_cast<float>(config.tileSize) * config.cellSize;
    const float pad = static_cast<float>(config.BorderCells()) * config.cellSize;
    _x0 = std::max(0, static_cast<int>(std::floor((_min.x - pad - bmin.x) / tileWorld)));
    _z0 = std::max(0, static_cast<int>(std::floor((_min.z - pad - bmin.z) / tileWorld)));
    _x1 = std::min(tilesX - 1, static_cast<int>(std::floor((_max.x + pad - bmin.x) / tileWorld)));
    _z1 = std::min(tilesZ - 1, static_cast<int>(std::floor((_max.z + pad - bmin.z) / tileWorld)));
    return _x0 <= _x1 && _z0 <= _z1;
}

// Works on the whole tile at once: clear, voxelize the overlapping sources, filter, erode, then
// cut the result into layers for the cache. A tile that no source overlaps just stays empty.
void NavTileMesh::RasterizeTile(int _tx, int _tz, const std::vector<NavSourceMesh>& _sources, bool _buildNow) {
    // Drop what the tile held: its cached layers and its Detour tiles.
    dtCompressedTileRef old[kMaxLayersPerTile];
    int nold = cache->getTilesAt(_tx, _tz, old, kMaxLayersPerTile);
    for (int i = 0; i < nold; ++i) cache->removeTile(old[i], nullptr, nullptr);
    const dtMeshTile* meshTiles[kMaxLayersPerTile];
    int nmesh = static_cast<const dtNavMesh*>(navMesh)->getTilesAt(_tx, _tz, meshTiles, kMaxLayersPerTile);
    for (int i = 0; i < nmesh; ++i) navMesh->removeTile(navMesh->getTileRef(meshTiles[i]), nullptr, nullptr);

    rcConfig cfg{};
    cfg.cs = config.cellSize;
    cfg.ch = config.cellHeight;
    cfg.walkableSlopeAngle = config.maxSlope;
    // Rounding goes against the agent: height and radius up, climb down. With cells 0.25 high, a
    // height of 1.8 becomes 8 cells and a climb of 0.4 becomes 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(config.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(config.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(config.agentRadius / cfg.cs));
    cfg.tileSize = config.tileSize;
    cfg.borderSize = config.BorderCells();
    // The border on both sides lets the ledge filter and the erosion see the neighbouring ground;
    // without it each tile edge would be treated as the end of the floor. The layer builder cuts
    // it off again.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = bmin.x + static_cast<float>(_tx) * tileWorld - pad;
    cfg.bmin[1] = bmin.y;
    cfg.bmin[2] = bmin.z + static_cast<float>(_tz) * tileWorld - pad;
    cfg.bmax[0] = bmin.x + static_cast<float>(_tx + 1) * tileWorld + pad;
    cfg.bmax[1] = bmax.y;
    cfg.bmax[2] = bmin.z + static_cast<float>(_tz + 1) * tileWorld + pad;

    rcContext* ctx = &helpers->context;
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
    std::vector<unsigned char> areas;
    // From here on a failure clears ok instead of returning, so the three Recast objects reach the
    // frees at the end. The old content is already gone, so a failed tile is left empty.
    bool ok = solid && chf && lset &&
              rcCreateHeightfield(ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    bool any = false;
    for (const NavSourceMesh& s : _sources) {
        if (!ok) break;
        if (s.bmax.x < cfg.bmin[0] || s.bmin.x > cfg.bmax[0] || s.bmax.z < cfg.bmin[2] || s.bmin.z > cfg.bmax[2])
            continue;
        const int nv = static_cast<int>(s.verts.size() / 3);
        const int nt = static_cast<int>(s.tris.size() / 3);
        // Recast only marks walkable triangles and does not clear the others, so the areas must
        // start at 0 for each source. Triangles that are too steep keep 0 but are still rasterized
        // and block the way.
        areas.assign(static_cast<size_t>(nt), 0);
        rcMarkWalkableTriangles(ctx, cfg.walkableSlopeAngle, s.verts.data(), nv, s.tris.data(), nt, areas.data());
        ok = rcRasterizeTriangles(ctx, s.verts.data(), nv, s.tris.data(), areas.data(), nt, *solid, cfg.walkableClimb);
        any = true;
    }
    if (ok && any) {
        // The order counts: this filter can make spans walkable again, so it has to run before the
        // ledge filter, whose result it would otherwise undo.
        rcFilterLowHangingWalkableObstacles(ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(ctx, cfg.walkableHeight, *solid);
        // Each step needs the result of the one before, and the && chain stops at the first
        // failure.
        ok = rcBuildCompactHeightfield(ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
             rcErodeWalkableArea(ctx, cfg.walkableRadius, *chf) &&
             rcBuildHeightfieldLayers(ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
        for (int i = 0; ok && i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
            const rcHeightfieldLayer& layer = lset->layers[i];
            dtTileCacheLayerHeader header{};
            header.magic = DT_TILECACHE_MAGIC;
            header.version = DT_TILECACHE_VERSION;
            header.tx = _tx;
            // The tile cache calls its second grid axis y; here that is world z, as with miny and
            // maxy below.
            header.ty = _tz;
            header.tlayer = i;
            dtVcopy(header.bmin, layer.bmin);
            dtVcopy(header.bmax, layer.bmax);
            // The header stores cell counts in bytes. A layer is one tile wide without its border,
            // so a tileSize of up to 200 fits.
            header.width = static_cast<unsigned char>(layer.width);
            header.height = static_cast<unsigned char>(layer.height);
            header.minx = static_cast<unsigned char>(layer.minx);
            header.maxx = static_cast<unsigned char>(layer.maxx);
            header.miny = static_cast<unsigned char>(layer.miny);
            header.maxy = static_cast<unsigned char>(layer.maxy);
            header.hmin = static_cast<unsigned short>(layer.hmin);
            header.hmax = static_cast<unsigned short>(layer.hmax);
            unsigned char* data = nullptr;
            int dataSize = 0;
            if (dtStatusFailed(dtBuildTileCacheLayer(&helpers->compressor, &header, layer.heights, layer.areas,
                                                     layer.cons, &data, &dataSize)))
                continue;
            dtCompressedTileRef ref = 0;
            // On success the cache owns data and frees it with the tile, as the flag asks; on
            // failure it is still ours to free.
            if (dtStatusFailed(cache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, &ref))) {
                dtFree(data);
                std::fprintf(stderr, "navigation: tile (%d, %d) has more layers than the mesh can hold; layer %d is left out\n",
                             _tx, _tz, i);
                continue;
            }
            // Without _buildNow the layer is only stored, and its polygons wait for
            // BuildMissingTiles or for an obstacle change that touches it.
            if (_buildNow) cache->buildNavMeshTile(ref, navMesh);
        }
    }
    if (!ok) std::fprintf(stderr, "navigation: tile (%d, %d) could not be rasterized (out of memory)\n", _tx, _tz);
    rcFreeHeightfieldLayerSet(lset);
    rcFreeCompactHeightfield(chf);
    rcFreeHeightField(solid);
}

void NavTileMesh::BuildMissingTiles() {
    for (int i = 0; i < cache->getTileCount(); ++i) {
        const dtCompressedTile* tile = cache->getTile(i);
        if (!tile->header) continue;
        // A tile already built, for instance while an obstacle was being carved, is kept, which
        // saves a second build.
        if (navMesh->getTileAt(tile->header->tx, tile->header->ty, tile->header->tlayer)) continue;
        cache->buildNavMeshTile(cache->getTileRef(tile), navMesh);
    }
}

// Counts cached layers whose bounds meet the volume's box, not grid squares, so stacked floors add
// up. The count stops at kMaxTouchedPerBatch and is 0 where nothing has been rasterized.
int NavTileMesh::TouchedTiles(const NavVolume& _volume) const {
    Vec3 lo, hi;
    _volume.Bounds(lo, hi);
    dtCompressedTileRef refs[kMaxTouchedPerBatch];
    int n = 0;
    cache->queryTiles(&lo.x, &hi.x, refs, &n, kMaxTouchedPerBatch);
    return n;
}

// Halves the volume along its longer horizontal side until each part touches few enough layers.
// Cuts are never horizontal, so many floors in one column could keep the count high; the depth
// limit ends that, at 1024 parts at most.
void NavTileMesh::Split(const NavVolume& _volume, std::vector<NavVolume>& _out, int _depth) const {
    if (_depth >= 10 || TouchedTiles(_volume) <= DT_MAX_TOUCHED_TILES) {
        _out.push_back(_volume);
        return;
    }
    NavVolume v = _volume;
    if (v.kind == NavVolume::Kind::CYLINDER) {
        // A cylinder cannot be cut; its enclosing box can (a little more is carved).
        v.kind = NavVolume::Kind::BOX;
        // A cylinder's centre is its base and half.y its full height, while a box is centred.
        // Radius 3 and height 4 on y 0 become centre y 2 and half (3, 2, 3). The centre must move
        // before half.y is halved.
        v.center.y += v.half.y * 0.5f;
        v.half = {v.half.x, v.half.y * 0.5f, v.half.x};
    }
    bool alongX = v.half.x >= v.half.z;
    Vec3 axis = alongX ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    if (v.kind == NavVolume::Kind::ORIENTED_BOX) {
        // The cut has to follow the box's own side, so the axis is turned by yaw: at 90 degrees
        // local x points to (0, 0, -1).
        float c = std::cos(v.yaw);
        float s = std::sin(v.yaw);
        axis = alongX ? Vec3{c, 0, -s} : Vec3{s, 0, c};
    }
    // A reference into v, so both copies below inherit the halved extent. A half of 20 becomes 10
    // with centres at -10 and +10, and the parts meet exactly in the middle.
    float& h = alongX ? v.half.x : v.half.z;
    h *= 0.5f;
    Vec3 offset = axis * h;
    NavVolume a = v, b = v;
    a.center = v.center - offset;
    b.center = v.center + offset;
    Split(a, _out, _depth + 1);
    Split(b, _out, _depth + 1);
}

// The caller and the queue share each piece, which is how the caller's handle later learns the
// cache reference that FeedBatch stores in it.
std::vector<NavTileMesh::Piece> NavTileMesh::AddVolume(const NavVolume& _volume) {
    std::vector<NavVolume> parts;
    Split(_volume, parts, 0);
    std::vector<Piece> pieces;
    for (const NavVolume& p : parts) {
        auto piece = std::make_shared<NavObstaclePiece>();
        piece->volume = p;
        queue.push_back({true, piece});
        pieces.push_back(piece);
    }
    return pieces;
}

// A piece without a reference may still wait in the queue, so marking it is enough for FeedBatch
// to skip its add. One that is in the cache needs a removal of its own.
void NavTileMesh::RemovePieces(const std::vector<Piece>& _pieces) {
    for (const Piece& p : _pieces) {
        if (p->ref == 0) {
            p->cancelled = true;
        } else {
            queue.push_back({false, p});
        }
    }
}

// Moves operations from the front of the queue into the cache, in order, until one of the two
// batch limits is reached. Pump calls it only while the cache is idle, so both limits start from
// zero.
void NavTileMesh::FeedBatch() {
    int requests = 0;
    int touched = 0;
    while (!queue.empty() && requests < kMaxRequestsPerBatch) {
        Op& op = queue.front();
        NavObstaclePiece& piece = *op.piece;
        if (op.add) {
            if (piece.cancelled) {
                queue.pop_front();
                continue;
            }
            // Counted afresh because tiles may have been rasterized again since the volume was
            // split.
            int n = TouchedTiles(piece.volume);
            // With 60 touched so far, a piece touching 8 waits for the next batch. The first
            // request is let through whatever its count, so the queue cannot stall. Tiles shared
            // by several pieces are counted more than once, which only makes batches smaller.
            if (requests > 0 && touched + n > kMaxTouchedPerBatch) break;
            const NavVolume& v = piece.volume;
            dtObstacleRef ref = 0;
            dtStatus status;
            if (v.kind == NavVolume::Kind::CYLINDER) {
                status = cache->addObstacle(&v.center.x, v.half.x, v.half.y, &ref);
            } else if (v.kind == NavVolume::Kind::BOX) {
                Vec3 lo = v.center - v.half, hi = v.center + v.half;
                status = cache->addBoxObstacle(&lo.x, &hi.x, &ref);
            } else {
                status = cache->addBoxObstacle(&v.center.x, &v.half.x, v.yaw, &ref);
            }
            if (dtStatusFailed(status)) {
                // Slots of removed obstacles free up once this batch is built.
                if (requests > 0) break;
                if (!reportedFull) {
                    std::fprintf(stderr, "navigation: more obstacle pieces than maxObstacles (%d); some obstacles are not carved\n",
                                 config.maxObstacles);
                    reportedFull = true;
                }
                queue.pop_front();
                continue;
            }
            piece.ref = ref;
            touched += n;
        } else {
            // The piece was never added or has already been removed, so a repeated removal does
            // nothing.
            if (piece.ref == 0) {
                queue.pop_front();
                continue;
            }
            const dtTileCacheObstacle* ob = cache->getObstacleByRef(piece.ref);
            // Removing an obstacle rebuilds the tiles it was recorded on when it was added.
            int n = ob ? ob->ntouched : 0;
            if (requests > 0 && touched + n > kMaxTouchedPerBatch) break;
            cache->removeObstacle(piece.ref);
            // Cleared at once, so a second queued removal of this piece is skipped above.
            piece.ref = 0;
            touched += n;
        }
        ++requests;
        queue.pop_front();
    }
    if (requests > 0) cacheIdle = false;
}

// Each update call rebuilds at most one tile, so counting calls limits the work. A batch may stay
// unfinished on return; cacheIdle is then false and the next Pump carries on with it.
int NavTileMesh::Pump(int _budget) {
    int calls = 0;
    for (;;) {
        if (cacheIdle) {
            if (queue.empty()) return calls;
            FeedBatch();
            // FeedBatch stops early only after making a request, so here the queue is empty and
            // the next pass returns.
            if (cacheIdle) continue;  // everything fed was skipped
        }
        if (_budget > 0 && calls >= _budget) return calls;
        bool upToDate = false;
        cache->update(0.0f, navMesh, &upToDate);
        ++calls;
        cacheIdle = upToDate;
    }
}

const dtQueryFilter* NavTileMesh::Filter() const { return &helpers->filter; }

// Detour reports success with a zero reference when it finds nothing, hence the second test. The
// outputs are written only on success.
bool NavTileMesh::Nearest(const Vec3& _point, const Vec3& _halfExtents, uint64_t& _poly, Vec3& _nearest) const {
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query->findNearestPoly(&_point.x, &_halfExtents.x, &helpers->filter, &ref, nearest)) || !ref)
        return false;
    // Detour takes any polygon whose bounds meet the box; keep only a point inside it.
    if (std::fabs(nearest[0] - _point.x) > _halfExtents.x || std::fabs(nearest[1] - _point.y) > _halfExtents.y ||
        std::fabs(nearest[2] - _point.z) > _halfExtents.z)
        return false;
    _poly = ref;
    _nearest = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool NavTileMesh::NearestAnywhere(const Vec3& _point, uint64_t& _poly, Vec3& _nearest) const {
    // Cheap near the mesh; the last step spans the whole mesh from anywhere.
    Vec3 span = bmax - bmin;
    // The largest span plus the greatest distance to any bound reaches past the mesh on every
    // axis. For bounds 0 to 100 on x, smaller on the other axes, and a point at x 150, that is 100
    // + 150 = 250, covering -100 to 400.
    float far = std::max({span.x, span.y, span.z}) +
                std::max({std::fabs(_point.x - bmin.x), std::fabs(_point.x - bmax.x), std::fabs(_point.y - bmin.y),
                          std::fabs(_point.y - bmax.y), std::fabs(_point.z - bmin.z), std::fabs(_point.z - bmax.z)});
    const Vec3 steps[] = {{2.0f, 4.0f, 2.0f}, {12.0f, 12.0f, 12.0f}, {far, far, far}};
    for (const Vec3& e : steps)
        if (Nearest(_point, e, _poly, _nearest)) return true;
    return false;
}

// Both ends are first moved onto the mesh, and the distance to those points is not part of the
// length. _partial is written only when a path was found.
float NavTileMesh::PathLength(const Vec3& _from, const Vec3& _to, bool* _partial) const {
    uint64_t a = 0, b = 0;
    Vec3 pa, pb;
    if (!NearestAnywhere(_from, a, pa) || !NearestAnywhere(_to, b, pb)) return -1.0f;
    std::vector<dtPolyRef> path(1024);
    int n = 0;
    dtStatus st = query->findPath(static_cast<dtPolyRef>(a), static_cast<dtPolyRef>(b), &pa.x, &pb.x,
                                  &helpers->filter, path.data(), &n, static_cast<int>(path.size()));
    if (dtStatusFailed(st) || n == 0) return -1.0f;
    // A corridor cut off at 1024 polygons also ends on another polygon than b, so it counts as
    // partial too.
    if (_partial) *_partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || path[n - 1] != b;
    Vec3 end = pb;
    // The straight path must end inside the corridor, so an unreachable target is replaced by the
    // closest point on the last polygon reached.
    if (path[n - 1] != b) query->closestPointOnPoly(path[n - 1], &pb.x, &end.x, nullptr);
    std::vector<float> corners(3 * 1024);
    int nc = 0;
    query->findStraightPath(&pa.x, &end.x, path.data(), n, corners.data(), nullptr, nullptr, &nc, 1024);
    float length = 0.0f;
    // Corners (0, 0, 0), (3, 0, 4) and (3, 0, 10) give 5 + 6 = 11.
    for (int i = 1; i < nc; ++i)
        length += dtVdist(&corners[3 * (i - 1)], &corners[3 * i]);
    return length;
}

// Counts pieces, so a volume split in four counts as four. Pieces still queued are not included,
// nor are slots that are empty or being removed.
int NavTileMesh::ObstacleCount() const {
    int n = 0;
    for (int i = 0; i < cache->getObstacleCount(); ++i) {
        const dtTileCacheObstacle* ob = cache->getObstacle(i);
        if (ob->state == DT_OBSTACLE_PROCESSING || ob->state == DT_OBSTACLE_PROCESSED) ++n;
    }
    return n;
}

int NavTileMesh::LayerCount() const {
    int n = 0;
    // The tile count is the size of the table; a slot without a header is free.
    for (int i = 0; i < cache->getTileCount(); ++i)
        if (cache->getTile(i)->header) ++n;
    return n;
}

}  // namespace orchard
