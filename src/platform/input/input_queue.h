#pragma once

#include <deque>

#include "platform/input/input_source.h"

namespace orchard {

// Events waiting for their frame. The live window path pushes each translated
// event for the coming frame; tests and replays push a whole script ahead.
// Events pushed for the same frame keep their order; an event pushed for an
// earlier frame than one already queued is delivered with the next Collect.
class InputQueue final : public InputSource {
public:
    void Push(uint64_t _frame, const InputEvent& _event);
    void Push(const TimedInputEvent& _event) { Push(_event.frame, _event.event); }
    // Delivers, in order, every queued event whose frame is at most _frame.
    void Collect(uint64_t _frame, std::vector<InputEvent>& _out) override;
    size_t Pending() const { return events.size(); }
    void Clear() { events.clear(); }

private:
    std::deque<TimedInputEvent> events;  // ordered by frame, stable within a frame
};

}  // namespace orchard
