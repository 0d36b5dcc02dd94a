#pragma once

#include <cstdint>
#include <string_view>

#include "platform/scene/field_visitor.h"
#include "platform/scene/object.h"

namespace orchard {

class Collider;
class GameObject;
class Scene;
class Transform;
struct Collision;

// Part of a game object. Overrides only the hooks it needs; the scene visits
// the per-frame and late-frame hooks only of types that override them.
class Component : public Object {
public:
    ~Component() override = default;

    GameObject& Owner() const { return *owner; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    // The name under which the type is registered ("StickmanController").
    std::string_view TypeName() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool _enabled) { enabled = _enabled; }
    // Enabled, and its object is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Scene data and run-time state, listed once.
    virtual void Fields(FieldVisitor&) {}

    // Creation step: runs once when the object is created (for objects loaded
    // with the scene, before any start-up step), or when it first becomes active.
    virtual void OnCreate() {}
    // Start-up step: once, before the first per-frame step.
    virtual void OnStart() {}
    virtual void Update(float /*_dt*/) {}
    virtual void LateUpdate(float /*_dt*/) {}
    // Trigger and collision notices, dispatched after each physics step.
    virtual void OnTriggerEnter(Collider& /*_other*/) {}
    virtual void OnTriggerStay(Collider& /*_other*/, float /*_step*/) {}
    virtual void OnTriggerExit(Collider& /*_other*/) {}
    virtual void OnCollisionEnter(const Collision& /*_collision*/) {}
    // True: the trigger notices come once per body on the other side (the
    // first of its colliders to come in, a stay per physics step while any is
    // in, the last to leave), whichever colliders of this object or its body
    // overlap; see PhysicsWorld. False (the default): once per pair of colliders.
    virtual bool HearsTriggersPerBody() const { return false; }
    // Runs when the component or its object is removed, while Refs to it
    // already test absent.
    virtual void OnRemove() {}

    // Which hooks the concrete type overrides; set by the scene when added.
    enum HookFlags : uint32_t { HOOK_UPDATE = 1, HOOK_LATE_UPDATE = 2, HOOK_PHYSICS = 4 };
    uint32_t Hooks() const { return hooks; }

private:
    friend class Scene;
    friend class GameObject;
    GameObject* owner = nullptr;
    uint32_t hooks = 0;
    bool enabled = true;
    bool created = false;
    bool started = false;
};

// Compile-time detection of the overridden hooks: a pointer to member names
// the class that declares it.
template <class T>
constexpr uint32_t HookFlagsOf() {
    uint32_t f = 0;
    if (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) f |= Component::HOOK_UPDATE;
    if (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) f |= Component::HOOK_LATE_UPDATE;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Component::OnTriggerEnter)> ||
        !std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Component::OnTriggerStay)> ||
        !std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Component::OnTriggerExit)> ||
        !std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Component::OnCollisionEnter)>)
        f |= Component::HOOK_PHYSICS;
    return f;
}

}  // namespace orchard

// Components name their game object everywhere; Ref fields need it complete.
#include "platform/scene/game_object.h"
