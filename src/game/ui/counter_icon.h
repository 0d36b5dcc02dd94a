#pragma once

#include <string>

#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"

namespace orchard {

// The picture of an on-screen counter, showing which kind the counter counts
// (the fruit of the slices on board, the kind of the top product). A change of
// picture pops it: a short scale tween up and back to its scene scale. Sits
// on the object of the counter's UiImage.
class CounterIcon : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnCreate() override;

    // Shows the picture named _sprite; pops when it differs from the one shown.
    // An empty name changes nothing (a kind without a picture).
    void Show(const std::string& _sprite);

    // Scene data.
    float popScale = 1.3f;   // peak of the pop, times the scene scale
    float popTime = 0.2f;    // seconds, up and back together
    // Run-time state.
    Vec3 restScale{1, 1, 1}; // the scene scale, taken at creation
};

}  // namespace orchard
