#include "app/game_session.h"

#include "game/autopilot/autopilot.h"
#include "game/core/game_components.h"
#include "game/player/stickman_controller.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/scene_loader.h"
#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"
#include "platform/services/json_lines_analytics.h"
#include "platform/services/service_set.h"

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
    // The sink is in place before any start-up step, so the first level event is kept.
    std::shared_ptr<Analytics> analytics = MakeAnalytics(_options.analyticsPath);
    load.beforeStart = [analytics](Scene& _scene) { _scene.Services().SetAnalytics(analytics); };
    SceneLoadResult result = _options.scenePath.empty() ? LoadBuiltinScene(load) : LoadSceneFile(_options.scenePath, load);
    sceneFile = _options.scenePath.empty() ? std::string(kBuiltinSceneFileName) : _options.scenePath;
    for (const SceneFault& f : result.faults) _errors.push_back(f.Text());
    if (!result.Ok()) return false;
    scene = std::move(result.scene);
    if (_options.autopilot) {
        StickmanController* player = scene->FindObjectOfType<StickmanController>(true);
        if (!player) {
            _errors.push_back(sceneFile + ": --autopilot: the scene has no player (expected an object with a StickmanController)");
            scene.reset();
            return false;
        }
        Autopilot& pilot = player->Owner().AddComponent<Autopilot>();
        pilotObject = player->Owner();
        if (!_options.recordPath.empty()) {
            recorder = std::make_unique<TimelineRecorder>();
            recordPath = _options.recordPath;
            TimelineRecorder* r = recorder.get();
            Scene* s = scene.get();
            pilot.SetPressListener([r, s](const std::string& _path) { r->Press(s->GetTime().time, _path); });
        }
    }
    if (_options.autopilot) {
        invariants = std::make_unique<InvariantWatch>();
        invariants->Begin(*scene);
    }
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
    // The direction the coming frame reads, whoever set it since the last frame.
    if (recorder) recorder->BeforeFrame(*scene);
    scene->Frame(_dt);
    if (invariants) invariants->Observe(*scene);
}

std::vector<InvariantFailure> GameSession::TakeNewFailures() {
    if (!invariants) return {};
    const std::vector<InvariantFailure>& all = invariants->Failures();
    std::vector<InvariantFailure> fresh(all.begin() + std::ptrdiff_t(failuresTaken), all.end());
    failuresTaken = all.size();
    return fresh;
}

Autopilot* GameSession::GetAutopilot() const {
    GameObject* o = pilotObject.Get();
    return o ? o->GetComponent<Autopilot>() : nullptr;
}

bool GameSession::WriteRecording(std::string& _error) const {
    if (!recorder) return true;
    return recorder->Write(recordPath, _error);
}

}  // namespace orchard
