#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"

namespace orchard {

class GameObject;

// Placement of a game object: local position, rotation and scale relative to
// its parent, world values derived on demand and cached.
class Transform {
public:
    explicit Transform(GameObject& _owner) : owner(&_owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Owner() const { return *owner; }

    Vec3 LocalPosition() const { return localPosition; }
    Quat LocalRotation() const { return localRotation; }
    Vec3 LocalScale() const { return localScale; }
    Vec3 LocalEuler() const { return localRotation.ToEuler(); }
    void SetLocalPosition(const Vec3& _p);
    void SetLocalRotation(const Quat& _q);
    void SetLocalEuler(const Vec3& _degrees) { SetLocalRotation(Quat::FromEuler(_degrees)); }
    void SetLocalScale(const Vec3& _s);

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 Euler() const { return Rotation().ToEuler(); }
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& _p);
    void SetRotation(const Quat& _q);
    void SetEuler(const Vec3& _degrees) { SetRotation(Quat::FromEuler(_degrees)); }

    Vec3 Forward() const { return Rotation().Forward(); }
    Vec3 Right() const { return Rotation().Right(); }
    Vec3 Up() const { return Rotation().Up(); }
    void Translate(const Vec3& _worldDelta) { SetPosition(Position() + _worldDelta); }

    Vec3 TransformPoint(const Vec3& _local) const;
    Vec3 InverseTransformPoint(const Vec3& _world) const;

    Transform* Parent() const { return parent; }
    // Keeps the world placement when _keepWorld, else keeps the local values.
    void SetParent(Transform* _parent, bool _keepWorld = true);
    // Moves this to the end of its parent's children, keeping its local placement:
    // on a canvas it draws over its siblings. Nothing without a parent.
    void SetAsLastSibling();
    // Moves this to the front of its parent's children: on a canvas it draws under its siblings.
    void SetAsFirstSibling();
    size_t ChildCount() const { return children.size(); }
    Transform* Child(size_t _index) const { return _index < children.size() ? children[_index] : nullptr; }
    // A copy, so a walk over it may remove or re-parent the children it visits.
    std::vector<Transform*> Children() const { return children; }
    // Direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view _path) const;
    bool IsChildOf(const Transform& _ancestor) const;
    Transform& Root();

    // Grows whenever the world placement changes, also through a parent;
    // lets the physics know which bodies to move.
    uint64_t ChangeStamp() const { return changeStamp; }

private:
    friend class Scene;
    friend class GameObject;
    void MarkDirty();
    void UpdateWorld() const;
    void DetachFromParent();

    GameObject* owner;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::One();
    uint64_t changeStamp = 1;

    mutable bool worldDirty = true;
    mutable Vec3 worldPosition;
    mutable Quat worldRotation;
    mutable Vec3 worldScale = Vec3::One();
};

}  // namespace orchard
