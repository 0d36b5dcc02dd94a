#include "app/game_session.h"

#include "game/core/game_components.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/scene_loader.h"
#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterAllComponents() {
    static bool registered = [] {
        RegisterPlatformComponents(ComponentRegistry::Global());
        RegisterGameComponents(ComponentRegistry::Global());
        return true;
    }();
    (void)registered;
}

bool GameSession::Open(const AppOptions& _options, std::vector<std::string>& _errors) {
    RegisterAllComponents();
    std::vector<SceneFault> faults;
    if (!_options.inputPath.empty()) {
        timeline = InputTimeline::Load(_options.inputPath, faults);
        if (!timeline) {
            for (const SceneFault& f : faults) _errors.push_back(f.Text());
            return false;
        }
    }
    SceneLoadOptions load;
    load.seed = _options.seed;
    SceneLoadResult result = _options.scenePath.empty() ? LoadBuiltinScene(load) : LoadSceneFile(_options.scenePath, load);
    sceneFile = _options.scenePath.empty() ? std::string(kBuiltinSceneFileName) : _options.scenePath;
    for (const SceneFault& f : result.faults) _errors.push_back(f.Text());
    if (!result.Ok()) return false;
    scene = std::move(result.scene);
    if (timeline) {
        std::vector<SceneFault> unmet = timeline->Check(*scene);
        for (const SceneFault& f : unmet) _errors.push_back(f.Text());
        if (!unmet.empty()) {
            scene.reset();
            return false;
        }
    }
    return true;
}

void GameSession::Frame(float _dt) {
    if (timeline) timeline->Apply(*scene, inputProblems);
    scene->Frame(_dt);
}

}  // namespace orchard
