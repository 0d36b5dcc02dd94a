// Physics step cost: 250 awake small bodies piled in a moving, turning
// container, through our wrapper and through raw Bullet doing the same work:
// the step, and reading the contacts for the begins the slices listen for.
#include <benchmark/benchmark.h>
#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_tuning.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/scene.h"

namespace {

using namespace orchard;

constexpr int kSlices = 250;
constexpr float kInner = 2.4f;  // inner width and length of the container
constexpr float kWall = 0.5f;
constexpr float kWallHeight = 1.6f;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 10.0f;      // units per second
constexpr float kTurnRate = 30.0f;   // degrees per second
const Vec3 kSliceSize{0.3f, 0.12f, 0.3f};

// The container's parts: (centre, size) in its frame.
struct Part {
    Vec3 center;
    Vec3 size;
};
std::vector<Part> ContainerParts() {
    float half = kInner * 0.5f;
    float h = kWallHeight + kWall;
    float y = kWallHeight - h * 0.5f;
    return {{{0, -kWall * 0.5f, 0}, {kInner + 2 * kWall, kWall, kInner + 2 * kWall}},
            {{-half - kWall * 0.5f, y, 0}, {kWall, h, kInner + 2 * kWall}},
            {{half + kWall * 0.5f, y, 0}, {kWall, h, kInner + 2 * kWall}},
            {{0, y, -half - kWall * 0.5f}, {kInner, h, kWall}},
            {{0, y, half + kWall * 0.5f}, {kInner, h, kWall}}};
}

// Where slice _i starts, in the container's frame: a loose pile, 64 a layer
// (500 slices make eight layers, still below the walls' top).
Vec3 SliceStart(int _i) {
    return {-1.05f + 0.3f * float(_i % 8) + 0.01f * float(_i % 3), 0.1f + 0.16f * float(_i / 64),
            -1.05f + 0.3f * float((_i / 8) % 8) + 0.01f * float(_i % 5)};
}
Quat SliceTilt(int _i) { return Quat::FromEuler({float(_i * 7 % 20), float(_i * 13 % 90), 0}); }

// The container's placement after _t seconds of driving: a wide circle.
void ContainerPose(double _t, Vec3& _position, Quat& _rotation) {
    double heading = kTurnRate * _t;  // degrees
    double radius = kSpeed / (kTurnRate * 3.14159265358979 / 180.0);
    double a = heading * 3.14159265358979 / 180.0;
    _position = {float(radius * (1.0 - std::cos(a))), 1.0f, float(radius * std::sin(a))};
    _rotation = Quat::AngleAxis(float(heading), Vec3::Up());
}

int CountContacts(btCollisionDispatcher& _d) {
    int points = 0;
    for (int i = 0; i < _d.getNumManifolds(); ++i) points += _d.getManifoldByIndexInternal(i)->getNumContacts();
    return points;
}

// Listens for contacts the way a slice does (it looks at the other's layer).
class SliceListener : public Component {
public:
    void OnCollisionEnter(const Collision& _c) override { hits += _c.otherLayer >= 0 ? 1 : 0; }
    int hits = 0;
};

// Moves the container every frame, as the game moves the vehicle; can keep
// the pile awake (a pile that rides at rest relative to its container may
// fall asleep, which is what the game gets; the awake case is the worst).
class Mover : public Component {
public:
    void Update(float _dt) override {
        clock += _dt;
        Vec3 p;
        Quat r;
        ContainerPose(clock, p, r);
        GetTransform().SetPosition(p);
        GetTransform().SetRotation(r);
        if (keepAwake)
            for (Rigidbody* b : pile) b->WakeUp();
    }
    double clock = 0.0;
    bool keepAwake = false;
    std::vector<Rigidbody*> pile;
};

// The pile through the wrapper: scene objects, colliders, bodies, listeners.
struct WrapperPile {
    WrapperPile(bool _carried, bool _keepAwake, bool _spheres = false, int _count = kSlices) {
        container = &scene.CreateObject("Container");
        container->GetTransform().SetPosition({0, 1, 0});
        container->AddComponent<Rigidbody>().SetKinematic(true);
        for (const Part& p : ContainerParts()) {
            GameObject& w = scene.CreateObject("Wall", container);
            w.GetTransform().SetLocalPosition(p.center);
            w.AddComponent<BoxCollider>().size = p.size;
        }
        for (int i = 0; i < _count; ++i) {
            GameObject& s = scene.CreateObject("Slice", _carried ? container : nullptr);
            s.GetTransform().SetPosition(container->GetTransform().TransformPoint(SliceStart(i)));
            s.GetTransform().SetRotation(SliceTilt(i));
            if (_spheres) {
                s.AddComponent<SphereCollider>().radius = 0.12f;
            } else {
                s.AddComponent<BoxCollider>().size = kSliceSize;
            }
            s.AddComponent<Rigidbody>().SetMass(1000.0f);
            s.AddComponent<SliceListener>();
            slices.push_back(&s);
        }
        scene.RunPendingStartups();
        for (int i = 0; i < 100; ++i) scene.Frame(kStep);  // settle
        auto& mover = container->AddComponent<Mover>();
        mover.keepAwake = _keepAwake;
        for (GameObject* sl : slices) mover.pile.push_back(sl->GetComponent<Rigidbody>());
        for (int i = 0; i < 200; ++i) scene.Frame(kStep);  // under way (and asleep, if it may)
    }
    // One frame of one fixed step: the container moves, the physics steps.
    void Step() { scene.Frame(kStep); }
    PhysicsWorld::Impl::Timings Timings() { return scene.System<PhysicsWorld>().GetImpl().timings; }
    int ContactPoints() { return CountContacts(*scene.System<PhysicsWorld>().GetImpl().dispatcher); }
    int Awake() const {
        int n = 0;
        for (GameObject* s : slices) n += s->GetComponent<Rigidbody>()->IsSleeping() ? 0 : 1;
        return n;
    }
    int Hits() const {
        int n = 0;
        for (GameObject* s : slices) n += s->GetComponent<SliceListener>()->hits;
        return n;
    }
    int Inside() const {
        int n = 0;
        for (GameObject* s : slices) {
            Vec3 p = container->GetTransform().InverseTransformPoint(s->GetTransform().Position());
            n += std::abs(p.x) < kInner * 0.5f + 0.2f && std::abs(p.z) < kInner * 0.5f + 0.2f && p.y > -0.2f ? 1 : 0;
        }
        return n;
    }

    Scene scene;
    GameObject* container = nullptr;
    std::vector<GameObject*> slices;
};

// What a raw-Bullet program does to tell each slice when it begins to touch
// something (the notice every slice of the pile listens for): each touching
// part pair with its deepest point, sorted, against the last step's pairs,
// with the same begin and keep distances as the wrapper.
struct ContactBegins {
    void Read(btCollisionDispatcher& _dispatcher) {
        touching.clear();
        int count = _dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) continue;
            // A point names a child shape only on a compound (the walls); a box's index means nothing.
            const bool compound0 = m->getBody0()->getCollisionShape()->isCompound();
            const bool compound1 = m->getBody1()->getCollisionShape()->isCompound();
            uint64_t id0 = uint64_t(IdOf(m->getBody0())) << 3, id1 = uint64_t(IdOf(m->getBody1())) << 3;
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                uint64_t a = id0 | (compound0 ? uint64_t(p.m_index0 & 7) : 0);
                uint64_t b = id1 | (compound1 ? uint64_t(p.m_index1 & 7) : 0);
                touching.push_back({std::min(a, b) << 32 | std::max(a, b), p.getDistance(), &p});
            }
        }
        std::sort(touching.begin(), touching.end(), [](const Touch& _x, const Touch& _y) {
            return _x.key != _y.key ? _x.key < _y.key : _x.distance < _y.distance;
        });
        present.swap(before);
        present.clear();
        size_t k = 0;
        for (size_t i = 0; i < touching.size(); ++i) {
            if (i > 0 && touching[i].key == touching[i - 1].key) continue;  // the deepest comes first
            const Touch& t = touching[i];
            while (k < before.size() && before[k] < t.key) ++k;
            bool known = k < before.size() && before[k] == t.key;
            if (t.distance > (known ? physics::kContactKeepDistance : physics::kContactBeginDistance)) continue;
            present.push_back(t.key);
            if (known) continue;
            btVector3 at = (t.point->getPositionWorldOnA() + t.point->getPositionWorldOnB()) * 0.5f;
            sink += at.y();
            // The slices hear it, the container does not.
            begins += (kinematic[t.key >> 35] ? 0 : 1) + (kinematic[(t.key & 0xffffffffu) >> 3] ? 0 : 1);
        }
    }
    // The object's number, given when first seen (kept in its user index).
    int IdOf(const btCollisionObject* _o) {
        if (_o->getUserIndex() < 0) {
            const_cast<btCollisionObject*>(_o)->setUserIndex(int(kinematic.size()));
            kinematic.push_back(_o->isKinematicObject());
        }
        return _o->getUserIndex();
    }
    struct Touch {
        uint64_t key;  // the two parts: object number << 3 | child shape
        float distance;
        const btManifoldPoint* point;
    };
    std::vector<Touch> touching;
    std::vector<uint64_t> present, before;  // touching part pairs, sorted
    std::vector<bool> kinematic;            // by object number
    int begins = 0;                         // notices the slices would hear
    double sink = 0.0;
};

// The same pile in raw Bullet, with the same settings, carried the way a
// raw-Bullet program would carry it: every step the container and every
// slice are moved by the container's motion (so the pile rests relative to
// it), the slices are kept awake, and every slice's pose is read back (as
// anything drawing them would).
struct RawPile {
    // Settles its own pile, or starts from _from's pile exactly (poses and
    // velocities of the container and every slice), so both step the same pile.
    explicit RawPile(WrapperPile* _from = nullptr, int _count = kSlices)
        : dispatcher(&configuration),
          broadphase(btVector3(-physics::kWorldHalfSize.x, -physics::kWorldHalfSize.y, -physics::kWorldHalfSize.z),
                     btVector3(physics::kWorldHalfSize.x, physics::kWorldHalfSize.y, physics::kWorldHalfSize.z),
                     physics::kMaxColliders),
          world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = physics::kSolverIterations;
        for (const Part& p : ContainerParts()) {
            walls.push_back(std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f));
            btTransform t = btTransform::getIdentity();
            t.setOrigin(btVector3(p.center.x, p.center.y, p.center.z));
            containerShape.addChildShape(t, walls.back().get());
        }
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, &containerShape);
        ci.m_friction = physics::kFriction;
        container = std::make_unique<btRigidBody>(ci);
        container->setCollisionFlags(container->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        container->setActivationState(DISABLE_DEACTIVATION);
        container->setWorldTransform(Pose(0.0));
        world.addRigidBody(container.get());

        float half = kSliceSize.y * 0.5f;
        sliceShape = std::make_unique<btBoxShape>(btVector3(kSliceSize.x, kSliceSize.y, kSliceSize.z) * 0.5f);
        sliceShape->setMargin(std::min(physics::kDefaultMargin, physics::kMarginFractionOfSize * half));
        btVector3 inertia;
        sliceShape->calculateLocalInertia(1000.0f, inertia);
        btTransform place = Pose(0.0);
        for (int i = 0; i < _count; ++i) {
            btRigidBody::btRigidBodyConstructionInfo si(1000.0f, nullptr, sliceShape.get(), inertia);
            si.m_friction = physics::kFriction;
            si.m_linearSleepingThreshold = physics::kLinearSleepThreshold;
            si.m_angularSleepingThreshold = physics::kAngularSleepThreshold;
            auto body = std::make_unique<btRigidBody>(si);
            body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);  // as the wrapper
            Vec3 s = SliceStart(i);
            Quat q = SliceTilt(i);
            btTransform local(btQuaternion(q.x, q.y, q.z, q.w), btVector3(s.x, s.y, s.z));
            body->setWorldTransform(place * local);
            body->setCcdMotionThreshold(physics::kCcdThresholdFraction * half);
            body->setCcdSweptSphereRadius(physics::kCcdRadiusFraction * half);
            world.addRigidBody(body.get());
            slices.push_back(std::move(body));
        }
        if (_from) {
            CopyFrom(*_from);
            return;
        }
        for (int i = 0; i < 100; ++i) world.stepSimulation(kStep, 0, kStep);  // settle
        for (int i = 0; i < 200; ++i) Step();                                  // under way
    }
    void CopyFrom(WrapperPile& _w) {
        clock = _w.container->GetComponent<Mover>()->clock;
        container->setWorldTransform(Pose(clock));
        container->setInterpolationWorldTransform(Pose(clock));
        for (size_t i = 0; i < slices.size(); ++i) {
            const Transform& t = _w.slices[i]->GetTransform();
            Vec3 p = t.Position();
            Quat q = t.Rotation();
            Rigidbody& b = *_w.slices[i]->GetComponent<Rigidbody>();
            btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
            slices[i]->setWorldTransform(pose);
            slices[i]->setInterpolationWorldTransform(pose);
            Vec3 v = b.Velocity();
            Vec3 w = b.AngularVelocity();
            slices[i]->setLinearVelocity(btVector3(v.x, v.y, v.z));
            slices[i]->setAngularVelocity(btVector3(w.x, w.y, w.z));
        }
    }
    ~RawPile() {
        for (auto& s : slices) world.removeRigidBody(s.get());
        world.removeRigidBody(container.get());
    }
    static btTransform Pose(double _t) {
        Vec3 p{0, 1, 0};
        Quat r;
        if (_t > 0.0) ContainerPose(_t, p, r);
        return btTransform(btQuaternion(r.x, r.y, r.z, r.w), btVector3(p.x, p.y, p.z));
    }
    void Step() {
        btTransform from = Pose(clock);
        clock += kStep;
        btTransform to = Pose(clock);
        btTransform motion = to * from.inverse();
        container->setWorldTransform(to);
        container->setInterpolationWorldTransform(to);  // carried, not pushing
        for (auto& s : slices) {
            btTransform t = motion * s->getWorldTransform();
            s->setWorldTransform(t);
            s->setInterpolationWorldTransform(t);
            s->setLinearVelocity(quatRotate(motion.getRotation(), s->getLinearVelocity()));
            s->setAngularVelocity(quatRotate(motion.getRotation(), s->getAngularVelocity()));
            s->activate(true);
        }
        auto a = std::chrono::steady_clock::now();
        world.stepSimulation(kStep, 0, kStep);
        stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        for (auto& s : slices) sink += s->getWorldTransform().getOrigin().x();
    }
    int Awake() const {
        int n = 0;
        for (auto& s : slices) n += s->isActive() ? 1 : 0;
        return n;
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btAxisSweep3 broadphase;  // as the wrapper
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    std::vector<std::unique_ptr<btBoxShape>> walls;
    btCompoundShape containerShape;
    std::unique_ptr<btRigidBody> container;
    std::unique_ptr<btBoxShape> sliceShape;
    std::vector<std::unique_ptr<btRigidBody>> slices;
    double clock = 0.0;
    double sink = 0.0;
    double stepSeconds = 0.0;  // in Bullet's step alone
};

// 250 awake slices carried by the moving, turning container: the wrapper.
void BM_PhysicsStep_Wrapper(benchmark::State& _state) {
    WrapperPile pile(true, true);
    PhysicsWorld::Impl::Timings before = pile.Timings();
    for (auto _ : _state) pile.Step();
    PhysicsWorld::Impl::Timings after = pile.Timings();
    double steps = double(after.steps - before.steps);
    // Our own work per step against Bullet's own work in the same steps.
    _state.counters["ours_us"] = 1e6 * (after.ours - before.ours) / steps;
    _state.counters["bullet_us"] = 1e6 * (after.bullet - before.bullet) / steps;
    _state.counters["ours_pct"] = 100.0 * (after.ours - before.ours) / (after.bullet - before.bullet);
    _state.counters["awake"] = pile.Awake();
    _state.counters["inside"] = pile.Inside();
    _state.counters["contacts"] = pile.ContactPoints();
}
BENCHMARK(BM_PhysicsStep_Wrapper)->Unit(benchmark::kMicrosecond);

// The same work in raw Bullet.
void BM_PhysicsStep_RawBullet(benchmark::State& _state) {
    RawPile pile;
    for (auto _ : _state) pile.Step();
    _state.counters["awake"] = pile.Awake();
    _state.counters["contacts"] = CountContacts(pile.dispatcher);
    benchmark::DoNotOptimize(pile.sink);
}
BENCHMARK(BM_PhysicsStep_RawBullet)->Unit(benchmark::kMicrosecond);

// Both in one loop, step for step, so that both see the same machine state;
// the counters give the cost of each and the wrapper's overhead.
void BM_PhysicsStep_WrapperVsRaw(benchmark::State& _state) {
    WrapperPile wrapped(true, true);
    RawPile raw(&wrapped);
    using Clock = std::chrono::steady_clock;
    double wrapperSeconds = 0.0;
    double rawSeconds = 0.0;
    double rawContactSeconds = 0.0;
    PhysicsWorld::Impl::Timings before = wrapped.Timings();
    ContactBegins rawBegins;
    rawBegins.Read(raw.dispatcher);  // the contacts there are now are no news
    rawBegins.begins = 0;
    double rawStepBefore = raw.stepSeconds;
    for (auto _ : _state) {
        auto a = Clock::now();
        wrapped.Step();
        auto b = Clock::now();
        raw.Step();
        auto c = Clock::now();
        rawBegins.Read(raw.dispatcher);
        auto d = Clock::now();
        wrapperSeconds += std::chrono::duration<double>(b - a).count();
        rawSeconds += std::chrono::duration<double>(c - b).count();
        rawContactSeconds += std::chrono::duration<double>(d - c).count();
    }
    double n = double(_state.iterations());
    _state.counters["wrapper_us"] = 1e6 * wrapperSeconds / n;
    _state.counters["raw_us"] = 1e6 * rawSeconds / n;
    _state.counters["raw_contacts_us"] = 1e6 * rawContactSeconds / n;
    _state.counters["raw_step_us"] = 1e6 * (raw.stepSeconds - rawStepBefore) / n;
    // Against raw Bullet that also finds the contact begins the listeners
    // hear, and against its step alone.
    _state.counters["overhead_pct"] = 100.0 * (wrapperSeconds / (rawSeconds + rawContactSeconds) - 1.0);
    _state.counters["overhead_bare_pct"] = 100.0 * (wrapperSeconds / rawSeconds - 1.0);
    // The raw pile is moved by hand before each step, not carried through
    // it: its contacts flicker more, and it has more begins than the wrapper's.
    _state.counters["begins_raw"] = rawBegins.begins / n;
    benchmark::DoNotOptimize(rawBegins.sink);
    // Where the wrapper's time went: our own physics work, Bullet's, and the rest of the frame.
    PhysicsWorld::Impl::Timings after = wrapped.Timings();
    _state.counters["ours_us"] = 1e6 * (after.ours - before.ours) / n;
    _state.counters["bullet_us"] = 1e6 * (after.bullet - before.bullet) / n;
    _state.counters["sync_us"] = 1e6 * (after.sync - before.sync) / n;
    _state.counters["contacts_us"] = 1e6 * (after.contacts - before.contacts) / n;
    _state.counters["write_back_us"] = 1e6 * (after.writeBack - before.writeBack) / n;
    _state.counters["hooks_us"] = 1e6 * (after.hooks - before.hooks) / n;
    _state.counters["awake"] = wrapped.Awake();
    _state.counters["contacts_wrapper"] = wrapped.ContactPoints();
    _state.counters["contacts_raw"] = CountContacts(raw.dispatcher);
    benchmark::DoNotOptimize(raw.sink);
}
BENCHMARK(BM_PhysicsStep_WrapperVsRaw)->Unit(benchmark::kMicrosecond);

// The raw reading, run over the wrapper's own contacts, finds the begins
// that the wrapper's listeners hear: both counts per step should be equal.
void BM_PhysicsStep_ContactBeginsHeard(benchmark::State& _state) {
    WrapperPile pile(true, true);
    btCollisionDispatcher& dispatcher = *pile.scene.System<PhysicsWorld>().GetImpl().dispatcher;
    ContactBegins reading;
    reading.Read(dispatcher);
    reading.begins = 0;
    int heardBefore = pile.Hits();
    for (auto _ : _state) {
        pile.Step();
        reading.Read(dispatcher);
    }
    double n = double(_state.iterations());
    _state.counters["begins_heard"] = (pile.Hits() - heardBefore) / n;
    _state.counters["begins_read"] = reading.begins / n;
    benchmark::DoNotOptimize(reading.sink);
}
BENCHMARK(BM_PhysicsStep_ContactBeginsHeard)->Unit(benchmark::kMicrosecond);

// What the game pays: the same pile, allowed to sleep while it rides at
// rest in its container (the replay carries sleeping bodies along).
void BM_PhysicsStep_CarriedPileAsleep(benchmark::State& _state) {
    WrapperPile pile(true, false);
    for (auto _ : _state) pile.Step();
    _state.counters["awake"] = pile.Awake();
    _state.counters["inside"] = pile.Inside();
}
BENCHMARK(BM_PhysicsStep_CarriedPileAsleep)->Unit(benchmark::kMicrosecond);

// For comparison: the same pile made of spheres (radius 0.12), the cheapest shape.
void BM_PhysicsStep_CarriedSphereSlices(benchmark::State& _state) {
    WrapperPile pile(true, true, true);
    PhysicsWorld::Impl::Timings before = pile.Timings();
    for (auto _ : _state) pile.Step();
    PhysicsWorld::Impl::Timings after = pile.Timings();
    double steps = double(after.steps - before.steps);
    _state.counters["ours_us"] = 1e6 * (after.ours - before.ours) / steps;
    _state.counters["bullet_us"] = 1e6 * (after.bullet - before.bullet) / steps;
    _state.counters["awake"] = pile.Awake();
    _state.counters["inside"] = pile.Inside();
}
BENCHMARK(BM_PhysicsStep_CarriedSphereSlices)->Unit(benchmark::kMicrosecond);

// The cost per awake slice with 50 and with 500 of them in the moving
// container, both stepped in one loop so that both see the same machine
// state; growth is the per-slice cost at 500 over that at 50 (1 when the
// cost grows in proportion to the slices). BM_GoalScalingSlices
// (simulation_goals_bench.cpp) measures whole frames of a pile that may settle.
void BM_PhysicsStep_AwakeSlicesScaling(benchmark::State& _state) {
    WrapperPile few(true, true, false, 50);
    WrapperPile many(true, true, false, 500);
    RawPile rawFew(&few, 50);
    RawPile rawMany(&many, 500);
    using Clock = std::chrono::steady_clock;
    double fewSeconds = 0.0;
    double manySeconds = 0.0;
    double rawFewSeconds = 0.0;
    double rawManySeconds = 0.0;
    PhysicsWorld::Impl::Timings fewBefore = few.Timings(), manyBefore = many.Timings();
    for (auto _ : _state) {
        auto a = Clock::now();
        few.Step();
        auto b = Clock::now();
        many.Step();
        auto c = Clock::now();
        rawFew.Step();
        auto d = Clock::now();
        rawMany.Step();
        auto e = Clock::now();
        fewSeconds += std::chrono::duration<double>(b - a).count();
        manySeconds += std::chrono::duration<double>(c - b).count();
        rawFewSeconds += std::chrono::duration<double>(d - c).count();
        rawManySeconds += std::chrono::duration<double>(e - d).count();
    }
    double n = double(_state.iterations());
    // Raw Bullet's own growth on the same piles, for comparison.
    _state.counters["raw_growth"] = (rawManySeconds / 500.0) / (rawFewSeconds / 50.0);
    double perFew = 1e6 * fewSeconds / n / 50.0;
    double perMany = 1e6 * manySeconds / n / 500.0;
    _state.counters["per_slice_50_us"] = perFew;
    _state.counters["per_slice_500_us"] = perMany;
    _state.counters["growth"] = perMany / perFew;
    // Our own physics work per slice, and Bullet's.
    PhysicsWorld::Impl::Timings fewAfter = few.Timings(), manyAfter = many.Timings();
    _state.counters["ours_50_us"] = 1e6 * (fewAfter.ours - fewBefore.ours) / n / 50.0;
    _state.counters["ours_500_us"] = 1e6 * (manyAfter.ours - manyBefore.ours) / n / 500.0;
    _state.counters["bullet_50_us"] = 1e6 * (fewAfter.bullet - fewBefore.bullet) / n / 50.0;
    _state.counters["bullet_500_us"] = 1e6 * (manyAfter.bullet - manyBefore.bullet) / n / 500.0;
    _state.counters["awake_50"] = few.Awake();
    _state.counters["awake_500"] = many.Awake();
    _state.counters["inside_500"] = many.Inside();
}
BENCHMARK(BM_PhysicsStep_AwakeSlicesScaling)->Unit(benchmark::kMicrosecond);

}  // namespace
