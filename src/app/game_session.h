#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "platform/data/atomic_file.h"
#include "platform/replay/input_timeline.h"
#include "platform/replay/timeline_recorder.h"
#include "platform/scene/scene.h"
#include "tooling/watch/invariant_watch.h"

namespace orchard {

class Autopilot;
struct FarmSave;
class JsonLinesAnalytics;
class JsonLinesHaptics;

// Registers every platform and game component type in ComponentRegistry::Global(); once.
void RegisterAllComponents();

// One running game: the scene of the options (the built-in one unless
// --scene), seeded from --seed, with the scripted input of --input or the
// autopilot of --autopilot on the player's object. --record FILE records
// what steered it (the joystick, whoever moved it, the buttons pressed by
// the autopilot or by a pointer, the screen size and every frame's
// duration) as a timeline that --input replays to the same game; --hash-log
// FILE writes the StateHash of every frame; --haptics-log FILE every haptic
// pulse that the game plays, with its game time.
class GameSession {
public:
    // Loads the scene and the input timeline and runs the creation and
    // start-up steps; false with every fault ("file:line: ...") in _errors.
    // With _resume, the saved farm is put into the scene before anything
    // watches or steers it; a save that does not fit leaves nothing of itself
    // (the scene is loaded again) and says why in _resumeProblem.
    bool Open(const AppOptions& _options, std::vector<std::string>& _errors, const FarmSave* _resume = nullptr,
              std::string* _resumeProblem = nullptr);

    Scene& GetScene() { return *scene; }
    // The scene file's name as messages give it.
    const std::string& SceneFile() const { return sceneFile; }

    // Applies the scripted input that is due, then steps one frame of _dt
    // seconds, or of the duration that the --input timeline recorded for it.
    void Frame(float _dt);
    // Messages about scripted input that did nothing, since the last call.
    std::vector<std::string> TakeInputProblems() { return std::exchange(inputProblems, {}); }
    // Notes in the --record recording a button press that the app made for a
    // key (Escape presses the pause panel's gear), as a pointer's is noted.
    void NotePress(const std::string& _path);

    // The autopilot of --autopilot, or nullptr.
    Autopilot* GetAutopilot() const;
    // The recording of --record so far, or nullptr.
    const TimelineRecorder* Recorder() const { return recorder.get(); }
    // Puts the --haptics-log in front of the scene's haptics again, once
    // something else has given the scene its own (a window's switchable device):
    // the log keeps every pulse the game plays and passes it on. Nothing without --haptics-log.
    void KeepHapticsLogFirst();
    // True once WriteOutputs has written the --record file.
    bool RecordingWritten() const { return recordingWritten; }
    // Once play is over: writes the --record file and finishes the
    // --hash-log, --haptics-log and --analytics files (those asked for; each takes its name
    // only now, whole). Every one is tried; false when any failed, with a
    // message naming the file in _errors for each not reported before (an
    // analytics failure is reported when it happens).
    // The hash log has a line per frame from 0 (loaded): the frame, its end's
    // game time and the StateHash (the autopilot left out) of the state that
    // the next frame starts from, input given since included.
    bool WriteOutputs(std::vector<std::string>& _errors);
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
    bool recordingWritten = false;
    AtomicFile hashLog;
    bool hashing = false;
    bool hashFinished = false;
    std::shared_ptr<JsonLinesAnalytics> analyticsFile;
    std::shared_ptr<JsonLinesHaptics> hapticsLog;
    Ref<GameObject> pilotObject;
    void LogHash();
    std::unique_ptr<InvariantWatch> invariants;
    size_t failuresTaken = 0;
};

}  // namespace orchard
