#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/physics/layer_mask.h"

namespace orchard {

class Scene;

// Where the vehicle can drive, as a grid of square cells seen from above: a cell
// is free when its centre lies over a solid collider of the ground layer, under
// no fixed solid collider that rises into the vehicle's headroom (a building, a
// machine), and no such cell lies within the clearance. Water lies below the
// ground's top and off it, so it is never free. Paths run over free cells,
// 8-connected, shortened to straight legs wherever the straight line stays free.
class DriveMap {
public:
    struct Settings {
        float cellSize = 1.0f;     // units
        float clearance = 1.6f;    // units kept between the vehicle's centre and a blocked cell
        float maxExtent = 150.0f;  // half width of the region mapped around the ground's centre, units
    };

    // Maps _scene's ground: the solid colliders of objects on layer _groundLayer;
    // objects on the layers in _ignored (the vehicle, loose slices, the screen
    // UI) are never in the way. Boxes count by their upright bounds. False when
    // the scene has no ground.
    static constexpr float kDetourCost = 10.0f;  // extra cost of a kept-off cell, in cells of path

    bool Scan(const Scene& _scene, int _groundLayer, LayerMask _ignored, const Settings& _settings);
    bool Ready() const { return !free.empty(); }

    bool IsFree(const Vec3& _p) const;
    // Over the ground and under no building (free, or only within a building's clearance).
    bool IsOpen(const Vec3& _p) const;
    // Whether the straight segment between _a and _b stays on free cells.
    bool IsClear(const Vec3& _a, const Vec3& _b) const;
    // Waypoints from _from to _to, the last one _to itself: a start on a blocked
    // cell leaves through the nearest free cell, an end within a building's
    // clearance is reached from the nearest free cell, and an end inside a
    // building or off the ground is replaced by the nearest free cell.
    // False (and _out empty) when no free path joins them.
    bool FindPath(const Vec3& _from, const Vec3& _to, std::vector<Vec3>& _out) const;
    // Cells within _radius units of any of _points (fruit the container has no
    // room for) are driven through only where going round costs more than
    // kDetourCost extra a cell: no straight leg crosses them. An empty list lifts them.
    void KeepOff(const std::vector<Vec3>& _points, float _radius);
    int FreeCellCount() const;

private:
    // Like IsClear, but within _startSlack units of _a any cell is allowed (the
    // vehicle leaves where it stands) and within _endSlack units of _b any open
    // cell (it reaches a spot beside a building).
    bool Passable(const Vec3& _a, const Vec3& _b, float _startSlack, float _endSlack) const;
    int CellIndex(const Vec3& _p) const;  // -1 outside the map
    bool KeptOff(const Vec3& _p) const;
    Vec3 CellCentre(int _index) const;
    // The free cell nearest to _index (itself when free), -1 when none.
    int NearestFree(int _index) const;

    Settings settings;
    float minX = 0.0f, minZ = 0.0f;
    float groundY = 0.0f;
    int width = 0, depth = 0;
    std::vector<uint8_t> open;  // over the ground, under no building
    std::vector<uint8_t> free;  // open, and no building within the clearance
    std::vector<uint8_t> keptOff;  // cells of KeepOff; empty when none
};

}  // namespace orchard
