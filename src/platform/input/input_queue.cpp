#include "platform/input/input_queue.h"

#include <algorithm>

namespace orchard {

void InputQueue::Push(uint64_t _frame, const InputEvent& _event) {
    // After every queued event of the same or an earlier frame: stable order.
    auto at = std::upper_bound(events.begin(), events.end(), _frame,
                               [](uint64_t _f, const TimedInputEvent& _e) { return _f < _e.frame; });
    events.insert(at, TimedInputEvent{_frame, _event});
}

void InputQueue::Collect(uint64_t _frame, std::vector<InputEvent>& _out) {
    while (!events.empty() && events.front().frame <= _frame) {
        _out.push_back(events.front().event);
        events.pop_front();
    }
}

}  // namespace orchard
