#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/timeline_recorder.h"
#include "game/reporting/invariant_watch.h"
#include "platform/input/input_timeline.h"
#include "platform/scene/scene.h"

namespace orchard {

class Autopilot;

// Registers every platform and game component type in ComponentRegistry::Global(); once.
void RegisterAllComponents();

// One running game: the scene of the options (the built-in one unless
// --scene), seeded from --seed, with the scripted input of --input or the
// autopilot of --autopilot on the player's object (recorded by --record-input).
class GameSession {
public:
    // Loads the scene and the input timeline and runs the creation and
    // start-up steps; false with every fault ("file:line: ...") in _errors.
    bool Open(const AppOptions& _options, std::vector<std::string>& _errors);

    Scene& GetScene() { return *scene; }
    // The scene file's name as messages give it.
    const std::string& SceneFile() const { return sceneFile; }

    // Applies the scripted input that is due, then steps one frame of _dt seconds.
    void Frame(float _dt);
    // Messages about scripted input that did nothing, since the last call.
    std::vector<std::string> TakeInputProblems() { return std::exchange(inputProblems, {}); }

    // The autopilot of --autopilot, or nullptr.
    Autopilot* GetAutopilot() const;
    // The recording of --record-input so far, or nullptr.
    const TimelineRecorder* Recorder() const { return recorder.get(); }
    // Writes the --record-input file (when asked for); false with the message in _error.
    bool WriteRecording(std::string& _error) const;
    // The invariants checked after every frame of an autopilot run, or nullptr.
    const InvariantWatch* Invariants() const { return invariants.get(); }
    // Invariant failures found since the last call, for reporting as they happen.
    std::vector<InvariantFailure> TakeNewFailures();

private:
    std::unique_ptr<Scene> scene;
    std::string sceneFile;
    std::optional<InputTimeline> timeline;
    std::vector<std::string> inputProblems;
    std::unique_ptr<TimelineRecorder> recorder;
    std::string recordPath;
    Ref<GameObject> pilotObject;
    std::unique_ptr<InvariantWatch> invariants;
    size_t failuresTaken = 0;
};

}  // namespace orchard
