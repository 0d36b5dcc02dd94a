#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"

namespace orchard {

// Plays named states of procedural clips (keyframed poses of child parts,
// from the scene file). Switched off with SetEnabled(false), it holds the
// current pose. Playing the state that already plays changes nothing.
class Animator : public Component {
public:
    void Fields(FieldVisitor& _v) override;
    void Update(float _dt) override;

    void Play(std::string_view _state);
    const std::string& CurrentState() const { return state; }
    float StateTime() const { return stateTime; }

    // Scene data: which clip set this animator plays (a name in the scene file's
    // "animations"), and the state it starts in.
    std::string controller;
    std::string defaultState;

private:
    std::string state;
    float stateTime = 0.0f;
};

}  // namespace orchard
