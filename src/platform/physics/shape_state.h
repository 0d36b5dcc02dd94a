#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/physics/collider.h"
#include "platform/physics/motion.h"
#include "platform/physics/object_info.h"
#include "platform/physics/physics_world.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleMesh;

namespace orchard {

class Transform;

// What a collider's Bullet shape was built from; any difference rebuilds it.
struct ShapeParams {
    ColliderShape kind = ColliderShape::BOX;
    Vec3 dims;    // box and plane: size; sphere: (radius); capsule, cylinder: (radius, height)
    Vec3 scale;   // the object's lossy scale
    bool onBody = false;  // meshes: convex hull on a body, triangles when static
    const void* meshData = nullptr;
    size_t meshVertices = 0;
    size_t meshIndices = 0;
    uint32_t meshRevision = 0;
    bool valid = false;
    bool operator==(const ShapeParams&) const = default;
};

// The physics side of one collider, owned by it: its Bullet shape, its own
// collision object when it is static or a trigger, and its attachment.
struct Collider::ShapeState {
    explicit ShapeState(Collider& _collider);
    ~ShapeState();
    ShapeState(const ShapeState&) = delete;
    ShapeState& operator=(const ShapeState&) = delete;

    // The parameters of the collider's current fields at _scale.
    ShapeParams CurrentParams(const Vec3& _scale, bool _onBody) const;
    // Builds the Bullet shape; leaves none for an empty mesh.
    void BuildShape(const ShapeParams& _params);
    // Where the shape sits in the world: the object's pose with the centre
    // offset (scaled) and, for planes, the depth of the slab.
    physics::Pose WorldPose() const;
    // The shape's pose relative to _objectPose (the body's object), world units.
    physics::Pose PoseRelativeTo(const physics::Pose& _objectPose) const;
    // Path of the collider's object, for messages.
    std::string Describe() const;

    Collider* collider;
    PhysicsWorld::Impl* world = nullptr;
    uint32_t id = 0;  // 0 while unregistered

    // Declared in this order so that each goes before what it refers to.
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object, when static or a trigger
    physics::ObjectInfo info;                   // the own object's user data
    ShapeParams params;
    Vec3 shift;  // offset of the shape's origin from the centre, object axes, world units

    Rigidbody::Body* body = nullptr;  // the nearest body on the object or an ancestor
    bool inWorld = false;             // own object in the world, or one of the body's solids
    int childIndex = -1;              // in the body's shape while one of its solids
    int layer = 0;
    bool trigger = false;
    Vec3 center;
    uint32_t layersRevision = 0;
    uint64_t stamp = 0;  // the transform's change stamp at the last sync

    // Attachment: resolved at this epoch along this chain of transforms.
    uint64_t attachEpoch = 0;
    std::array<const Transform*, 16> chain{};
    uint8_t chainLength = 0;  // 0: must be walked again

    physics::Pose relative;  // pose relative to the body's object, while a solid of it
};

}  // namespace orchard
