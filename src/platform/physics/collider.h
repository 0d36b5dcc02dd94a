#pragma once

#include <memory>

#include "platform/core/vec3.h"
#include "platform/scene/component.h"

namespace orchard {

class Rigidbody;

enum class ColliderShape { BOX, SPHERE, CAPSULE, CYLINDER, PLANE, MESH };

// A collision shape. It belongs to the nearest Rigidbody on its object or an
// ancestor, else it is static. Switching it off (SetEnabled(false)) or
// deactivating its object takes it out of the world and ends its contacts.
// Its object's scale (lossy) scales it; its layer is its object's layer.
// Changes to its fields, its object's layer or scale count from the next
// physics step (or the next ray cast).
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    void Fields(FieldVisitor& _v) override;
    void OnCreate() override;
    void OnRemove() override;

    virtual ColliderShape Shape() const = 0;
    // A trigger senses overlaps (trigger notices) and pushes nothing; rays pass it.
    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool _trigger) { isTrigger = _trigger; }
    Vec3 Center() const { return center; }   // offset in the object's local space
    void SetCenter(const Vec3& _c) { center = _c; }
    // The body this collider belongs to, or nullptr when static.
    Rigidbody* AttachedRigidbody() const;
    // The object of that body, or the collider's own object when static: what
    // a per-body trigger notice is about.
    GameObject& BodyObject() const;

    // Internal, for the physics world.
    struct ShapeState;
    ShapeState* GetShapeState() const { return shape.get(); }

protected:
    bool isTrigger = false;
    Vec3 center;

private:
    friend class PhysicsWorld;
    std::unique_ptr<ShapeState> shape;
};

class BoxCollider final : public Collider {
public:
    void Fields(FieldVisitor& _v) override;
    ColliderShape Shape() const override { return ColliderShape::BOX; }
    Vec3 size = Vec3::One();
};

class SphereCollider final : public Collider {
public:
    void Fields(FieldVisitor& _v) override;
    ColliderShape Shape() const override { return ColliderShape::SPHERE; }
    float radius = 0.5f;
};

// Capsule along its local y axis.
class CapsuleCollider final : public Collider {
public:
    void Fields(FieldVisitor& _v) override;
    ColliderShape Shape() const override { return ColliderShape::CAPSULE; }
    float radius = 0.5f;
    float height = 2.0f;  // end to end
};

// Cylinder along its local y axis.
class CylinderCollider final : public Collider {
public:
    void Fields(FieldVisitor& _v) override;
    ColliderShape Shape() const override { return ColliderShape::CYLINDER; }
    float radius = 0.5f;
    float height = 1.0f;
};

// A static horizontal rectangle (ground, water): local y up, size on x and z.
// It is solid for one unit below its surface, so nothing falls through it.
class PlaneCollider final : public Collider {
public:
    void Fields(FieldVisitor& _v) override;
    ColliderShape Shape() const override { return ColliderShape::PLANE; }
    Vec3 size{10, 0, 10};
};

}  // namespace orchard
