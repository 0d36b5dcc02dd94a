/*
 * Parses the scene text and reads its "settings" section into a SceneSettings, gathering faults
 * instead of stopping at the first. ReadDocument fills doc, which the returned root and the line
 * lookups rely on, so it has to run first. ReadSettings hands the layers and the ignored layer
 * pairs to two helpers, and the pairs are checked against the layers already stored in the output.
 * What goes wrong lands in one shared fault list, which TakeFaults sorts, strips of repeats and
 * empties.
 */
#include "platform/data/json/scene_value_reader.h"

#include <algorithm>
#include <array>
#include <set>

#include "platform/data/json/load_messages.h"
#include "platform/data/json/scene_load_parts.h"
#include "platform/tween/easing.h"

namespace orchard::data {

// The returned pointer leads into doc, so it is good for as long as this reader lives and doc is
// not parsed again.
const Json* SceneValueReader::ReadDocument() {
    std::vector<JsonFault> jsonFaults;
    bool parsed = ParseWithLines(text, doc, jsonFaults);
    // Faults from the parser are kept even when it succeeded, so a text that parses can still fail
    // the load.
    for (JsonFault& f : jsonFaults) faults.push_back({file, f.line, std::move(f.message)});
    if (!parsed) return nullptr;
    const Json& root = doc.root;
    if (!root.is_object()) {
        TypeFault("", "the scene", root, "an object with settings, materials, meshes, animations, templates and objects");
        return nullptr;
    }
    static const std::vector<std::string> kSections{"settings", "materials", "meshes", "animations", "templates", "objects"};
    // An unknown section is a fault but does not end the reading: the root is still returned, so
    // the known sections are checked in the same run.
    for (auto& [key, value] : root.items())
        if (std::find(kSections.begin(), kSections.end(), key) == kSections.end())
            Fault(PointerAppend("", key), "unknown section " + Quote(key) + " (" + Expected("one of", kSections, key) + ")");
    return &root;
}

std::vector<SceneFault> SceneValueReader::TakeFaults() {
    // Stable, so faults on one line keep the order in which they were reported. Faults without a
    // line carry 0 and come first.
    std::stable_sort(faults.begin(), faults.end(), [](const SceneFault& _a, const SceneFault& _b) { return _a.line < _b.line; });
    std::vector<SceneFault> out;
    std::set<std::string> seen;
    // Text() includes the line, so one message on two lines is kept twice. The text is taken
    // before the move, which may leave the fault's strings empty.
    for (SceneFault& f : faults)
        if (seen.insert(f.Text()).second) out.push_back(std::move(f));
    // What is left are moved-from entries and repeats; clearing them makes HasFaults false again.
    faults.clear();
    return out;
}

// Settings the file leaves out keep the value _out came with. A bad value does not stop the loop,
// so one run reports the faults of several settings.
void SceneValueReader::ReadSettings(const Json& _s, const std::string& _p, SceneSettings& _out) {
    if (!_s.is_object()) {
        TypeFault(_p, "settings", _s, "an object");
        return;
    }
    // Layers first: the layer pairs name them.
    if (_s.contains("layers")) ReadLayers(_s["layers"], PointerAppend(_p, "layers"), _out);
    static const std::vector<std::string> kKeys{"name",   "maxFrameTime",      "fixedStep", "maxStepsPerFrame", "ease",
                                                "layers", "ignoredLayerPairs", "fontPath",  "maxObjects"};
    for (auto& [key, v] : _s.items()) {
        std::string p = PointerAppend(_p, key);
        std::string label = "settings." + key;
        if (key == "name") {
            if (ReadString(v, p, label, _out.name) && _out.name.empty()) Fault(p, "settings.name is empty (expected the scene's name)");
        } else if (key == "maxFrameTime") {
            ReadFloat(v, p, label, _out.maxFrameTime, 0.001, 10.0, "seconds from 0.001 to 10");
        } else if (key == "fixedStep") {
            ReadFloat(v, p, label, _out.fixedStep, 0.001, 1.0, "seconds from 0.001 to 1");
        } else if (key == "maxStepsPerFrame") {
            ReadInt(v, p, label, _out.maxStepsPerFrame, 1, 1000);
        } else if (key == "maxObjects") {
            ReadInt(v, p, label, _out.maxObjects, 100, int64_t(kMaxSceneObjects));
        } else if (key == "ease") {
            // The enum reader works on an int32_t, so the ease goes in as a number and is cast
            // back only after a successful read.
            int32_t e = static_cast<int32_t>(_out.defaultEase);
            if (ReadEnum(v, p, label, detail::EnumInfoFor<Ease>::kInfo, e)) _out.defaultEase = static_cast<Ease>(e);
        } else if (key == "ignoredLayerPairs") {
            ReadLayerPairs(v, p, _out);
        } else if (key == "fontPath") {
            ReadString(v, p, label, _out.fontPath);
        } else if (key != "layers") {
            // "layers" was read before the loop, so it passes through this chain without a fault.
            Fault(p, "unknown setting " + Quote(key) + " (" + Expected("one of", kKeys, key) + ")");
        }
    }
}

// Collects the names in a local list and replaces _out.layers at the end. A name's index is its
// layer number, which is why "Default" has to come first.
void SceneValueReader::ReadLayers(const Json& _v, const std::string& _p, SceneSettings& _out) {
    if (!_v.is_array() || _v.empty()) {
        TypeFault(_p, "settings.layers", _v, "an array of layer names that starts with \"Default\"");
        return;
    }
    std::vector<std::string> layers;
    for (size_t i = 0; i < _v.size(); ++i) {
        std::string p = PointerAppend(_p, i);
        std::string name;
        // A refused entry is left out, which shifts the later ones: ["Default", "", "Player"] puts
        // "Player" at 1 instead of 2. The fault keeps such a scene from being returned.
        if (!ReadString(_v[i], p, "settings.layers[" + std::to_string(i) + "]", name)) continue;
        if (name.empty()) {
            Fault(p, "settings.layers[" + std::to_string(i) + "] is empty (expected a layer name)");
        } else if (std::find(layers.begin(), layers.end(), name) != layers.end()) {
            Fault(p, "layer " + Quote(name) + " is listed twice (expected each layer once)");
        } else {
            layers.push_back(name);
        }
    }
    // Counts the entries as written, refused ones included: 33 entries with one repeat are still
    // too many.
    if (_v.size() > 32) Fault(_p, "settings.layers has " + std::to_string(_v.size()) + " layers (expected at most 32)");
    if (!layers.empty() && layers[0] != "Default")
        Fault(PointerAppend(_p, 0),
              "the first layer is " + Quote(layers[0]) + " (expected \"Default\": objects without a layer are on layer 0)");
    // When no name was accepted, the layers already in _out stay.
    if (!layers.empty()) _out.layers = layers;
}

// Looks the names up in _out.layers, so ReadLayers must have run before. Pairs with a fault are
// dropped and the rest are still added.
void SceneValueReader::ReadLayerPairs(const Json& _v, const std::string& _p, SceneSettings& _out) {
    if (!_v.is_array()) {
        TypeFault(_p, "settings.ignoredLayerPairs", _v, "an array of layer name pairs, such as [[\"Player\", \"Slice\"]]");
        return;
    }
    for (size_t i = 0; i < _v.size(); ++i) {
        std::string p = PointerAppend(_p, i);
        std::string label = "settings.ignoredLayerPairs[" + std::to_string(i) + "]";
        const Json& pair = _v[i];
        if (!pair.is_array() || pair.size() != 2) {
            TypeFault(p, label, pair, "a pair of layer names, such as [\"Player\", \"Slice\"]");
            continue;
        }
        std::array<std::string, 2> names;
        bool ok = true;
        // Both names are checked even if the first is bad, so a pair with two unknown layers gives
        // two faults at once.
        for (size_t j = 0; j < 2; ++j) {
            std::string pj = PointerAppend(p, j);
            if (!ReadString(pair[j], pj, label + "[" + std::to_string(j) + "]", names[j])) {
                ok = false;
            } else if (std::find(_out.layers.begin(), _out.layers.end(), names[j]) == _out.layers.end()) {
                Fault(pj, "unknown layer " + Quote(names[j]) + " (" + Expected("one of settings.layers", _out.layers, names[j]) + ")");
                ok = false;
            }
        }
        if (ok) _out.ignoredLayerPairs.push_back(names);
    }
}

}  // namespace orchard::data
