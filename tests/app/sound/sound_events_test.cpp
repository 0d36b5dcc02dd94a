// The game's events heard: each scripted run (tests/app/scenarios) causes
// events that the test sees in the game's state, and each effect's onset,
// found by energy in its own mix, comes within a frame of its event.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "../replays/scenarios.h"
#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/harvest/container_script.h"
#include "game/harvest/item_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/icecream_machine_script.h"
#include "game/processing/production_script.h"
#include "game/sales/stall_script.h"
#include "game/sales/visitor_script.h"
#include "game/ui/ui_handler.h"
#include "game/workers/worker_script.h"
#include "platform/audio/audio_format.h"
#include "platform/audio/mixer.h"
#include "platform/audio/mixer_sound.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/sound_library.h"
#include "platform/services/counting_sound.h"
#include "platform/services/service_set.h"
#include "platform/ui/text.h"
#include "support/autopilot_session.h"
#include "support/sanitizers.h"

namespace orchard::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr size_t kWindow = kAudioRate / 1000;  // onsets are looked for 1 ms at a time
constexpr int kSilentWindows = 15;            // an onset follows at least 15 ms of silence
constexpr float kThreshold = 1e-3f;           // -60 dBFS

// Finds onsets in a stream of stereo frames: the first loud millisecond after a silent stretch.
class OnsetFinder {
public:
    void Feed(const float* _stereo, size_t _frames) {
        for (size_t i = 0; i < _frames; ++i) {
            peak = std::max(peak, std::max(std::fabs(_stereo[2 * i]), std::fabs(_stereo[2 * i + 1])));
            if (++filled < kWindow) continue;
            loud.push_back(peak >= kThreshold);
            if (peak >= kThreshold) {
                if (quiet >= kSilentWindows) onsets.push_back(double(windows * kWindow) / kAudioRate);
                quiet = 0;
            } else {
                ++quiet;
            }
            filled = 0;
            peak = 0.0f;
            ++windows;
        }
    }
    // Whether an onset could be heard at _t: the stretch before it was silent.
    bool SilentBefore(double _t) const {
        long last = long(_t * 1000.0), first = last - kSilentWindows;
        for (long w = std::max(0L, first); w < last && w < long(loud.size()); ++w)
            if (loud[size_t(w)]) return false;
        return true;
    }
    std::vector<double> onsets;  // seconds
    std::vector<bool> loud;      // each window

private:
    uint64_t windows = 0;  // whole windows fed so far
    size_t filled = 0;
    float peak = 0.0f;
    int quiet = kSilentWindows;
};

// One effect alone on a mixer of its own, fed with what the game plays.
struct Listener {
    std::unique_ptr<Mixer> mixer;
    std::unique_ptr<MixerSound> sound;
    OnsetFinder onsets;
};

// The game's sound service handing every call to each listener.
class FanOut final : public Sound {
public:
    void Play(std::string_view _e, float _p) override {
        counts.Play(_e, _p);
        for (Listener* l : listeners) l->sound->Play(_e, _p);
    }
    void StartHum(std::string_view _e, const void* _s) override {
        if (humming.insert(_s).second) counts.StartHum(_e, _s);
        for (Listener* l : listeners) l->sound->StartHum(_e, _s);
    }
    void StopHum(std::string_view _e, const void* _s) override {
        if (humming.erase(_s)) counts.StopHum(_e, _s);
        for (Listener* l : listeners) l->sound->StopHum(_e, _s);
    }
    std::vector<Listener*> listeners;
    CountingSound counts;          // hums running, each machine once
    std::set<const void*> humming;
};

template <class T>
int64_t Sum(Scene& _s, const std::function<int64_t(T&)>& _f) {
    int64_t n = 0;
    for (T* t : _s.FindObjectsOfType<T>()) n += _f(*t);
    return n;
}

// An event of the game: a count in its state that goes up; the effect is
// due `delay` seconds after it (the flight that ends in the sound).
struct Row {
    const char* effect;
    const Scenario* scenario;
    std::function<int64_t(Scene&)> count;
    double delay = 0.0;
};

std::vector<Row> Rows() {
    auto blenders = [](bool _icecream) {
        return [_icecream](Scene& _s) {
            return Sum<BlenderScript>(_s, [&](BlenderScript& _b) {
                return int64_t(_b.on && (dynamic_cast<IcecreamMachineScript*>(&_b) != nullptr) == _icecream);
            });
        };
    };
    int64_t shown = 0;
    float alpha = 0.0f;
    return {
        {"fruit_cut", &kToCoins, [](Scene& _s) { return -int64_t(_s.FindObjectsOfType<ItemScript>().size()); }},
        {"slice_land", &kToCoins, [](Scene& _s) { return Sum<ContainerScript>(_s, [](ContainerScript& _c) { return int64_t(_c.SliceCount()); }); }, 0.25},
        {"machine_feed", &kToCoins, [](Scene& _s) { return Sum<BlenderScript>(_s, [](BlenderScript& _b) { return int64_t(_b.SliceCount()); }); }},
        {"blender_hum", &kToCoins, blenders(false)},
        {"product_pop", &kToCoins, [](Scene& _s) { return Sum<ProductionScript>(_s, [](ProductionScript& _p) { return int64_t(_p.items.size()); }); }},
        {"product_pickup", &kToCoins, [](Scene& _s) { return int64_t(StickmanController::Instance(_s).GetSmoothies()); }},
        {"product_shelve", &kToCoins, [](Scene& _s) { return Sum<StallScript>(_s, [](StallScript& _t) { return int64_t(_t.items.size()); }); }, 0.5},
        {"visitor_pay", &kToCoins, [](Scene& _s) { return Sum<VisitorScript>(_s, [](VisitorScript& _v) { return int64_t(_v.GetState() == VisitorState::JOY); }); }},
        {"coin", &kToCoins, [](Scene& _s) { return int64_t(StickmanController::Instance(_s).coins); }},
        {"zone_pay", &kWorker, [](Scene& _s) { return Sum<BuildScript>(_s, [](BuildScript& _b) { return int64_t(_b.capacity); }); }},
        {"build_done", &kWorker, [](Scene& _s) {
             return -Sum<BuildScript>(_s, [](BuildScript& _b) { return int64_t(typeid(_b) == typeid(BuildScript)); });
         }},
        {"machine_upgrade", &kMachineLevel, [](Scene& _s) { return Sum<UpgradeScript>(_s, [](UpgradeScript& _u) { return int64_t(_u.level); }); }},
        {"purchase", &kWorker, [](Scene& _s) { return UpgradeHandler::Instance(_s).CoinsTaken(); }},
        {"notice", &kWorker, [shown, alpha](Scene& _s) mutable {
             Text* label = UIHandler::Instance(_s).label.Get();
             float a = label ? label->Alpha() : 0.0f;
             if (a > alpha && alpha < 0.05f) ++shown;
             alpha = a;
             return shown;
         }},
        {"worker_hired", &kWorker, [](Scene& _s) { return int64_t(_s.FindObjectsOfType<WorkerScript>().size()); }},
    };
}

struct Heard {
    std::vector<double> events;       // game times
    std::vector<bool> afterSilence;   // whether the effect was silent a frame before
    std::vector<double> onsets;
};

double LastEventTime(const std::string& _path) {
    std::ifstream in(_path);
    nlohmann::json doc = nlohmann::json::parse(in);
    return doc.at("events").back().at("t").get<double>();
}

// Plays the scenario once with a listener for each row's effect.
std::vector<Heard> Listen(const Scenario& _scenario, std::vector<Row>& _rows, const SoundBank& _bank) {
    AppOptions o = AutopilotSession::Options(1, false);
    o.inputPath = ScenarioPath(_scenario);
    AutopilotSession run(o);
    EXPECT_TRUE(run.Ok()) << run.Errors();
    if (!run.Ok()) return {};
    Scene& scene = run.GetScene();
    auto fan = std::make_shared<FanOut>();
    std::vector<std::unique_ptr<Listener>> listeners;
    for (const Row& r : _rows) {
        auto l = std::make_unique<Listener>();
        l->mixer = std::make_unique<Mixer>(_bank);
        l->sound = std::make_unique<MixerSound>(*l->mixer, [&scene] { return scene.GetTime().time; }, 1);
        l->sound->Solo(r.effect);
        fan->listeners.push_back(l.get());
        listeners.push_back(std::move(l));
    }
    scene.Services().SetSound(fan);
    std::vector<Heard> heard(_rows.size());
    std::vector<int64_t> last;
    for (Row& r : _rows) last.push_back(r.count(scene));
    std::vector<float> chunk;
    int humMismatches = 0;
    run.RunUntil(LastEventTime(o.inputPath) + _scenario.tail, [&] {
        const uint64_t until = uint64_t(std::llround(scene.GetTime().time * kAudioRate));
        for (size_t i = 0; i < _rows.size(); ++i) {
            Listener& l = *listeners[i];
            size_t n = size_t(until - l.mixer->Position());
            chunk.resize(2 * n);
            l.mixer->Render(chunk.data(), n);
            l.onsets.Feed(chunk.data(), n);
            int64_t now = _rows[i].count(scene);
            if (now > last[i]) heard[i].events.push_back(scene.GetTime().time + _rows[i].delay);
            last[i] = now;
        }
        // The blender hums exactly while its batch runs.
        int64_t running = Sum<BlenderScript>(scene, [](BlenderScript& _b) {
            return int64_t(_b.on && dynamic_cast<IcecreamMachineScript*>(&_b) == nullptr);
        });
        if (fan->counts.Humming("blender_hum") != running && humMismatches++ == 0)
            ADD_FAILURE() << "at " << scene.GetTime().time << " s: " << fan->counts.Humming("blender_hum")
                          << " blender hums for " << running << " blenders running";
    });
    for (size_t i = 0; i < _rows.size(); ++i) {
        heard[i].onsets = listeners[i]->onsets.onsets;
        for (double t : heard[i].events) heard[i].afterSilence.push_back(listeners[i]->onsets.SilentBefore(t - kFrame));
    }
    scene.Services().SetSound(std::make_shared<CountingSound>());
    return heard;
}

// Every event that follows a silence of its effect is heard within a frame,
// and nothing is heard before the first event.
TEST(SoundEvents, EachEventIsHeardWithinAFrame) {
    std::vector<SceneFault> faults;
    std::optional<SoundLibrary> lib = SoundLibrary::Parse(SoundLibrary::BuiltinText(), "sounds.json", faults);
    ASSERT_TRUE(lib.has_value());
    SoundBank bank(*lib);
    std::vector<Row> rows = Rows();
    for (const Scenario* scenario : {&kToCoins, &kWorker, &kMachineLevel}) {
#if defined(ORCHARD_UNDER_ASAN)
        // Half an hour of play takes too long under the sanitizers; the Release suite hears it.
        if (scenario == &kMachineLevel) continue;
#endif
        std::vector<Row> these;
        for (const Row& r : rows)
            if (r.scenario == scenario) these.push_back(r);
        std::vector<Heard> heard = Listen(*scenario, these, bank);
        ASSERT_EQ(heard.size(), these.size());
        for (size_t i = 0; i < these.size(); ++i) {
            const Heard& h = heard[i];
            SCOPED_TRACE(std::string(these[i].effect) + " in " + scenario->name);
            ASSERT_FALSE(h.events.empty()) << "the scenario never causes the event";
            ASSERT_FALSE(h.onsets.empty()) << "never heard";
            std::ostringstream times;
            times << "events";
            for (size_t e = 0; e < std::min<size_t>(h.events.size(), 20); ++e) times << " " << h.events[e];
            times << "\nonsets";
            for (size_t e = 0; e < std::min<size_t>(h.onsets.size(), 20); ++e) times << " " << h.onsets[e];
            SCOPED_TRACE(times.str());
            EXPECT_GE(h.onsets.front(), h.events.front() - 2 * kFrame) << "heard before its first event";
            int checked = 0;
            for (size_t e = 0; e < h.events.size(); ++e) {
                if (!h.afterSilence[e]) continue;
                ++checked;
                double t = h.events[e];
                bool near = false;
                for (double on : h.onsets) near = near || (on >= t - kFrame - 0.002 && on <= t + kFrame + 0.002);
                EXPECT_TRUE(near) << "the event at " << t << " s is not heard within a frame";
            }
            EXPECT_GT(checked, 0);
        }
    }
}
// A press that buys nothing, for too few coins or at the top level, stays silent.
TEST(SoundEvents, APressThatBuysNothingIsSilent) {
    AutopilotSession run(AutopilotSession::Options(1, false));
    ASSERT_TRUE(run.Ok()) << run.Errors();
    Scene& scene = run.GetScene();
    auto sound = std::make_shared<CountingSound>();
    scene.Services().SetSound(sound);
    run.RunUntil(1.5);
    StickmanController& player = StickmanController::Instance(scene);
    UpgradeHandler& panel = UpgradeHandler::Instance(scene);
    GameObject& button = player.Owner();  // any screen element does for the press's animation
    player.coins = UpgradeHandler::Price(0) - 1;
    panel.UpgradeWheels(button);
    EXPECT_EQ(sound->Plays("purchase"), 0) << "too few coins";
    player.coins = 1000000;
    for (int level = 0; level < UpgradeHandler::kTopLevel; ++level) panel.UpgradeWheels(button);
    EXPECT_EQ(sound->Plays("purchase"), UpgradeHandler::kTopLevel);
    panel.UpgradeWheels(button);
    EXPECT_EQ(sound->Plays("purchase"), UpgradeHandler::kTopLevel) << "at the top";
    EXPECT_EQ(player.GetSpeedLevel(), UpgradeHandler::kTopLevel);
}

}  // namespace
}  // namespace orchard::test
