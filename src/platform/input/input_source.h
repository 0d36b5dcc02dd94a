#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/input_event.h"

namespace orchard {

// Where the input of a frame comes from: the window (through SDL), a test's
// script or a replay. The same events reach the screen UI either way.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events that apply before frame _frame (Scene::FrameCount()
    // before the frame is stepped) to _out, in the order they happened.
    virtual void Collect(uint64_t _frame, std::vector<InputEvent>& _out) = 0;
};

// An event together with the frame before which it applies.
struct TimedInputEvent {
    uint64_t frame = 0;
    InputEvent event;
    bool operator==(const TimedInputEvent&) const = default;
};

}  // namespace orchard
