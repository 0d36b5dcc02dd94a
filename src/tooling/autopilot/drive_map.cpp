/*
 * Turns the scene's fixed colliders into a flat grid and finds drivable paths over it. Scan builds
 * two layers: open cells lie on ground with nothing solid in the way, and free cells also keep the
 * clearance from closed ones. KeepOff marks a third layer on that same grid, so it belongs after a
 * Scan. FindPath moves both ends to free cells, tries a straight line, then searches cell by cell
 * and straightens the result with Passable, the same test that IsClear uses.
 */
#include "tooling/autopilot/drive_map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {
constexpr float kHeadroom = 4.5f;  // units above the ground where a solid thing is in the way (vehicle and its load)
constexpr float kSurface = 0.05f;  // units above the ground's top below which a thing lies under the wheels
constexpr int kMaxCells = 400;     // cells along each side at most; larger grounds get coarser cells

// Starts inside out, min above max, so the first point added sets both corners and a box that got
// no points can be told by Empty.
struct Box {
    Vec3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    bool Empty() const { return min.x > max.x; }
    void Add(const Vec3& _p) {
        min = Vec3(std::min(min.x, _p.x), std::min(min.y, _p.y), std::min(min.z, _p.z));
        max = Vec3(std::max(max.x, _p.x), std::max(max.y, _p.y), std::max(max.z, _p.z));
    }
    void Add(const Box& _b) {
        // The inside-out corners of an empty box, added as points, would stretch this one over the
        // whole float range.
        if (_b.Empty()) return;
        Add(_b.min);
        Add(_b.max);
    }
};

// The world-space box around a collider's volume; empty for a shape it cannot tell.
Box Bounds(const Collider& _c) {
    Box box;
    const Transform& t = _c.GetTransform();
    // All eight corners go through the transform, so rotation and scale count. The result is still
    // axis-aligned: a 2 by 2 box turned 45 degrees about the vertical covers about 2.83 by 2.83.
    auto corners = [&](const Vec3& _centre, const Vec3& _half) {
        for (int i = 0; i < 8; ++i)
            box.Add(t.TransformPoint(_centre + Vec3((i & 1) ? _half.x : -_half.x, (i & 2) ? _half.y : -_half.y,
                                                    (i & 4) ? _half.z : -_half.z)));
    };
    if (const auto* b = dynamic_cast<const BoxCollider*>(&_c)) {
        corners(_c.Center(), b->size * 0.5f);
    } else if (const auto* p = dynamic_cast<const PlaneCollider*>(&_c)) {
        corners(_c.Center(), Vec3(p->size.x * 0.5f, 0.0f, p->size.z * 0.5f));
    } else if (const auto* s = dynamic_cast<const SphereCollider*>(&_c)) {
        corners(_c.Center(), Vec3(s->radius, s->radius, s->radius));
    } else if (const auto* k = dynamic_cast<const CapsuleCollider*>(&_c)) {
        // A capsule lower than twice its radius is still as high as a sphere, hence the larger of
        // the two half heights.
        corners(_c.Center(), Vec3(k->radius, std::max(k->radius, 0.5f * k->height), k->radius));
    } else if (const auto* y = dynamic_cast<const CylinderCollider*>(&_c)) {
        corners(_c.Center(), Vec3(y->radius, 0.5f * y->height, y->radius));
    } else if (const auto* m = dynamic_cast<const MeshCollider*>(&_c)) {
        for (const Vec3& v : m->vertices) box.Add(t.TransformPoint(v));
    }
    return box;
}

// A collider that stays where it is: solid, enabled, not on a moving (dynamic) body.
bool IsFixedSolid(const Collider& _c) {
    if (!_c.Enabled() || _c.IsTrigger()) return false;
    const Rigidbody* body = _c.AttachedRigidbody();
    // A kinematic body counts as fixed where it stands at the moment of the scan; if it is moved,
    // the map shows that only after the next Scan.
    return !body || body->IsKinematic();
}
}  // namespace

// Rebuilds the grid from nothing. On false both layers stay empty, so CellIndex gives -1 for every
// point, nothing is free and FindPath fails.
bool DriveMap::Scan(const Scene& _scene, int _groundLayer, LayerMask _ignored, const Settings& _settings) {
    settings = _settings;
    free.clear();
    open.clear();
    if (_groundLayer < 0) return false;

    std::vector<Box> grounds;
    std::vector<Box> obstacles;
    Box all;
    for (GameObject* o : _scene.Objects()) {
        if (!o->IsAlive() || !o->ActiveInHierarchy()) continue;
        const bool ground = o->Layer() == _groundLayer;
        // The ground layer is let through before this test, so ground counts even when its layer
        // is among the ignored ones. The range check comes before Contains, which therefore sees
        // only layers 0 to 31.
        if (!ground && (o->Layer() < 0 || o->Layer() >= 32 || _ignored.Contains(o->Layer()))) continue;
        for (Collider* c : o->GetComponents<Collider>()) {
            if (!IsFixedSolid(*c)) continue;
            Box b = Bounds(*c);
            if (b.Empty()) continue;
            if (ground) {
                grounds.push_back(b);
                all.Add(b);
            } else {
                obstacles.push_back(b);
            }
        }
    }
    if (all.Empty()) return false;
    groundY = all.max.y;
    const float centreX = 0.5f * (all.min.x + all.max.x);
    const float centreZ = 0.5f * (all.min.z + all.max.z);
    // A large ground is cut to maxExtent on each side of its centre: with 100, ground from -300 to
    // 300 is mapped from -100 to 100.
    minX = std::max(all.min.x, centreX - settings.maxExtent);
    minZ = std::max(all.min.z, centreZ - settings.maxExtent);
    const float maxX = std::min(all.max.x, centreX + settings.maxExtent);
    const float maxZ = std::min(all.max.z, centreZ + settings.maxExtent);

    float cell = std::max(settings.cellSize, 0.05f);
    const float span = std::max(maxX - minX, maxZ - minZ);
    // A span of 1000 units with cells of 1 would need 1000 cells, so the cell grows to 2.5. The
    // size used is written back to the settings because later conversions between points and cells
    // read it there.
    if (span / cell > float(kMaxCells)) cell = span / float(kMaxCells);
    settings.cellSize = cell;
    width = std::max(1, int(std::ceil((maxX - minX) / cell)));
    depth = std::max(1, int(std::ceil((maxZ - minZ) / cell)));

    // A cell is open when its centre lies over the ground and under no solid thing
    // that rises above the ground within the vehicle's headroom.
    open.assign(size_t(width) * size_t(depth), 0);
    // Sets the cells whose centres, at x + 0.5 cells, lie within the box. With cells of 1, a box
    // from 2.3 to 4.6 gives x0 = 2 and x1 = 4, the centres 2.5, 3.5 and 4.5.
    auto fill = [&](const Box& _b, uint8_t _value) {
        const int x0 = std::max(0, int(std::ceil((_b.min.x - minX) / cell - 0.5f)));
        const int x1 = std::min(width - 1, int(std::floor((_b.max.x - minX) / cell - 0.5f)));
        const int z0 = std::max(0, int(std::ceil((_b.min.z - minZ) / cell - 0.5f)));
        const int z1 = std::min(depth - 1, int(std::floor((_b.max.z - minZ) / cell - 0.5f)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) open[size_t(z) * size_t(width) + size_t(x)] = _value;
    };
    // Ground must be filled before obstacles, since the later fill overwrites the earlier. Ground
    // whose top is more than kSurface below the highest one stays closed.
    for (const Box& g : grounds)
        if (g.max.y >= groundY - kSurface) fill(g, 1);
    // With the ground at 0, a slab whose top is at 0.04 is driven over and a roof that starts at
    // 4.6 is driven under; neither closes a cell.
    for (const Box& b : obstacles)
        if (b.max.y > groundY + kSurface && b.min.y < groundY + kHeadroom) fill(b, 0);

    // Every cell within the clearance of a closed one is closed too.
    free = open;
    const int reach = int(std::ceil(settings.clearance / cell));
    // Clearance in cells: 1.8 units with cells of 1 give reach 2 and limit 1.8, so a diagonal
    // neighbour (1.41) is closed and a cell two steps away (2.0) is not.
    const float limit = settings.clearance / cell;
    for (int z = 0; z < depth; ++z) {
        for (int x = 0; x < width; ++x) {
            // Reads open while writing free; testing free here would let newly closed cells close
            // their own neighbours and spread across the map.
            if (open[size_t(z) * size_t(width) + size_t(x)]) continue;
            for (int dz = -reach; dz <= reach; ++dz) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int nx = x + dx, nz = z + dz;
                    if (nx < 0 || nz < 0 || nx >= width || nz >= depth) continue;
                    if (std::sqrt(float(dx * dx + dz * dz)) > limit) continue;
                    free[size_t(nz) * size_t(width) + size_t(nx)] = 0;
                }
            }
        }
    }
    // The map's own border counts as the edge of the world.
    for (int x = 0; x < width; ++x) free[size_t(x)] = free[size_t(depth - 1) * size_t(width) + size_t(x)] = 0;
    // Only free loses the border. The cells stay open if they were, so a path's last leg may still
    // end there.
    for (int z = 0; z < depth; ++z) free[size_t(z) * size_t(width)] = free[size_t(z) * size_t(width) + size_t(width - 1)] = 0;
    return true;
}

int DriveMap::CellIndex(const Vec3& _p) const {
    if (free.empty()) return -1;
    // Floor before the cast matters: a point 0.3 cells outside the edge gives -1 and is rejected,
    // where a bare cast would give cell 0.
    const int x = int(std::floor((_p.x - minX) / settings.cellSize));
    const int z = int(std::floor((_p.z - minZ) / settings.cellSize));
    if (x < 0 || z < 0 || x >= width || z >= depth) return -1;
    return z * width + x;
}

Vec3 DriveMap::CellCentre(int _index) const {
    return {minX + (float(_index % width) + 0.5f) * settings.cellSize, groundY,
            minZ + (float(_index / width) + 0.5f) * settings.cellSize};
}

bool DriveMap::IsFree(const Vec3& _p) const {
    const int i = CellIndex(_p);
    return i >= 0 && free[size_t(i)];
}

bool DriveMap::IsOpen(const Vec3& _p) const {
    const int i = CellIndex(_p);
    return i >= 0 && open[size_t(i)];
}

int DriveMap::FreeCellCount() const { return int(std::count(free.begin(), free.end(), uint8_t(1))); }

bool DriveMap::IsClear(const Vec3& _a, const Vec3& _b) const { return Passable(_a, _b, 0.0f, 0.0f); }

// Tests points at most a quarter of a cell apart, so a 3-unit line over cells of 1 takes 12 steps.
// Within the start slack nothing is tested, which lets a vehicle out of a closed spot; within the
// end slack an open cell is enough, even without clearance or when kept off. The start point
// itself is skipped even with no slack.
bool DriveMap::Passable(const Vec3& _a, const Vec3& _b, float _startSlack, float _endSlack) const {
    const Vec3 d{_b.x - _a.x, 0.0f, _b.z - _a.z};
    const float length = d.Length();
    const int steps = std::max(1, int(std::ceil(length / (0.25f * settings.cellSize))));
    for (int i = 0; i <= steps; ++i) {
        const float along = length * float(i) / float(steps);
        const Vec3 p = _a + d * (float(i) / float(steps));
        if (along <= _startSlack) continue;  // leaving, from wherever the vehicle stands
        if (length - along <= _endSlack && IsOpen(p)) continue;  // arriving, but never into a building
        if (!IsFree(p) || KeptOff(p)) return false;
    }
    return true;
}

// Replaces the earlier points rather than adding to them; an empty list lifts them all. Points
// outside the grid are passed over.
void DriveMap::KeepOff(const std::vector<Vec3>& _points, float _radius) {
    keptOff.clear();
    if (_points.empty() || free.empty()) return;
    keptOff.assign(free.size(), 0);
    const int reach = int(std::ceil(_radius / settings.cellSize));
    for (const Vec3& p : _points) {
        const int centre = CellIndex(p);
        if (centre < 0) continue;
        const int cx = centre % width, cz = centre / width;
        for (int z = std::max(0, cz - reach); z <= std::min(depth - 1, cz + reach); ++z)
            for (int x = std::max(0, cx - reach); x <= std::min(width - 1, cx + reach); ++x) {
                const Vec3 c = CellCentre(z * width + x);
                const float dx = c.x - p.x, dz = c.z - p.z;
                // The loops cover a square of cells; this trims it to a circle round the point
                // itself, not round its cell's centre.
                if (dx * dx + dz * dz <= _radius * _radius) keptOff[size_t(z * width + x)] = 1;
            }
    }
}

bool DriveMap::KeptOff(const Vec3& _p) const {
    if (keptOff.empty()) return false;
    const int i = CellIndex(_p);
    return i >= 0 && keptOff[size_t(i)];
}

int DriveMap::NearestFree(int _index) const {
    if (_index < 0) return -1;
    if (free[size_t(_index)]) return _index;
    // Breadth first over every cell, so the nearest free cell in steps wins; ties go to the lower index.
    std::vector<uint8_t> seen(free.size(), 0);
    std::queue<int> todo;
    todo.push(_index);
    seen[size_t(_index)] = 1;
    // The search also spreads through closed cells, otherwise it could not get out from inside a
    // building. It gives -1 only when the grid has no free cell.
    while (!todo.empty()) {
        const int i = todo.front();
        todo.pop();
        if (free[size_t(i)]) return i;
        const int x = i % width, z = i / width;
        const int next[4][2] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= depth) continue;
            const int j = n[1] * width + n[0];
            if (seen[size_t(j)]) continue;
            seen[size_t(j)] = 1;
            todo.push(j);
        }
    }
    return -1;
}

bool DriveMap::FindPath(const Vec3& _from, const Vec3& _to, std::vector<Vec3>& _out) const {
    _out.clear();
    const int start = NearestFree(CellIndex(_from));
    const int goal = NearestFree(CellIndex(_to));
    // An end outside the grid fails here, while one in a closed cell has been moved to a free
    // cell.
    if (start < 0 || goal < 0) return false;
    // A target inside a building or off the ground is only driven up to.
    const Vec3 target = IsOpen(_to) ? _to : Vec3(CellCentre(goal).x, _to.y, CellCentre(goal).z);
    const Vec3 to{target.x, groundY, target.z};
    // With a clearance of 1.8 and cells of 1, the first and last 2.8 units get the looser test,
    // enough to cross the strip kept beside a building.
    const float slack = settings.clearance + settings.cellSize;
    if (Passable(_from, to, slack, slack)) {
        _out.push_back(target);
        return true;
    }

    // A* over the 8-connected free cells with the octile distance.
    const size_t n = free.size();
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<int> from(n, -1);
    // Distance in cells if nothing were in the way: 5 across and 2 along give 5 + 0.41 * 2, about
    // 5.83. It must not exceed the real step costs, or the first arrival at the goal might not be
    // the cheapest.
    auto heuristic = [&](int _i) {
        const float dx = std::fabs(float(_i % width - goal % width));
        const float dz = std::fabs(float(_i / width - goal / width));
        return std::max(dx, dz) + 0.41421356f * std::min(dx, dz);
    };
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    cost[size_t(start)] = 0.0f;
    queue.push({heuristic(start), start});
    while (!queue.empty()) {
        const auto [f, i] = queue.top();
        queue.pop();
        if (i == goal) break;
        // A cheaper way to a cell pushes a second entry and leaves the old one queued; the
        // tolerance absorbs rounding from adding and subtracting the heuristic.
        if (f - heuristic(i) > cost[size_t(i)] + 1e-4f) continue;  // an outdated entry
        const int x = i % width, z = i / width;
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dz) continue;
                const int nx = x + dx, nz = z + dz;
                if (nx < 0 || nz < 0 || nx >= width || nz >= depth) continue;
                const int j = nz * width + nx;
                if (!free[size_t(j)]) continue;
                // No corner cutting past a blocked cell.
                if (dx && dz && (!free[size_t(z * width + nx)] || !free[size_t(nz * width + x)])) continue;
                // Kept-off cells are made dearer, not closed, so a path through them is still
                // found when there is no other way.
                const float c = cost[size_t(i)] + (dx && dz ? 1.41421356f : 1.0f) +
                                (!keptOff.empty() && keptOff[size_t(j)] ? kDetourCost : 0.0f);
                if (c + 1e-6f < cost[size_t(j)]) {
                    cost[size_t(j)] = c;
                    from[size_t(j)] = i;
                    queue.push({c + heuristic(j), j});
                }
            }
        }
    }
    // When start and goal are the same cell no predecessor is set, yet the path is valid.
    if (start != goal && from[size_t(goal)] < 0) return false;

    std::vector<Vec3> cells;
    for (int i = goal; i >= 0; i = (i == start ? -1 : from[size_t(i)])) cells.push_back(CellCentre(i));
    std::reverse(cells.begin(), cells.end());
    cells.push_back(to);

    // Straight legs: from each corner, on to the farthest point still in clear
    // sight; only the first leg may leave, and only the last reach, a blocked spot.
    Vec3 at{_from.x, groundY, _from.z};
    size_t k = 0;
    while (k < cells.size()) {
        size_t far = k;
        // Tries the farthest point first. If none is in clear sight, far stays at k and the next
        // cell is taken untested, so each round moves on; this is also how a route crosses
        // kept-off cells, which Passable refuses.
        for (size_t m = cells.size(); m-- > k + 1;) {
            if (Passable(at, cells[m], k == 0 ? slack : 0.0f, m + 1 == cells.size() ? slack : 0.0f)) {
                far = m;
                break;
            }
        }
        at = cells[far];
        _out.push_back(Vec3(at.x, _to.y, at.z));
        k = far + 1;
    }
    _out.back() = target;
    return true;
}

}  // namespace orchard
