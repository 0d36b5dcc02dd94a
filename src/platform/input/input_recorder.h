#pragma once

#include <vector>

#include "platform/input/input_source.h"

namespace orchard {

// Passes the events of another source through and keeps a log of them with
// their frames; pushing the log into an InputQueue replays the same input.
class InputRecorder final : public InputSource {
public:
    explicit InputRecorder(InputSource& _inner) : inner(&_inner) {}
    void Collect(uint64_t _frame, std::vector<InputEvent>& _out) override;
    const std::vector<TimedInputEvent>& Log() const { return log; }

private:
    InputSource* inner;
    std::vector<TimedInputEvent> log;
};

}  // namespace orchard
