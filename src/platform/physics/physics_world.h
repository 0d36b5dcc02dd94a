#pragma once

#include <memory>
#include <optional>

#include <vector>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/physics/box_query.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/raycast_hit.h"
#include "platform/scene/scene_system.h"

namespace orchard {

class Scene;

// The scene's rigid-body world on Bullet, stepped at the scene's fixed step.
// Each step: transforms -> bodies, one Bullet step, trigger and collision
// notices (gathered during the step, dispatched after it), bodies -> transforms.
//
// Moves. The game moves things through their Transforms. A moved static
// collider is simply placed anew. A moved body (directly, or through a
// parent) makes that move during the physics steps that follow, with the
// velocity of the move: a kinematic body pushes the dynamic bodies in its
// way, and bodies carried by the same parent (a pile in a vehicle's
// container) stay at rest relative to each other and to the container
// however it turns. Moves are replayed on a clock that trails the game by
// about a step and a frame, so the solid shapes of moving bodies are where
// the game had them up to 0.04 s before; triggers and static colliders are
// where the game has them now. A jump of more than 2 units or 90 degrees in
// one step is a teleport (no push).
//
// Notices, to every enabled component on an active object: the collider's
// own object and, when different, the object of its body. For a pair:
//  - triggers: when one side is a trigger and one side has a Rigidbody
//    (never static against static): OnTriggerEnter on the first step in
//    which they overlap, OnTriggerStay(other, step) on every later step,
//    OnTriggerExit on the first step after (also when a collider is switched
//    off or its object deactivated; the side switched off hears it only if
//    its object is still active);
//  - collisions: OnCollisionEnter once when solid colliders begin to touch
//    and one of them is on a dynamic body (there is no stay or exit).
// A component whose HearsTriggersPerBody() is true hears the trigger
// notices per body instead: the pairs between the colliders that reach its
// object and one body on the other side (or one collider without a body)
// count as one, entered with the first of them, stayed in once a step while
// any lasts, left with the last (also when a collider of either side is
// removed or switched off); `other` is the collider of the pair that caused
// the notice.
// Within one dispatch, a collider or object removed by a notice hears
// nothing more and causes nothing more; each partner that had heard its
// enter hears its exit at the end of that dispatch. A collider removed
// between steps gives its partners their exits at once, during the removal.
// Layer pairs in SceneSettings::ignoredLayerPairs never touch.
class PhysicsWorld final : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& _scene);
    ~PhysicsWorld() override;

    void FixedStep(float _step) override;

    // The first hit along the ray among enabled, non-trigger colliders on the
    // masked layers (each collider's own object's layer), as the game placed
    // them this frame. _direction need not be unit length; a ray that starts
    // inside a collider does not hit it. Allowed at any time.
    std::optional<RaycastHit> Raycast(const Vec3& _origin, const Vec3& _direction, float _maxDistance,
                                      LayerMask _mask = LayerMask::All()) const;
    // A box (world centre, half extents, rotation) moved by _motion without
    // turning: the first enabled, non-trigger collider on the masked layers that
    // it meets, as the game placed them this frame. Colliders in _skip, and
    // contacts that the motion leaves or slides along, do not count. _rounding
    // rounds the box's edges and corners off by that radius (units), inside its
    // half extents. Allowed at any time.
    std::optional<BoxCastHit> BoxCast(const Vec3& _center, const Vec3& _halfExtents, const Quat& _rotation,
                                      const Vec3& _motion, LayerMask _mask,
                                      const std::vector<const Collider*>& _skip = {}, float _rounding = 0.0f) const;
    // The enabled, non-trigger colliders on the masked layers that the box
    // overlaps by more than _tolerance units, each with its deepest point.
    std::vector<BoxOverlap> BoxOverlaps(const Vec3& _center, const Vec3& _halfExtents, const Quat& _rotation,
                                        LayerMask _mask, float _tolerance = 0.0f) const;
    // A mask of the named layers of the scene; unknown names add nothing.
    LayerMask Mask(std::initializer_list<const char*> _layerNames) const;

    // Bodies and colliders registered now, and the objects in Bullet's world.
    size_t BodyCount() const;
    size_t ColliderCount() const;
    size_t WorldObjectCount() const;

    void SetGravity(const Vec3& _g);
    Vec3 Gravity() const;

    // Internal, for the physics components and the benchmarks.
    struct Impl;
    Impl& GetImpl() { return *impl; }

private:
    Scene* scene;
    std::unique_ptr<Impl> impl;
};

}  // namespace orchard
