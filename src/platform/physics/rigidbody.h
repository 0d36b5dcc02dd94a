#pragma once

#include <memory>

#include "platform/core/vec3.h"
#include "platform/scene/component.h"

namespace orchard {

class PhysicsWorld;

// A rigid body on Bullet. Colliders on its object and on descendants without a
// body of their own form its shape. Removing the component leaves the object
// where it is, no longer falling (its colliders turn static, or join the next
// body up the hierarchy).
//
// Moving the object (or a parent of it) through its Transform moves the body
// before the next physics step, and that motion counts as velocity for the
// step: a moved kinematic body pushes dynamic ones, and bodies carried along
// by the same parent stay at rest relative to each other. A jump of more than
// 2 units or 90 degrees in one step is a plain teleport.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    void Fields(FieldVisitor& _v) override;
    void OnCreate() override;
    void OnRemove() override;

    float Mass() const { return mass; }
    void SetMass(float _mass);
    // Units per second, world axes; a dynamic body's own motion (not that of a
    // parent carrying it). A kinematic body has none: zero, and setting is ignored.
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& _v);
    Vec3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vec3& _w);
    bool IsKinematic() const { return isKinematic; }
    // Kinematic bodies follow their transform; dynamic ones are moved by the
    // simulation. Switching back to dynamic keeps the current velocity, which
    // is zero coming from kinematic; set one after the switch if needed.
    void SetKinematic(bool _kinematic);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool _useGravity);
    // Drag slows the body by 1 / (1 + drag * step) per step.
    float Drag() const { return drag; }
    void SetDrag(float _drag);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float _drag);
    // 1 on an axis locks rotation about it (position along it).
    void SetFreezeRotation(const Vec3& _axes);
    void SetFreezePosition(const Vec3& _axes);
    // Resting bodies fall asleep and cost nothing until something touches them.
    bool IsSleeping() const;
    void WakeUp();
    // A change of velocity at once: _impulse / mass (dynamic bodies only).
    void AddImpulse(const Vec3& _impulse);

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
    Vec3 freezePosition;  // 1 on an axis locks motion along it
    std::unique_ptr<Body> body;
};

}  // namespace orchard
