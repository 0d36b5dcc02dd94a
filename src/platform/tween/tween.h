#pragma once

#include <functional>

#include "platform/scene/ref.h"

namespace orchard {

class GameObject;

// One running tween. Valid to configure right after it is made; the service
// owns it and drops it when it completes, is killed or its target is removed.
class Tween {
public:
    // Runs once when the tween reaches its end value; may start the next tween.
    Tween& OnComplete(std::function<void()> _call) {
        onComplete = std::move(_call);
        return *this;
    }
    float Duration() const { return duration; }
    float Elapsed() const { return elapsed; }
    bool IsDone() const { return done; }

private:
    friend class TweenService;
    Ref<GameObject> targetObject;            // kill group
    RefBase liveness;                        // the tweened component or object
    std::function<void(float)> apply;        // eased progress 0..1
    std::function<void()> onComplete;
    float duration = 0.0f;
    float elapsed = 0.0f;
    bool linear = false;                     // shakes move on their own curve
    bool done = false;
    bool fresh = true;                       // made during the current tween pass
};

}  // namespace orchard
