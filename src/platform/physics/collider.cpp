/*
 * Connects colliders to the physics world and describes their data for the field visitor. OnCreate
 * builds the ShapeState and registers it; OnRemove and the destructor unregister it through the
 * world pointer kept in that state, which also serves the body lookup. Each derived Fields visits
 * the shared trigger flag and center first, then its own dimensions.
 */
#include "platform/physics/collider.h"

#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shape_state.h"
#include "platform/scene/scene.h"

namespace orchard {

Collider::Collider() = default;

Collider::~Collider() {
    // OnCreate makes the state, so a collider destroyed before that has nothing to unregister.
    if (shape && shape->world) shape->world->UnregisterCollider(*shape);
}

void Collider::Fields(FieldVisitor& _v) {
    _v.Data("isTrigger", isTrigger);
    _v.Data("center", center, Between(-1000, 1000));
}

void Collider::OnCreate() {
    // A state that already exists is registered again rather than replaced, so pointers handed out
    // by GetShapeState stay valid.
    if (!shape) shape = std::make_unique<ShapeState>(*this);
    GetScene().System<PhysicsWorld>().GetImpl().RegisterCollider(*shape);
}

void Collider::OnRemove() {
    if (shape && shape->world) shape->world->UnregisterCollider(*shape);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // A collider that is in no world gives nullptr too, the same answer as a static one;
    // BodyObject then falls back to the owner.
    if (!shape || !shape->world) return nullptr;
    return shape->world->AttachedRigidbody(*shape);
}

GameObject& Collider::BodyObject() const {
    Rigidbody* body = AttachedRigidbody();
    return body ? body->Owner() : Owner();
}

void BoxCollider::Fields(FieldVisitor& _v) {
    Collider::Fields(_v);
    _v.Data("size", size, Between(0, 1000));
}

void SphereCollider::Fields(FieldVisitor& _v) {
    Collider::Fields(_v);
    _v.Data("radius", radius, Between(0, 1000));
}

void CapsuleCollider::Fields(FieldVisitor& _v) {
    Collider::Fields(_v);
    _v.Data("radius", radius, Between(0, 1000));
    _v.Data("height", height, Between(0, 1000));
}

void CylinderCollider::Fields(FieldVisitor& _v) {
    Collider::Fields(_v);
    _v.Data("radius", radius, Between(0, 1000));
    _v.Data("height", height, Between(0, 1000));
}

void PlaneCollider::Fields(FieldVisitor& _v) {
    Collider::Fields(_v);
    _v.Data("size", size, Between(0, 1000));
}

void MeshCollider::Fields(FieldVisitor& _v) {
    Collider::Fields(_v);
    _v.Data("vertices", vertices);
    _v.Data("triangles", triangles);
}

void MeshCollider::SetMesh(std::vector<Vec3> _vertices, std::vector<int32_t> _triangles) {
    vertices = std::move(_vertices);
    triangles = std::move(_triangles);
    // Counts each call, even when the new mesh equals the old one, as the contents are not
    // compared.
    ++revision;
}

}  // namespace orchard
