#pragma once

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/navigation/nav_obstacle.h"
#include "platform/navigation/nav_source.h"
#include "platform/navigation/navigation_world.h"
#include "platform/scene/scene.h"

// Small builders for navigation scenes made in code.
namespace orchard::test::nav {

inline NavigationWorld& World(Scene& _scene) { return _scene.System<NavigationWorld>(); }

// A flat walkable rectangle of _size.x by _size.z centred on _center.
inline GameObject& Ground(Scene& _scene, const Vec3& _center, const Vec3& _size, const std::string& _name = "Ground") {
    GameObject& g = _scene.CreateObject(_name);
    g.GetTransform().SetPosition(_center);
    NavSource& s = g.AddComponent<NavSource>();
    s.size = {_size.x, 0.0f, _size.z};
    return g;
}

inline NavMeshSurface& Surface(Scene& _scene, const std::function<void(NavMeshSurface&)>& _setup = {}) {
    GameObject& o = _scene.CreateObject("Navigation");
    NavMeshSurface& s = o.AddComponent<NavMeshSurface>();
    if (_setup) _setup(s);
    return s;
}

// A box obstacle standing on the ground at _position (its base at _position.y).
inline GameObject& Building(Scene& _scene, const Vec3& _position, const Vec3& _size, float _yawDegrees = 0.0f,
                            const std::string& _name = "Building") {
    GameObject& b = _scene.CreateObject(_name);
    b.GetTransform().SetPosition(_position);
    b.GetTransform().SetRotation(Quat::AngleAxis(_yawDegrees, Vec3::Up()));
    NavObstacle& o = b.AddComponent<NavObstacle>();
    o.size = _size;
    o.center = {0.0f, _size.y * 0.5f, 0.0f};
    return b;
}

inline NavAgent& Agent(Scene& _scene, const Vec3& _position, float _speed = 5.0f, const std::string& _name = "Agent") {
    GameObject& a = _scene.CreateObject(_name);
    a.GetTransform().SetPosition(_position);
    NavAgent& agent = a.AddComponent<NavAgent>();
    agent.SetSpeed(_speed);
    return agent;
}

// A test-case name from a description: letters and digits, the rest as '_'.
inline std::string CaseName(const char* _text) {
    std::string n = _text;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

inline float DistanceXZ(const Vec3& _a, const Vec3& _b) { return std::hypot(_a.x - _b.x, _a.z - _b.z); }

// True when (x, z) lies inside a footprint of half size _half, turned by
// _yawDegrees about y and centred on _center.
inline bool InsideFootprint(const Vec3& _p, const Vec3& _center, const Vec3& _half, float _yawDegrees = 0.0f) {
    float a = _yawDegrees * 3.14159265f / 180.0f;
    float dx = _p.x - _center.x, dz = _p.z - _center.z;
    float lx = std::cos(a) * dx - std::sin(a) * dz;
    float lz = std::sin(a) * dx + std::cos(a) * dz;
    return std::fabs(lx) < _half.x && std::fabs(lz) < _half.z;
}

}  // namespace orchard::test::nav
