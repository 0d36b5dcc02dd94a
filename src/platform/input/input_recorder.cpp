/*
 * Forwards Collect to the wrapped source and logs just the events that this call appended.
 */
#include "platform/input/input_recorder.h"

namespace orchard {

void InputRecorder::Collect(uint64_t _frame, std::vector<InputEvent>& _out) {
    size_t first = _out.size();
    inner->Collect(_frame, _out);
    for (size_t i = first; i < _out.size(); ++i) log.push_back(TimedInputEvent{_frame, _out[i]});
}

}  // namespace orchard
