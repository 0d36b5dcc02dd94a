#pragma once

#include <memory>

#include "platform/core/vec3.h"
#include "platform/scene/component.h"

namespace orchard {

class PhysicsWorld;

// A rigid body on Bullet. Colliders on its object and on descendants without a
// body of their own form its shape. Removing the component leaves the object
// where it is, no longer falling.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    void Fields(FieldVisitor& _v) override;
    void OnCreate() override;
    void OnRemove() override;

    float Mass() const { return mass; }
    void SetMass(float _mass);
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& _v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& _w);
    bool IsKinematic() const { return isKinematic; }
    // Kinematic bodies follow their transform; dynamic ones are moved by the
    // simulation. Switching back to dynamic keeps the current velocity.
    void SetKinematic(bool _kinematic);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool _useGravity);

    // Internal, for the physics world.
    struct Body;
    Body* GetBody() const { return body.get(); }

private:
    friend class PhysicsWorld;
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    Vec3 freezeRotation;  // 1 on an axis locks rotation about it
    std::unique_ptr<Body> body;
};

}  // namespace orchard
