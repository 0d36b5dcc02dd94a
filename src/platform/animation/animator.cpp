#include "platform/animation/animator.h"

namespace orchard {

void Animator::Fields(FieldVisitor& _v) {
    _v.Data("controller", controller);
    _v.Data("defaultState", defaultState);
    _v.State("state", state);
    _v.State("stateTime", stateTime);
}

void Animator::Play(std::string_view _state) {
    if (state == _state) return;
    state = std::string(_state);
    stateTime = 0.0f;
}

void Animator::Update(float _dt) {
    if (state.empty() && !defaultState.empty()) state = defaultState;
    stateTime += _dt;
}

}  // namespace orchard
