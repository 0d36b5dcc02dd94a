/*
 * Builds small worker scenes in code and steps them until a condition holds. The constructor and
 * Reset make the field; a test then adds workers, lines and stalls, and calls Build to bake the
 * mesh and start the components before it steps frames. Reset replaces the scene, so references
 * into the earlier one must not be used after it.
 */
#include "worker_world.h"

#include <cmath>

#include "platform/navigation/nav_source.h"

namespace orchard::test {

WorkerWorld::WorkerWorld() { Reset(); }

void WorkerWorld::Reset() {
    scene = std::make_unique<Scene>();
    GameObject& ground = scene->CreateObject("Ground");
    NavSource& source = ground.AddComponent<NavSource>();
    source.size = {80.0f, 0.0f, 80.0f};
    // surface points into the scene, so it has to be set anew whenever the scene is replaced.
    surface = &scene->CreateObject("Navigation").AddComponent<NavMeshSurface>();
}

void WorkerWorld::Build() {
    // On a failed bake ASSERT_TRUE leaves only Build: Start is skipped, but the calling test runs
    // on.
    ASSERT_TRUE(surface->BuildNavMesh());
    Start();
}

WorkerScript& WorkerWorld::MakeWorker(const Vec3& _position, const std::string& _name) {
    GameObject& o = scene->CreateObject(_name);
    o.GetTransform().SetPosition(_position);
    NavAgent& agent = o.AddComponent<NavAgent>();
    agent.SetSpeed(5.5f);
    o.AddComponent<Animator>();
    GameObject& place = scene->CreateObject("ItemPlace", &o);
    place.GetTransform().SetLocalPosition({0.0f, 0.95f, -0.45f});
    WorkerScript& w = o.AddComponent<WorkerScript>();
    w.itemPlace = place;
    return w;
}

ProductionScript& WorkerWorld::MakeLine(const Vec3& _position, int _count, ItemType _type) {
    GameObject& o = scene->CreateObject("Line");
    o.GetTransform().SetPosition(_position);
    ProductionScript& line = o.AddComponent<ProductionScript>();
    // Five products for a line at (8, 0, -2) lie at x = 9.5, with z from -2 to 2.
    for (int i = 0; i < _count; ++i)
        AddToLine(line, _type, _position + Vec3(1.5f, 0.0f, static_cast<float>(i)));
    return line;
}

SmoothieScript& WorkerWorld::MakeProduct(ItemType _type, const Vec3& _position, const std::string& _name) {
    GameObject& o = scene->CreateObject(_name);
    o.GetTransform().SetPosition(_position);
    SmoothieScript& s = o.AddComponent<SmoothieScript>();
    s.itemType = _type;
    return s;
}

SmoothieScript& WorkerWorld::AddToLine(ProductionScript& _line, ItemType _type, const Vec3& _position) {
    SmoothieScript& s = MakeProduct(_type, _position);
    s.SetParent(&_line);
    _line.items.push_back(s);
    return s;
}

StallScript& WorkerWorld::MakeStall(const Vec3& _position, std::vector<ItemType> _types, int32_t _maxAmount,
                                    const std::string& _name) {
    GameObject& o = scene->CreateObject(_name);
    o.GetTransform().SetPosition(_position);
    StallScript& s = o.AddComponent<StallScript>();
    s.types = std::move(_types);
    s.maxAmount = _maxAmount;
    return s;
}

void WorkerWorld::FillStall(StallScript& _stall) {
    while (_stall.HasSpace()) {
        // The filler takes the stall's first type, so types must not be empty while there is
        // space.
        SmoothieScript& p = MakeProduct(_stall.types.front(), Pos(_stall) + Vec3(0, 0, -2), "Filler");
        p.state = ItemState::PRODUCTION;
        _stall.AddItem(p);
    }
}

bool WorkerWorld::RunUntil(const std::function<bool()>& _done, float _seconds, const std::function<void()>& _each) {
    // Rounded, not cut, so that 0.5 s gives 30 frames even if the float division falls just short.
    int frames = static_cast<int>(std::lround(_seconds / kDt));
    for (int i = 0; i < frames; ++i) {
        Frames(1, kDt);
        if (_each) _each();
        // Tested after _each, which therefore also sees the last frame; a condition that held
        // beforehand still costs one frame.
        if (_done()) return true;
    }
    return false;
}

float WorkerWorld::DistanceXZ(const Vec3& _a, const Vec3& _b) { return std::hypot(_a.x - _b.x, _a.z - _b.z); }

}  // namespace orchard::test
