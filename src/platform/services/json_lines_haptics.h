#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/data/atomic_file.h"
#include "platform/services/haptics.h"

namespace orchard {

struct Time;

// Writes every haptic pulse that the game plays as one JSON object on its own
// line, {"time":12.5,"frame":750,"kind":"soft_impact"} (kind "soft_impact" or
// "success"; time and frame of the scene's clock when it played), then passes
// the pulse on to the haptics behind it (a device, or none). The lines go to a
// temporary file beside the target that takes its name in Finish, at the end
// of play; until then an older file stays as it was. Main thread.
class JsonLinesHaptics final : public Haptics {
public:
    JsonLinesHaptics() = default;

    // Creates the temporary file beside _path; false with Error().
    bool Open(const std::string& _path);
    // The clock whose time each line carries (the scene's, which must outlive
    // the pulses); without one the lines carry no time.
    void SetClock(const Time* _time) { clock = _time; }
    // Where each pulse goes on to; nullptr for nowhere.
    void SetNext(std::shared_ptr<Haptics> _next) { next = std::move(_next); }

    void Play(HapticKind _kind) override;

    // Once play is over: the file takes its name and the haptics behind are let
    // go (a device goes with its window). False with Error() when the file could
    // not be written, now or before; pulses after it are neither written nor passed on.
    bool Finish();
    // "cannot write PATH: reason"
    const std::string& Error() const { return file.Error(); }
    size_t PulseCount() const { return pulses; }

private:
    AtomicFile file;
    const Time* clock = nullptr;
    std::shared_ptr<Haptics> next;
    size_t pulses = 0;
    bool finished = false;
};

// The text of a kind as the log writes it: "soft_impact", "success".
std::string_view HapticKindName(HapticKind _kind);

}  // namespace orchard
