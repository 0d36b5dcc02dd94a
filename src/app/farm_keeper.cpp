/*
 * Decides where the farm of this run is kept, resumes it, and writes it again as play goes on. An
 * empty path is the one switch for saving: reading, saving and starting a new farm all do nothing
 * without it, and the failures that must not overwrite a file clear it. OpenSession runs the start
 * in order: choose the path, read, open the session, move a save that does not fit aside, then
 * take the baselines. AfterFrame compares the scene with those baselines and calls Save, which
 * renews them.
 */
#include "app/farm_keeper.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "app/game_session.h"
#include "game/core/farm_tally.h"
#include "game/save/farm_capture.h"
#include "platform/data/record_file.h"
#include "platform/data/save_store.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {

// A scene file's own save name: its stem and a hash of its whole path, so that two farm.json in two folders keep apart.
std::string SaveNameFor(const std::string& _scenePath) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(_scenePath, ec);
    // Normalized, so that "a/../farm.json" and "farm.json" share one save. If the absolute path
    // cannot be had, the path as given is hashed.
    const std::string whole = ec ? _scenePath : absolute.lexically_normal().string();
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : whole) hash = (hash ^ c) * 16777619u;
    std::string stem = std::filesystem::path(_scenePath).stem().string();
    // "my farm.json" becomes "save-my_farm-" and eight hex digits. Two stems that turn out alike
    // still differ by the hash.
    for (char& c : stem)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    // The tail needs 15 bytes: a dash, 8 digits, ".json" and the final zero.
    char tail[16];
    std::snprintf(tail, sizeof tail, "-%08x.json", hash);
    return "save-" + stem + tail;
}

}  // namespace

void FarmKeeper::Configure(const AppOptions& _options) {
    path.clear();
    if (!_options.savePath.empty()) {
        // A path given outright wins in every mode, even over noSave.
        path = _options.savePath;
    } else if (_options.mode == RunMode::WINDOW && !_options.noSave && _options.inputPath.empty()) {
        // A replay plays the recording from the scene's start and never writes over the player's farm.
        const std::string folder = SaveStore::DefaultFolder();
        if (folder.empty()) {
            notice = "No folder to keep the farm in (HOME is not set): this farm will not be saved";
            return;
        }
        path = folder + "/" + (_options.scenePath.empty() ? std::string("save.json") : SaveNameFor(_options.scenePath));
    }
}

std::optional<FarmSave> FarmKeeper::Read() {
    if (path.empty()) return std::nullopt;
    std::string text, why;
    switch (SaveStore::Load(path, text, why)) {
        case SaveStore::Read::MISSING: return std::nullopt;
        case SaveStore::Read::FAILED:
            // Unreadable is not damaged: it stays where it is, and the farm is not saved over it.
            notice = "The saved farm cannot be read; playing without saving";
            std::fprintf(stderr, "orchard: %s\n", why.c_str());
            path.clear();
            return std::nullopt;
        case SaveStore::Read::FOUND: break;
    }
    FarmSave save;
    std::vector<SceneFault> faults;
    const bool read = ReadRecord(text, path, save, faults);
    // Tested before the result of the read, so that a newer save which also fails to read is
    // reported as newer, not by its faults.
    if (save.version > FarmSave::kVersion) {
        MoveAside(path + ": made by a newer version of the game (save version " + std::to_string(save.version) +
                  ", this game reads up to " + std::to_string(FarmSave::kVersion) + ")");
        return std::nullopt;
    }
    if (!read) {
        // Needs at least one fault whenever the read fails. Three faults give the text of the
        // first and "(and 2 more faults)".
        MoveAside(faults.front().Text() + (faults.size() > 1 ? " (and " + std::to_string(faults.size() - 1) + " more faults)" : ""));
        return std::nullopt;
    }
    return save;
}

bool FarmKeeper::OpenSession(GameSession& _session, const AppOptions& _options, std::vector<std::string>& _errors) {
    Configure(_options);
    std::optional<FarmSave> save = Read();
    std::string problem;
    if (!_session.Open(_options, _errors, save ? &*save : nullptr, &problem)) return false;
    // The session is open by now, so a misfit save costs only the file's place, and its settings
    // are not resumed.
    if (!problem.empty()) {
        Reject(problem);
    } else if (save) {
        resumedSettings = save->settings;
    }
    Begin(_session.GetScene());
    return true;
}

void FarmKeeper::Reject(const std::string& _problem) { MoveAside(path + ": " + _problem); }

// On success the path stays set, so the next save writes a new file under the old name.
void FarmKeeper::MoveAside(const std::string& _why) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path + ".bad-" + stamp;
    // A second file set aside within the same second gets "-2", the next "-3".
    for (int n = 2; SaveStore::Exists(aside); ++n) aside = path + ".bad-" + stamp + "-" + std::to_string(n);
    std::fprintf(stderr, "orchard: the saved farm is not used: %s\n", _why.c_str());
    if (std::string error; SaveStore::MoveAside(path, aside, error)) {
        std::fprintf(stderr, "orchard: it was moved to %s; a new farm starts\n", aside.c_str());
        notice = "The saved farm was damaged and is kept aside: a new farm starts";
    } else {
        // What cannot be moved is not overwritten either.
        std::fprintf(stderr, "orchard: %s; playing without saving\n", error.c_str());
        notice = "The saved farm was damaged: playing without saving";
        path.clear();
    }
}

void FarmKeeper::Begin(Scene& _scene) {
    // Without this baseline, a scene that stands at 500 s would count as overdue and be saved on
    // the first frame.
    lastSaveTime = _scene.GetTime().time;
    const FarmTally* tally = FarmTally::In(_scene);
    lastPurchases = tally ? tally->purchases : 0;
}

void FarmKeeper::AfterFrame(Scene& _scene) {
    if (path.empty()) return;
    const FarmTally* tally = FarmTally::In(_scene);
    const bool bought = tally && tally->purchases != lastPurchases;
    if (bought || _scene.GetTime().time >= lastSaveTime + kInterval) Save(_scene);
}

bool FarmKeeper::StartNewFarm(const AppOptions& _options, std::string& _error) {
    if (path.empty()) return true;
    // The scene as it loads, played by nobody: its save is the new farm.
    AppOptions fresh;
    // Only the scene and the seed are carried over, and no save is passed to Open.
    fresh.scenePath = _options.scenePath;
    fresh.seed = _options.seed;
    GameSession session;
    std::vector<std::string> errors;
    if (!session.Open(fresh, errors)) {
        _error = errors.empty() ? "the scene does not load" : errors.front();
        return false;
    }
    FarmSave save = CaptureFarm(session.GetScene());
    if (settingsSource) save.settings = settingsSource();
    if (!SaveStore::Store(path, RecordText(save), _error)) return false;
    // Cleared only after the store succeeded: a later Save of the old farm, still running, would
    // otherwise overwrite the new one.
    path.clear();
    return true;
}

bool FarmKeeper::Save(Scene& _scene) {
    // Renewed before the write, so that a failed save is tried again after the interval or the
    // next purchase, not on every frame.
    lastSaveTime = _scene.GetTime().time;
    if (const FarmTally* tally = FarmTally::In(_scene)) lastPurchases = tally->purchases;
    if (path.empty()) return true;
    FarmSave save = CaptureFarm(_scene);
    if (settingsSource) save.settings = settingsSource();
    const std::string before = error;
    if (!SaveStore::Store(path, RecordText(save), error)) {
        // Said once, not every 30 s.
        if (error != before) std::fprintf(stderr, "orchard: cannot save the farm: %s\n", error.c_str());
        return false;
    }
    // Also lets the same failure be printed again if it returns after a good save.
    error.clear();
    ++saves;
    return true;
}

}  // namespace orchard
