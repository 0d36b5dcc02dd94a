#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace orchard {

struct AnimationClip;
struct AnimationController;

// Plays named states of procedural clips (keyframed local poses of child
// parts, by path below this object, from the scene file's "animations").
// Switched off with SetEnabled(false), it holds the current pose. Playing the
// state that already plays changes nothing. Parts and values that a clip of
// the controller animates return to their rest pose (as the scene placed
// them) when the playing clip leaves them out; others are never touched.
class Animator : public Component {
public:
    void Fields(FieldVisitor& _v) override;
    void Update(float _dt) override;
    void LateUpdate(float _dt) override;

    void Play(std::string_view _state);
    const std::string& CurrentState() const { return state; }
    float StateTime() const { return stateTime; }
    // Poses the parts for the current state and time now (the late-frame step does it each frame).
    void Apply();

    // Scene data: which clip set this animator plays (a name in the scene file's
    // "animations"), the state it starts in, and a time scale.
    std::string controller;
    std::string defaultState;
    float speed = 1.0f;

private:
    struct Binding {
        std::string path;
        Ref<GameObject> part;
        Vec3 restPosition;
        Quat restRotation;
        Vec3 restScale = Vec3::One();
        bool position = false, rotation = false, scale = false;  // animated by some clip
    };
    const AnimationController* Controller() const;
    const AnimationClip* Clip(std::string_view _name) const;
    void Bind(const AnimationController& _controller);

    std::string state;
    float stateTime = 0.0f;
    std::vector<Binding> bindings;
    const AnimationController* boundTo = nullptr;
    bool reported = false;
};

}  // namespace orchard
