#include "app/game_session.h"

#include <cstdio>

#include "game/game_components.h"
#include "game/player/stickman_controller.h"
#include "game/save/farm_restore.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/scene_loader.h"
#include "platform/data/state_hash.h"
#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"
#include "platform/services/json_lines_analytics.h"
#include "platform/services/json_lines_haptics.h"
#include "platform/services/service_set.h"
#include "platform/ui/button.h"
#include "platform/ui/screen_ui.h"
#include "tooling/autopilot/autopilot.h"
#include "tooling/tooling_components.h"

namespace orchard {

void RegisterAllComponents() {
    static bool registered = [] {
        RegisterPlatformComponents(ComponentRegistry::Global());
        RegisterGameComponents(ComponentRegistry::Global());
        RegisterToolingComponents(ComponentRegistry::Global());
        return true;
    }();
    (void)registered;
}

bool GameSession::Open(const AppOptions& _options, std::vector<std::string>& _errors, const FarmSave* _resume,
                       std::string* _resumeProblem) {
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
    // The sinks are in place before any start-up step, so the first level event is kept;
    // their lines carry the time of the scene's clock. Each load starts them
    // afresh: a scene loaded again (the saved farm did not fit) leaves nothing of the first.
    std::shared_ptr<Analytics> analytics;
    auto openSinks = [&] {
        analytics = MakeAnalytics(_options.analyticsPath);
        analyticsFile = std::dynamic_pointer_cast<JsonLinesAnalytics>(analytics);
        if (_options.hapticsLogPath.empty()) return true;
        hapticsLog = std::make_shared<JsonLinesHaptics>();
        if (hapticsLog->Open(_options.hapticsLogPath)) return true;
        _errors.push_back("--haptics-log: " + hapticsLog->Error());
        return false;
    };
    if (!openSinks()) return false;
    load.beforeStart = [this, &analytics](Scene& _scene) {
        _scene.Services().SetAnalytics(analytics);
        if (analyticsFile) analyticsFile->SetClock(&_scene.GetTime());
        if (hapticsLog) {
            hapticsLog->SetClock(&_scene.GetTime());
            hapticsLog->SetNext(_scene.Services().SharedHaptics());
            _scene.Services().SetHaptics(hapticsLog);
        }
    };
    auto loadScene = [&] { return _options.scenePath.empty() ? LoadBuiltinScene(load) : LoadSceneFile(_options.scenePath, load); };
    SceneLoadResult result = loadScene();
    sceneFile = _options.scenePath.empty() ? std::string(kBuiltinSceneFileName) : _options.scenePath;
    for (const SceneFault& f : result.faults) _errors.push_back(f.Text());
    if (!result.Ok()) return false;
    scene = std::move(result.scene);
    if (std::string problem; _resume && !RestoreFarm(*scene, *_resume, problem)) {
        if (_resumeProblem) *_resumeProblem = problem;
        scene.reset();
        if (!openSinks()) return false;
        result = loadScene();
        for (const SceneFault& f : result.faults) _errors.push_back(f.Text());
        if (!result.Ok()) return false;
        scene = std::move(result.scene);
    }
    if (_options.autopilot) {
        StickmanController* player = scene->FindObjectOfType<StickmanController>(true);
        if (!player) {
            _errors.push_back(sceneFile + ": --autopilot: the scene has no player (expected an object with a StickmanController)");
            scene.reset();
            return false;
        }
        player->Owner().AddComponent<Autopilot>();
        pilotObject = player->Owner();
    }
    if (!_options.recordPath.empty()) {
        recorder = std::make_unique<TimelineRecorder>();
        recordPath = _options.recordPath;
        TimelineRecorder* r = recorder.get();
        Scene* s = scene.get();
        // Presses go in with the game time at which they happened: the autopilot's
        // during a frame, a pointer's between frames, both applied before the next one.
        if (Autopilot* pilot = GetAutopilot())
            pilot->SetPressListener([r, s](const std::string& _path) { r->Press(s->GetTime().time, _path); });
        scene->System<ScreenUi>().SetPressListener(
            [r, s](Button& _button) { r->Press(s->GetTime().time, _button.Owner().Path()); });
    }
    if (!_options.hashLogPath.empty()) {
        if (!hashLog.Open(_options.hashLogPath)) {
            _errors.push_back("--hash-log: " + hashLog.Error());
            scene.reset();
            return false;
        }
        hashing = true;
        hashLog.Write("# frame game_time state_hash\n");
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

void GameSession::KeepHapticsLogFirst() {
    if (!hapticsLog || !scene) return;
    ServiceSet& services = scene->Services();
    if (services.SharedHaptics() == hapticsLog) return;
    hapticsLog->SetNext(services.SharedHaptics());
    services.SetHaptics(hapticsLog);
}

void GameSession::NotePress(const std::string& _path) {
    if (recorder) recorder->Press(scene->GetTime().time, _path);
}

void GameSession::Frame(float _dt) {
    if (timeline) {
        timeline->Apply(*scene, inputProblems);
        if (std::optional<float> recorded = timeline->FrameDuration(scene->FrameCount())) _dt = *recorded;
    }
    // The direction the coming frame reads, whoever set it since the last frame.
    if (recorder) recorder->BeforeFrame(*scene, _dt);
    // The state that the coming frame starts from: the last frame's, with the
    // input given since (by a window, a timeline or the autopilot's last
    // decision alike), so that a game and the replay of its input hash alike.
    if (hashing) LogHash();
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

void GameSession::LogHash() {
    // The autopilot steers the game and is no part of it: its play and the replay of its input hash alike.
    static constexpr std::string_view kDrivers[] = {"Autopilot"};
    char line[96];
    std::snprintf(line, sizeof line, "%llu %.17g %016llx\n", static_cast<unsigned long long>(scene->FrameCount()),
                  scene->GetTime().time, static_cast<unsigned long long>(StateHash::Of(*scene, kDrivers)));
    hashLog.Write(line);
}

Autopilot* GameSession::GetAutopilot() const {
    GameObject* o = pilotObject.Get();
    return o ? o->GetComponent<Autopilot>() : nullptr;
}

bool GameSession::WriteOutputs(std::vector<std::string>& _errors) {
    bool ok = true;
    if (hashing && !hashFinished) {
        // The last frame's line, once the input due after it has been applied.
        hashFinished = true;
        if (timeline) timeline->Apply(*scene, inputProblems);
        LogHash();
        if (!hashLog.Commit()) {
            _errors.push_back("--hash-log: " + hashLog.Error());
            ok = false;
        }
    }
    if (recorder) {
        std::string error;
        recordingWritten = recorder->Write(recordPath, error);
        if (!recordingWritten) {
            _errors.push_back("--record: " + error);
            ok = false;
        }
    }
    if (hapticsLog && !hapticsLog->Finish()) {
        _errors.push_back("--haptics-log: " + hapticsLog->Error());
        ok = false;
    }
    // Its failure was reported when it happened.
    if (analyticsFile && !analyticsFile->Finish()) ok = false;
    return ok;
}

}  // namespace orchard
