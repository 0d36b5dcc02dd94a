// What a physics or timing change does to the game itself: the autopilot
// plays ten minutes; the counters give the slices that fell out of the
// container (spilled: they left its list without reaching a machine), the
// slices cut and fed, and the milestones of the economy (printed in full).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <set>
#include <utility>

#include "app/app_options.h"
#include "app/game_session.h"
#include "game/harvest/container_script.h"
#include "game/harvest/slice_script.h"
#include "game/processing/blender_script.h"
#include "tooling/watch/economy_watch.h"

namespace {

using namespace orchard;

// Tells where slices go by comparing the containers' contents from one call to the next, so
// Observe has to follow each frame: a slice that enters and leaves a container between two calls
// is never seen. A slice is known by index and generation together, so the same index with another
// generation counts as another slice.
class SpillCount {
public:
    void Observe(const Scene& _scene) {
        std::set<Key> held, fed;
        for (ContainerScript* c : _scene.FindObjectsOfType<ContainerScript>(true))
            for (const Ref<SliceScript>& r : c->slices)
                if (r) held.insert({r.index, r.generation});
        for (BlenderScript* m : _scene.FindObjectsOfType<BlenderScript>(true))
            for (const Ref<SliceScript>& r : m->slices) fed.insert({r.index, r.generation});
        // Only slices held at the last call and gone now are judged. With last = {A, B, C}, held =
        // {A} and fed = {B}, B adds one to handed and C one to spilled. The first call finds last
        // empty and counts nothing.
        for (const Key& k : last)
            if (!held.count(k)) ++(fed.count(k) ? handed : spilled);
        last = std::move(held);
    }
    int spilled = 0;
    int handed = 0;

private:
    using Key = std::pair<uint32_t, uint32_t>;
    std::set<Key> last;
};

void BM_AutopilotPlay(benchmark::State& _state) {
    const double seconds = double(_state.range(0));
    AppOptions options;
    options.mode = RunMode::HEADLESS;
    options.autopilot = true;
    options.seed = static_cast<uint64_t>(_state.range(1));
    for (auto _ : _state) {
        GameSession session;
        std::vector<std::string> errors;
        if (!session.Open(options, errors)) {
            _state.SkipWithError("the built-in scene does not open");
            return;
        }
        Scene& scene = session.GetScene();
        EconomyWatch watch;
        SpillCount spill;
        watch.Begin(scene);
        // The 1e-6 ends the loop when the summed frame times land a hair under the limit, where a
        // bare comparison would play one frame more.
        while (scene.GetTime().time + 1e-6 < seconds) {
            session.Frame(1.0f / 60.0f);
            watch.Observe(scene);
            spill.Observe(scene);
        }
        _state.counters["harvested"] = watch.SlicesHarvested();
        _state.counters["fed"] = watch.SlicesFed();
        _state.counters["spilled"] = spill.spilled;
        // The floor of 1 keeps a run in which no slice left a container from dividing by zero; it
        // reports 0. With 3 spilled and 97 handed the result is 3.
        _state.counters["spill_pct"] = 100.0 * spill.spilled / std::max(1, spill.spilled + spill.handed);
        _state.counters["sold"] = watch.ProductsSold();
        _state.counters["purchases"] = double(watch.Purchases().size());
        _state.counters["last_purchase_s"] = watch.Purchases().empty() ? 0.0 : watch.Purchases().back().time;
        std::fprintf(stderr, "autopilot, %.0f s, seed %d: %s\n", seconds, int(_state.range(1)), watch.Report().c_str());
    }
}
// One length times eight seeds makes eight runs. A single iteration is a whole game, and its time
// includes opening the session.
BENCHMARK(BM_AutopilotPlay)->ArgsProduct({{600}, {1, 2, 3, 4, 5, 6, 7, 8}})->ArgNames({"seconds", "seed"})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
