#pragma once

// The scene file as a document: its text, the values of its sections and
// every fault found in it. Part of the nlohmann-json backend.

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/json/field_reader.h"
#include "platform/scene/scene_settings.h"

namespace orchard::data {

// Reads the scene file's values; every part of the loader reports its faults here.
class SceneValueReader : public FieldReader {
public:
    SceneValueReader(std::string_view _text, std::string_view _file) : FieldReader(_file), text(_text) {}

    // Parses the text and checks its sections: the root object, or null when
    // the text is no scene at all (broken JSON, not an object).
    const Json* ReadDocument();
    // The "settings" section over the defaults.
    void ReadSettings(const Json& _s, const std::string& _p, SceneSettings& _out);

    int Line(std::string_view _pointer) const { return doc.Line(_pointer); }
    // A fault that belongs to no line of the file.
    void FaultWithoutLine(std::string _message) { faults.push_back({file, 0, std::move(_message)}); }
    bool HasFaults() const { return !faults.empty(); }
    // Every fault in line order, each distinct message once.
    std::vector<SceneFault> TakeFaults();

private:
    void ReadLayers(const Json& _v, const std::string& _p, SceneSettings& _out);
    void ReadLayerPairs(const Json& _v, const std::string& _p, SceneSettings& _out);

    std::string_view text;
};

}  // namespace orchard::data
