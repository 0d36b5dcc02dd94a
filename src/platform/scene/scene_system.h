#pragma once

namespace orchard {

// A facility that takes part in the frame (physics, navigation, rendering).
// The scene creates one per type on first use (Scene::System<T>()).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Frame step 2: one fixed physics step of _step seconds.
    virtual void FixedStep(float /*_step*/) {}
    // Frame step 3, after every per-frame hook (navigation agents advance).
    virtual void AfterUpdate(float /*_dt*/) {}
    // Frame step 6, after the removals of the frame were applied.
    virtual void EndFrame() {}
};

}  // namespace orchard
