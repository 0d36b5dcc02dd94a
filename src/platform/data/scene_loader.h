#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/scene_fault.h"
#include "platform/scene/scene.h"

namespace orchard {

struct SceneLoadOptions {
    uint64_t seed = 1;  // seeds Scene::Rand() before any creation step runs
    // Runs after the scene is built and before its creation and start-up
    // steps (services such as analytics are set here).
    std::function<void(Scene&)> beforeStart;
};

// A loaded scene, or every fault of the file and no scene at all.
struct SceneLoadResult {
    std::unique_ptr<Scene> scene;
    std::vector<SceneFault> faults;  // in file order
    bool Ok() const { return scene != nullptr; }
};

// Builds a scene from scene-file text with the component types of
// ComponentRegistry::Global() (register them first). Everything is checked
// before any creation step runs: on any fault nothing runs and no scene is
// returned. _fileName names the file in messages.
SceneLoadResult LoadScene(std::string_view _text, std::string_view _fileName, const SceneLoadOptions& _options = {});
// Reads and loads a file; an unreadable file is a fault at line 0.
SceneLoadResult LoadSceneFile(const std::string& _path, const SceneLoadOptions& _options = {});
// The scene compiled into the program (assets/scenes/farm.json).
SceneLoadResult LoadBuiltinScene(const SceneLoadOptions& _options = {});

}  // namespace orchard
