/*
 * Checks a scene's bodies and agents on each call and turns what breaks the limits into lines of
 * text. Observe looks at bodies first, then agents, and both passes add to one fault list, which
 * Report prints. Jumps are judged against positions stored by earlier calls, so an agent's first
 * sighting only sets its starting point, and leaving out frames can make ordinary walking look
 * like a jump.
 */
#include "world_watch.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"

namespace orchard::test {

namespace {

bool Finite(const Vec3& _v) { return std::isfinite(_v.x) && std::isfinite(_v.y) && std::isfinite(_v.z); }

std::string Text(const Vec3& _v) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.3f, %.3f, %.3f)", _v.x, _v.y, _v.z);
    return b;
}

// An agent stands on the mesh when the mesh has a point this near (units, horizontal and vertical).
constexpr float kOnMeshHorizontal = 0.3f;
constexpr float kOnMeshVertical = 0.6f;
// An agent never goes further in a frame than its speed allows, with this
// allowance for the crowd's own corrections (units).
constexpr float kStepAllowance = 0.1f;

}  // namespace

void WorldWatch::Fault(const Scene& _scene, std::string _what) {
    char at[64];
    std::snprintf(at, sizeof at, "frame %llu, %.3f s: ", static_cast<unsigned long long>(_scene.FrameCount()),
                  _scene.GetTime().time);
    faults.push_back(at + std::move(_what));
}

void WorldWatch::Observe(Scene& _scene) {
    for (Rigidbody* body : _scene.FindObjectsOfType<Rigidbody>()) {
        ++bodiesSeen;
        const GameObject& o = body->Owner();
        Vec3 p = o.GetTransform().Position();
        std::string name = o.Path();
        // Must come first: comparisons with NaN are false, so a NaN position would pass all the
        // range tests below. The chain gives a body at most one fault per call.
        if (!Finite(p)) {
            Fault(_scene, "body " + name + " is at " + Text(p));
        } else if (std::abs(p.x) > bounds.halfSize || std::abs(p.z) > bounds.halfSize) {
            Fault(_scene, "body " + name + " is off the farm at " + Text(p));
        } else if (p.y < bounds.floor) {
            Fault(_scene, "body " + name + " is below the ground or the water at " + Text(p));
        } else if (p.y > bounds.ceiling) {
            Fault(_scene, "body " + name + " is flung up to " + Text(p));
        }
    }

    NavigationWorld* nav = _scene.FindSystem<NavigationWorld>();
    const float dt = _scene.GetTime().deltaTime;
    std::set<Key> seen;
    for (NavAgent* agent : _scene.FindObjectsOfType<NavAgent>()) {
        const GameObject& o = agent->Owner();
        Key key{o.HandleIndex(), o.HandleGeneration()};
        seen.insert(key);
        ++agentsSeen;
        Vec3 p = o.GetTransform().Position();
        std::string name = o.Path();
        if (!Finite(p)) {
            Fault(_scene, "agent " + name + " is at " + Text(p));
            // Keeps the bad position out of agentsLast; the next finite one is measured from the
            // last finite one.
            continue;
        }
        if (nav && nav->HasMesh()) {
            Vec3 hit;
            // The hit is measured again because the horizontal limit is tighter: a point 0.4 units
            // away sideways counts as off the mesh.
            bool on = nav->SamplePosition(p, kOnMeshVertical, hit) &&
                      std::hypot(hit.x - p.x, hit.z - p.z) <= kOnMeshHorizontal && std::abs(hit.y - p.y) <= kOnMeshVertical;
            if (!on) Fault(_scene, "agent " + name + " is off the navigation mesh at " + Text(p));
        }
        auto last = agentsLast.find(key);
        // A frame of no duration has no speed, and dividing by it would spoil fastest.
        if (last != agentsLast.end() && dt > 0.0f) {
            Vec3 d = p - last->second;
            float moved = std::hypot(d.x, d.z);
            fastest = std::max(fastest, moved / dt);
            // At speed 3 and a 1/60 s frame the limit is 0.05 + 0.1 = 0.15 units, height ignored.
            if (moved > agent->Speed() * dt + kStepAllowance)
                Fault(_scene, "agent " + name + " jumped " + std::to_string(moved) + " units in a frame of " +
                                  std::to_string(dt) + " s to " + Text(p));
        }
        agentsLast[key] = p;
    }
    // Forgets agents not found this time, so the map doesn't keep entries for destroyed ones.
    std::erase_if(agentsLast, [&](const auto& _entry) { return !seen.count(_entry.first); });
}

std::string WorldWatch::Report(size_t _limit) const {
    std::string out;
    for (size_t i = 0; i < faults.size() && i < _limit; ++i) out += faults[i] + "\n";
    // With 25 faults and a limit of 20, the last line says 5 more.
    if (faults.size() > _limit) out += "... and " + std::to_string(faults.size() - _limit) + " more\n";
    return out;
}

}  // namespace orchard::test
