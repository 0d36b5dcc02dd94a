#include "platform/physics/slide_mover.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"

namespace orchard {

namespace {
constexpr int kSlideLegs = 4;         // straight legs of one move at most (a wall, a corner, ...)
constexpr int kPushRounds = 8;        // overlaps undone one after the other at most
constexpr float kMinFlat = 0.3f;      // horizontal share of a normal below which the way out is guessed
constexpr float kGuessStep = 0.25f;   // units moved per round along a guessed way out
constexpr float kTiny = 1e-5f;        // units

Vec3 Flat(const Vec3& _v) { return {_v.x, 0.0f, _v.z}; }

bool Contains(const std::vector<const Collider*>& _list, const Collider* _c) {
    return std::find(_list.begin(), _list.end(), _c) != _list.end();
}
}  // namespace

SlideMover::SlideMover(const PhysicsWorld& _world, const Vec3& _center, const Vec3& _halfExtents, LayerMask _mask)
    : world(&_world), center(_center), halfExtents(_halfExtents), mask(_mask) {
    // An upright edge rounded off by r from extents grown by r (1 - 1/sqrt 2) still holds the
    // box's edge; grown by r up and down, the rounding of the top and bottom stays clear of it.
    rounding = std::min({kRounding, _halfExtents.x, _halfExtents.z});
    const float grow = rounding * (1.0f - 0.70710678f);
    swept = {_halfExtents.x + grow, _halfExtents.y + rounding, _halfExtents.z + grow};
}

std::vector<BoxOverlap> SlideMover::Overlaps(const Vec3& _position, const Quat& _rotation, float _tolerance) const {
    if (!world) return {};
    const Vec3 grown = halfExtents + Vec3(kSafety, kSafety, kSafety);
    return world->BoxOverlaps(BoxCentre(_position, _rotation), grown, _rotation, mask, _tolerance);
}

Vec3 SlideMover::Slide(const Vec3& _position, const Quat& _rotation, const Vec3& _delta,
                       const std::vector<const Collider*>& _passThrough) const {
    Vec3 at = _position;
    Vec3 remaining = Flat(_delta);
    if (!world) return at + remaining;
    std::vector<Vec3> walls;  // faces met so far: the move never turns back into one
    for (int leg = 0; leg < kSlideLegs; ++leg) {
        const float length = remaining.Length();
        if (length < kTiny) break;
        const auto hit = world->BoxCast(BoxCentre(at, _rotation), swept, _rotation, remaining, mask, _passThrough, rounding);
        if (!hit) {
            at += remaining;
            break;
        }
        const Vec3 dir = remaining / length;
        Vec3 n = Flat(hit->normal);
        // Stop a skin short, measured along the face's normal.
        const float approach = n.SqrLength() > 1e-8f ? -Dot(dir, n.Normalized()) : 1.0f;
        const float travel = std::clamp(hit->distance - kSkin / std::max(approach, 0.05f), 0.0f, length);
        at += dir * travel;
        if (n.SqrLength() < kMinFlat * kMinFlat) break;  // a face that does not stand upright holds the box
        n = n.Normalized();
        Vec3 rest = dir * (length - travel);
        rest -= n * Dot(rest, n);
        walls.push_back(n);
        bool intoWall = false;
        for (const Vec3& w : walls)
            if (Dot(rest, w) < -kTiny) intoWall = true;
        if (intoWall) break;  // wedged in a corner
        remaining = rest;
    }
    return at;
}

Vec3 SlideMover::PushOut(const Vec3& _position, const Quat& _rotation, float _maxDistance,
                         const std::vector<const Collider*>& _ignore) const {
    Vec3 at = _position;
    float budget = _maxDistance;
    for (int round = 0; round < kPushRounds && budget > kTiny; ++round) {
        const BoxOverlap* deepest = nullptr;
        const std::vector<BoxOverlap> overlaps = Overlaps(at, _rotation);
        for (const BoxOverlap& o : overlaps)
            if (!Contains(_ignore, o.collider) && (!deepest || o.depth > deepest->depth)) deepest = &o;
        if (!deepest) break;
        Vec3 n = Flat(deepest->normal);
        float distance = 0.0f;
        if (n.Length() >= kMinFlat) {
            distance = deepest->depth / n.Length() + kSkin;
            n = n.Normalized();
        } else {
            // Deep inside (the shortest way out is up or down): away from the solid's middle.
            const Collider& c = *deepest->collider;
            n = Flat(BoxCentre(at, _rotation) - c.GetTransform().TransformPoint(c.Center()));
            if (n.SqrLength() < 1e-8f) n = Flat(-(_rotation * Vec3::Forward()));
            if (n.SqrLength() < 1e-8f) break;
            n = n.Normalized();
            distance = kGuessStep;
        }
        const float step = std::min(distance, budget);
        at += n * step;
        budget -= step;
    }
    return at;
}

}  // namespace orchard
