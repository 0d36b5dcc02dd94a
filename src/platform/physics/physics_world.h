#pragma once

#include <memory>
#include <optional>

#include "platform/core/vec3.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/raycast_hit.h"
#include "platform/scene/scene_system.h"

namespace orchard {

class Scene;

// The scene's rigid-body world on Bullet, stepped at the scene's fixed step.
// Each step: transforms -> bodies, one Bullet step, trigger and collision
// notices (gathered during the step, dispatched after it), bodies -> transforms.
class PhysicsWorld final : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& _scene);
    ~PhysicsWorld() override;

    void FixedStep(float _step) override;

    // The first hit along the ray among enabled, non-trigger colliders on the masked layers.
    std::optional<RaycastHit> Raycast(const Vec3& _origin, const Vec3& _direction, float _maxDistance,
                                      LayerMask _mask = LayerMask::All()) const;
    // A mask of the named layers of the scene; unknown names add nothing.
    LayerMask Mask(std::initializer_list<const char*> _layerNames) const;

    void SetGravity(const Vec3& _g);
    Vec3 Gravity() const;

    struct Impl;
    Impl& GetImpl() { return *impl; }

private:
    Scene* scene;
    std::unique_ptr<Impl> impl;
};

}  // namespace orchard
