/*
 * Makes tweens and advances them. The factory methods read the start value at the call and end in
 * Add, which stores a closure that turns progress into a value and writes it to the target. Update
 * feeds that closure eased progress, or plain progress for shakes, and runs the completion
 * callback after the last step. During a pass tweens are only marked done, and the list is
 * compacted once the loop is over, so callbacks may add or kill tweens while it runs.
 */
#include "platform/tween/tween_service.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/random.h"

namespace orchard {

// Kill matches _group, while Update checks _liveness before each step; To can pass a component as
// _liveness and its object as _group. A negative duration becomes 0 and finishes on its first
// step. The returned reference points to a heap object, so it survives growth of the list but not
// the removal of the tween.
Tween& TweenService::Add(GameObject* _group, const Object& _liveness, float _duration,
                         std::function<void(float)> _apply) {
    auto t = std::make_unique<Tween>();
    t->targetObject = Ref<GameObject>(_group);
    t->liveness.SetObject(&_liveness);
    t->duration = std::max(0.0f, _duration);
    t->apply = std::move(_apply);
    // A tween added during a pass lands behind the loop's index and is still visited by that pass;
    // this flag makes that visit skip it.
    t->fresh = updating;
    tweens.push_back(std::move(t));
    return *tweens.back();
}

namespace {
// One name for both kinds of interpolation lets Track serve vectors and rotations alike.
Vec3 Mix(const Vec3& _a, const Vec3& _b, float _k) { return Lerp(_a, _b, _k); }
Quat Mix(const Quat& _a, const Quat& _b, float _k) { return Slerp(_a, _b, _k); }
}  // namespace

template <class V, class Set>
Tween& TweenService::Track(Transform& _t, const V& _from, const V& _target, float _duration, Set _set) {
    // The closure keeps a plain pointer, so it depends on Update checking the owning object before
    // every step.
    Transform* t = &_t;
    return Add(&_t.Owner(), _t.Owner(), _duration, [t, _from, _target, _set](float _k) { _set(*t, Mix(_from, _target, _k)); });
}

Tween& TweenService::Move(Transform& _t, const Vec3& _target, float _duration) {
    return Track(_t, _t.Position(), _target, _duration, [](Transform& _x, const Vec3& _v) { _x.SetPosition(_v); });
}

Tween& TweenService::MoveLocal(Transform& _t, const Vec3& _target, float _duration) {
    return Track(_t, _t.LocalPosition(), _target, _duration,
                 [](Transform& _x, const Vec3& _v) { _x.SetLocalPosition(_v); });
}

Tween& TweenService::MoveY(Transform& _t, float _targetY, float _duration) {
    float from = _t.Position().y;
    Transform* t = &_t;
    // Reads the position afresh at every step and replaces only y, so x and z stay free for other
    // movement meanwhile.
    return Add(&_t.Owner(), _t.Owner(), _duration, [t, from, _targetY](float _k) {
        Vec3 p = t->Position();
        p.y = from + (_targetY - from) * _k;
        t->SetPosition(p);
    });
}

Tween& TweenService::Rotate(Transform& _t, const Quat& _target, float _duration) {
    return Track(_t, _t.Rotation(), _target, _duration, [](Transform& _x, const Quat& _q) { _x.SetRotation(_q); });
}

Tween& TweenService::RotateLocal(Transform& _t, const Quat& _target, float _duration) {
    return Track(_t, _t.LocalRotation(), _target, _duration,
                 [](Transform& _x, const Quat& _q) { _x.SetLocalRotation(_q); });
}

Tween& TweenService::Scale(Transform& _t, float _target, float _duration) {
    return Scale(_t, Vec3{_target, _target, _target}, _duration);
}

Tween& TweenService::Scale(Transform& _t, const Vec3& _target, float _duration) {
    return Track(_t, _t.LocalScale(), _target, _duration, [](Transform& _x, const Vec3& _v) { _x.SetLocalScale(_v); });
}

Tween& TweenService::ScaleAxis(Transform& _t, int _axis, float _target, float _duration) {
    Vec3 s = _t.LocalScale();
    // An _axis other than 0 or 1 counts as z, here and in the write below.
    float from = _axis == 0 ? s.x : _axis == 1 ? s.y : s.z;
    Transform* t = &_t;
    return Add(&_t.Owner(), _t.Owner(), _duration, [t, from, _target, _axis](float _k) {
        Vec3 v = t->LocalScale();
        float value = from + (_target - from) * _k;
        (_axis == 0 ? v.x : _axis == 1 ? v.y : v.z) = value;
        t->SetLocalScale(v);
    });
}

Tween& TweenService::LookAt(Transform& _t, const Vec3& _point, float _duration) {
    Vec3 dir = _point - _t.Position();
    // A point within about 1e-6 units gives no usable direction, so the target is then the current
    // rotation. The direction is fixed at the call; later movement of either side is not followed.
    Quat target = dir.SqrLength() > 1e-12f ? Quat::LookRotation(dir) : _t.Rotation();
    return Rotate(_t, target, _duration);
}

Tween& TweenService::ShakePosition(Transform& _t, float _duration, float _strength, int _vibrato, float _randomness,
                                   bool _snapping, bool _fadeOut) {
    // Key points of the shake: alternating directions spread by _randomness,
    // shrinking towards the end when fading out; the last one is the start.
    Vec3 origin = _t.Position();
    // 10 shakes per second over 0.5 s make 5 keys; over 0.1 s they would make 1, which is raised
    // to 2.
    int count = std::max(2, static_cast<int>(std::round(_vibrato * _duration)));
    std::vector<Vec3> keys;
    float angle = random->Range(0.0f, 360.0f);
    for (int i = 0; i < count; ++i) {
        // With 5 keys the fade factors are 1, 0.8, 0.6, 0.4 and 0.2.
        float fade = _fadeOut ? 1.0f - static_cast<float>(i) / count : 1.0f;
        // Half a turn plus the random spread: with _randomness 0, successive keys lie exactly
        // opposite each other.
        angle += 180.0f + random->Range(-_randomness, _randomness);
        float rad = angle * 3.14159265f / 180.0f;
        // Dividing by 360 halves the spread: _randomness 90 tilts a key at most 45 degrees out of
        // the horizontal plane.
        float tilt = random->Range(-_randomness, _randomness) * 3.14159265f / 360.0f;
        Vec3 d{std::cos(rad) * std::cos(tilt), std::sin(tilt), std::sin(rad) * std::cos(tilt)};
        Vec3 p = origin + d * (_strength * fade);
        if (_snapping) p = {std::round(p.x), std::round(p.y), std::round(p.z)};
        keys.push_back(p);
    }
    keys.push_back(origin);
    Transform* t = &_t;
    // Progress runs through keys.size() equal segments, the first starting at origin. With 6 keys,
    // _k = 0.5 gives f = 3, which is exactly keys[2], the start of the segment to keys[3]. At _k =
    // 1, f is 6; the index is held at 5 and the blend factor becomes 1, which lands on origin.
    Tween& tw = Add(&_t.Owner(), _t.Owner(), _duration, [t, keys, origin](float _k) {
        float f = _k * static_cast<float>(keys.size());
        size_t i = std::min(static_cast<size_t>(f), keys.size() - 1);
        Vec3 a = i == 0 ? origin : keys[i - 1];
        t->SetPosition(Lerp(a, keys[i], f - static_cast<float>(i)));
    });
    tw.linear = true;
    return tw;
}

Tween& TweenService::To(Object& _owner, std::function<float()> _get, std::function<void(float)> _set, float _target,
                        float _duration) {
    // The getter is called only here; changes made to the value from outside are overwritten by
    // the next step.
    float from = _get();
    // The group is the object itself or the component's object, so killing by object also reaches
    // tweens of its components. Another kind of Object leaves the group null.
    auto* group = dynamic_cast<GameObject*>(&_owner);
    if (!group)
        if (auto* c = dynamic_cast<Component*>(&_owner)) group = &c->Owner();
    return Add(group, _owner, _duration, [set = std::move(_set), from, _target](float _k) { set(from + (_target - from) * _k); });
}

Tween& TweenService::To(Object& _owner, std::function<Vec3()> _get, std::function<void(Vec3)> _set, const Vec3& _target,
                        float _duration) {
    Vec3 from = _get();
    auto* group = dynamic_cast<GameObject*>(&_owner);
    if (!group)
        if (auto* c = dynamic_cast<Component*>(&_owner)) group = &c->Owner();
    return Add(group, _owner, _duration, [set = std::move(_set), from, _target](float _k) { set(Lerp(from, _target, _k)); });
}

Tween& TweenService::To(Object& _owner, std::function<Color()> _get, std::function<void(Color)> _set,
                        const Color& _target, float _duration) {
    Color from = _get();
    auto* group = dynamic_cast<GameObject*>(&_owner);
    if (!group)
        if (auto* c = dynamic_cast<Component*>(&_owner)) group = &c->Owner();
    return Add(group, _owner, _duration, [set = std::move(_set), from, _target](float _k) { set(Lerp(from, _target, _k)); });
}

// Only marks the tweens; Update skips them and erases them at its end, and until then ActiveCount
// still includes them.
void TweenService::Kill(const GameObject& _object) {
    for (auto& t : tweens)
        if (t->targetObject.Get() == &_object) t->done = true;
}

void TweenService::KillAll() {
    // Clearing during a pass would destroy the tween whose closure or callback is still executing.
    if (updating) {
        for (auto& t : tweens) t->done = true;
    } else {
        tweens.clear();
    }
}

void TweenService::Update(float _dt) {
    updating = true;
    // Goes by index and reads the size each round because a callback may append and reallocate the
    // list; t itself stays put on the heap.
    for (size_t i = 0; i < tweens.size(); ++i) {
        Tween* t = tweens[i].get();
        if (t->done) continue;
        if (t->fresh) {
            t->fresh = false;  // made during this pass: starts next frame
            continue;
        }
        if (!t->liveness.GetObject()) {
            t->done = true;  // target removed: dropped without a call
            continue;
        }
        t->elapsed += _dt;
        // The tolerance absorbs rounding in the summed frame times, so a tween a hair short of its
        // duration ends now instead of a frame later. k is then set to 1 to hit the end value.
        bool finished = t->elapsed >= t->duration - 1e-6f;
        float k = t->duration > 0.0f ? std::min(1.0f, t->elapsed / t->duration) : 1.0f;
        if (finished) k = 1.0f;
        // The default easing is read through its pointer at each step, so changing it also affects
        // tweens already running.
        t->apply(t->linear ? k : Evaluate(*ease, k));
        if (finished) {
            t->done = true;
            if (t->onComplete) {
                // Moved to a local so that the callback stays intact while it runs, even if the
                // tween's own field is assigned meanwhile.
                auto call = std::move(t->onComplete);
                call();
            }
        }
    }
    updating = false;
    std::erase_if(tweens, [](const std::unique_ptr<Tween>& _t) { return _t->done; });
}

}  // namespace orchard
