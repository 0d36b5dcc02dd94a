#include "platform/services/json_lines_haptics.h"

#include <nlohmann/json.hpp>

#include "platform/time/time.h"

namespace orchard {

std::string_view HapticKindName(HapticKind _kind) {
    switch (_kind) {
        case HapticKind::SOFT_IMPACT: return "soft_impact";
        case HapticKind::SUCCESS: return "success";
    }
    return "unknown";
}

bool JsonLinesHaptics::Open(const std::string& _path) { return file.Open(_path); }

void JsonLinesHaptics::Play(HapticKind _kind) {
    if (finished) return;
    nlohmann::ordered_json line;
    if (clock) {
        line["time"] = clock->time;
        line["frame"] = clock->frameCount;
    }
    line["kind"] = std::string(HapticKindName(_kind));
    // A failed write is kept by the file and reported by Finish; the game goes on.
    if (file.IsOpen()) file.Write(line.dump() + "\n");
    ++pulses;
    if (next) next->Play(_kind);
}

bool JsonLinesHaptics::Finish() {
    if (finished) return !file.Failed();
    finished = true;
    next.reset();
    if (!file.IsOpen() && !file.Failed()) return true;  // never opened: nothing to write
    return file.Commit();
}

}  // namespace orchard
