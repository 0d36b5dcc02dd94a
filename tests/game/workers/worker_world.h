#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/item_type.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/stall_script.h"
#include "game/workers/worker_script.h"
#include "platform/animation/animator.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "support/scene_fixture.h"

namespace orchard::test {

// A flat walkable field of 80 x 80 around the origin with production lines,
// stalls and workers made in code. Build() bakes the navigation mesh; frames
// are 1/60 s.
class WorkerWorld : public SceneFixture {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    WorkerWorld();
    // Starts over with a fresh scene holding only the field (for tables of cases).
    void Reset();

    // Bakes the mesh from the field (call once the scene is laid out) and runs
    // the pending start-ups.
    void Build();
    // A worker with a navigation agent, an animator and a stack anchor "ItemPlace".
    WorkerScript& MakeWorker(const Vec3& _position, const std::string& _name = "Worker");
    // A line at _position holding _count products of _type, oldest first, laid
    // out from _position + (1.5, 0, 0) one unit apart along z.
    ProductionScript& MakeLine(const Vec3& _position, int _count, ItemType _type = ItemType::SMOOTHIE);
    // A product lying at _position (INACTIVE, on no line).
    SmoothieScript& MakeProduct(ItemType _type, const Vec3& _position, const std::string& _name = "Product");
    // Puts a new product of _type onto _line.
    SmoothieScript& AddToLine(ProductionScript& _line, ItemType _type, const Vec3& _position);
    StallScript& MakeStall(const Vec3& _position, std::vector<ItemType> _types, int32_t _maxAmount = 6,
                           const std::string& _name = "Stall");
    // Fills _stall's shelf to its maxAmount with handed-over products.
    void FillStall(StallScript& _stall);

    // Steps frames until _done() holds after a frame, at most _seconds; calls
    // _each after every frame. True when _done() held.
    bool RunUntil(const std::function<bool()>& _done, float _seconds, const std::function<void()>& _each = {});

    static float DistanceXZ(const Vec3& _a, const Vec3& _b);
    static Vec3 Pos(const Component& _c) { return _c.GetTransform().Position(); }
    static const std::string& AnimState(const WorkerScript& _w) { return _w.anim->CurrentState(); }

    NavMeshSurface* surface = nullptr;
};

}  // namespace orchard::test
