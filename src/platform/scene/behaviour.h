#pragma once

#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/time/routine.h"

namespace orchard {

// Base of the game's behaviours: a component with short-hands for the scene's
// clock, delayed calls, routines, tweens, random numbers, copies and removal.
class Behaviour : public Component {
protected:
    const Time& GetTime() const { return GetScene().GetTime(); }
    float DeltaTime() const { return GetScene().GetTime().deltaTime; }
    TweenService& Tweens() const { return GetScene().Tweens(); }
    Random& Rand() const { return GetScene().Rand(); }

    // Calls _method _seconds later, unless this behaviour is removed first.
    template <class T>
    void Invoke(void (T::*_method)(), float _seconds) {
        T* self = static_cast<T*>(this);
        GetScene().GetScheduler().Invoke(*this, _seconds, [self, _method] { (self->*_method)(); });
    }
    void Invoke(float _seconds, std::function<void()> _call) {
        GetScene().GetScheduler().Invoke(*this, _seconds, std::move(_call));
    }
    void StartRoutine(Routine _routine) { GetScene().GetScheduler().StartRoutine(*this, std::move(_routine)); }
    void StopAllRoutines() { GetScene().GetScheduler().StopRoutines(*this); }

    GameObject& Instantiate(const GameObject& _source, const Vec3& _position, const Quat& _rotation,
                            GameObject* _parent = nullptr) const {
        return GetScene().Instantiate(_source, _position, _rotation, _parent);
    }
    void Remove(GameObject& _object) const { GetScene().Remove(_object); }
};

}  // namespace orchard
