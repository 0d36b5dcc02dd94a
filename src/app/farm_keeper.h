#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_options.h"
#include "game/save/farm_save.h"

namespace orchard {

class GameSession;
class Scene;

// The saved farm of one run: where it lives, what is read from it at the
// start and when it is written. A save that cannot be trusted (damaged, of a
// newer version, of another scene) is moved aside beside itself
// ("save.json.bad-20261226-142501") and never deleted; the player is told in
// one line and a fresh farm starts. Main thread.
class FarmKeeper {
public:
    // Game seconds between two saves while nothing is bought.
    static constexpr double kInterval = 30.0;

    // --save FILE; nothing with --no-save, or in a headless run without
    // --save; else the scene's own save in the player's data folder (on the
    // web, in the browser's storage).
    void Configure(const AppOptions& _options);
    bool Enabled() const { return !path.empty(); }
    const std::string& Path() const { return path; }

    // The farm to resume: nothing when there is no save, or when the save was
    // moved aside (Notice says why).
    std::optional<FarmSave> Read();
    // The save read did not fit the scene (_problem says how): it is moved aside.
    void Reject(const std::string& _problem);

    // Configure, Read, the session opened on the farm read (a farm that does
    // not fit is rejected and the scene's own start plays), and Begin: the
    // session's Open with the saved farm. False with the faults in _errors.
    bool OpenSession(GameSession& _session, const AppOptions& _options, std::vector<std::string>& _errors);
    // The settings of the farm resumed, if one was.
    const std::optional<GameSettings>& ResumedSettings() const { return resumedSettings; }

    // Starts counting from _scene as it stands (after loading or resuming).
    void Begin(Scene& _scene);
    // After every frame: saves once something was bought since the last save,
    // or kInterval of game time has passed.
    void AfterFrame(Scene& _scene);
    // Saves _scene now (the window lost its focus, the page was hidden, the
    // game ends, a new farm replaces the old); false with Error().
    bool Save(Scene& _scene);
    // "New farm": the save becomes the scene's start (with the settings kept),
    // and nothing more is saved by this run, which is about to start again.
    // False with _error (the save then stays as it was).
    bool StartNewFarm(const AppOptions& _options, std::string& _error);
    // The settings kept with each save come from here (the pause panel's).
    void SetSettingsSource(std::function<GameSettings()> _source) { settingsSource = std::move(_source); }

    // The one line for the player about the save, once; empty when there is none.
    std::string TakeNotice() { return std::exchange(notice, {}); }
    // Why the last save failed; empty after a good one.
    const std::string& Error() const { return error; }
    int SavesWritten() const { return saves; }

private:
    void MoveAside(const std::string& _why);

    std::string path;
    std::string notice;
    std::string error;
    std::function<GameSettings()> settingsSource;
    std::optional<GameSettings> resumedSettings;
    double lastSaveTime = 0.0;  // game time
    int32_t lastPurchases = 0;
    int saves = 0;
};

}  // namespace orchard
