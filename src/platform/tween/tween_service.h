#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween.h"

namespace orchard {

class GameObject;
class Object;
class Random;
class Transform;

// Tweens of the scene. Start values are taken when a tween is made; every
// tween uses the project-wide default easing. Tweens advance in frame step 4;
// a tween made by a completion callback starts advancing in the next frame.
class TweenService {
public:
    TweenService(const Ease& _defaultEase, Random& _random) : ease(&_defaultEase), random(&_random) {}

    Tween& Move(Transform& _t, const Vec3& _target, float _duration);
    Tween& MoveLocal(Transform& _t, const Vec3& _target, float _duration);
    Tween& MoveY(Transform& _t, float _targetY, float _duration);  // world height only
    Tween& Rotate(Transform& _t, const Quat& _target, float _duration);
    Tween& RotateEuler(Transform& _t, const Vec3& _degrees, float _duration) {
        return Rotate(_t, Quat::FromEuler(_degrees), _duration);
    }
    Tween& RotateLocal(Transform& _t, const Quat& _target, float _duration);
    Tween& Scale(Transform& _t, float _target, float _duration);  // uniform local scale
    Tween& Scale(Transform& _t, const Vec3& _target, float _duration);
    Tween& ScaleAxis(Transform& _t, int _axis, float _target, float _duration);  // 0 x, 1 y, 2 z
    Tween& LookAt(Transform& _t, const Vec3& _point, float _duration);
    // Shakes the world position around its start: _strength units, _vibrato
    // shakes per second, _randomness degrees of direction spread.
    Tween& ShakePosition(Transform& _t, float _duration, float _strength, int _vibrato = 10,
                         float _randomness = 90.0f, bool _snapping = false, bool _fadeOut = true);

    // A free value through a getter and setter, alive while _owner is.
    Tween& To(Object& _owner, std::function<float()> _get, std::function<void(float)> _set, float _target,
              float _duration);
    Tween& To(Object& _owner, std::function<Vec3()> _get, std::function<void(Vec3)> _set, const Vec3& _target,
              float _duration);
    Tween& To(Object& _owner, std::function<Color()> _get, std::function<void(Color)> _set, const Color& _target,
              float _duration);

    // Kills every tween of _object (and of its components); none completes.
    void Kill(const GameObject& _object);
    void KillAll();
    void Update(float _dt);
    size_t ActiveCount() const { return tweens.size(); }

private:
    // A tween from _from to _target, handing each value to _set(transform, value).
    template <class V, class Set>
    Tween& Track(Transform& _t, const V& _from, const V& _target, float _duration, Set _set);
    Tween& Add(GameObject* _group, const Object& _liveness, float _duration, std::function<void(float)> _apply);

    const Ease* ease;
    Random* random;
    std::vector<std::unique_ptr<Tween>> tweens;
    bool updating = false;
};

}  // namespace orchard
