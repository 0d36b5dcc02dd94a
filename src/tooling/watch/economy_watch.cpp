/*
 * Turns the state seen after each frame into counts, dated purchases and regular samples. Begin
 * finds the objects and records the levels already there, Observe compares each frame with what
 * was seen before, and Finish catches up on what happened since the last walk. Objects are counted
 * by putting their handles into sets, so one that stays on a list for many frames counts once.
 * Between walks the code works from lists of handles, each of which may have gone empty and is
 * tested before use. Samples take their spending from the ledger, which has to be updated first.
 */
#include "tooling/watch/economy_watch.h"

#include <algorithm>
#include <cstdio>

#include "game/construction/build_script.h"
#include "game/construction/purchase_checklist.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/harvest/container_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "game/sales/visitor_script.h"
#include "platform/scene/scene.h"
#include "tooling/watch/invariant_watch.h"

namespace orchard {

namespace {
constexpr int32_t kFallbackPrice = 250;  // a machine level without an entry in capacities

// Replaces the list with the handles of a new walk. The argument true asks for inactive objects as
// well, so callers that need a standing object must test that themselves.
template <class T>
void Refresh(const Scene& _scene, std::vector<Ref<T>>& _list) {
    _list.clear();
    for (T* t : _scene.FindObjectsOfType<T>(true)) _list.emplace_back(t);
}
}  // namespace

// Counts a cash object in full once it has arrived, though its coins enter the wallet one by one.
// The cast comes before the product, so the multiplication is done in 64 bits.
int64_t EconomyWatch::CoinsEarned() const { return int64_t(InvariantWatch::kCashWorth) * cashArrived; }

// The player and the handler must be found before Rescan, which reads both, and Rescan must run
// before the levels are filled in, because it sets the number of hired workers and the list of
// zones.
void EconomyWatch::Begin(const Scene& _scene) {
    player = _scene.FindObjectOfType<StickmanController>(true);
    handler = _scene.FindObjectOfType<UpgradeHandler>(true);
    startCoins = player ? player->coins : 0;
    ledger.Begin(_scene);
    Rescan(_scene);
    // Levels that the scene starts with are no purchase.
    levels.clear();
    if (const StickmanController* p = player.Get()) {
        levels["UpgradeWheels"] = p->speedLevel;
        levels["UpgradeManipulators"] = p->manipLevel;
        levels["UpgradeContainer"] = p->containerLevel;
    }
    if (const UpgradeHandler* h = handler.Get()) {
        levels["SpawnWorker"] = hired;
        levels["UpgradeCapacity"] = h->capacityLevel;
        levels["UpgradeWorkers"] = h->workerLevel;
        levels["UpgradeFarms"] = h->farmLevel;
    }
    // These keys must be spelt exactly as in ObserveLevels. A key that differs would start there
    // at 0, and what the scene began with would be noted as bought.
    for (const Ref<BuildScript>& r : zones) {
        const BuildScript* zone = r.Get();
        if (const UpgradeScript* u = dynamic_cast<const UpgradeScript*>(zone))
            levels[zone->Owner().Path() + " level"] = u->level;
        else if (zone && zone->built)
            levels["built " + zone->Owner().Path()] = 1;
    }
    nextScan = _scene.GetTime().time + scanInterval;
    // The first sample is due at once, so the Observe below takes it and the series starts at the
    // starting time.
    nextSample = _scene.GetTime().time;
    Observe(_scene);
}

void EconomyWatch::Rescan(const Scene& _scene) {
    Refresh(_scene, zones);
    Refresh(_scene, machines);
    Refresh(_scene, lines);
    Refresh(_scene, stalls);
    for (const Ref<BuildScript>& r : zones) {
        const UpgradeScript* u = dynamic_cast<const UpgradeScript*>(r.Get());
        if (!u) continue;
        const std::string path = u->Owner().Path();
        // emplace leaves an existing entry alone, so price and level stay those of the walk that
        // first found the zone, even after its price has changed.
        if (startPrices.emplace(path, u->maxCapacity).second) startLevels[path] = u->level;
    }
    // The count never goes down: if fewer workers are found later, the hires already noted still
    // stand.
    if (const UpgradeHandler* h = handler.Get()) hired = std::max(hired, h->WorkerCount());
    ledger.Refresh(_scene);
    sliceLoss.Scan(_scene, player.Get());
}

void EconomyWatch::Note(double _time, std::string _what, std::string _kind, int64_t _price) {
    purchases.push_back({_time, std::move(_what), std::move(_kind), _price, player ? player->coins : 0});
}

void EconomyWatch::Observe(const Scene& _scene) {
    const double now = _scene.GetTime().time;
    if (now + 1e-9 >= nextScan) {
        Rescan(_scene);
        nextScan = now + scanInterval;
        // Looked at only after a walk and only until it is set, so the time of completion can be
        // late by up to one scan interval.
        if (!completed && LeftToBuy(_scene).empty()) completed = now;
    }
    const StickmanController* p = player.Get();
    // A slice counts as harvested when it is first seen in the player's container. The insert
    // reports whether the handle is new, so later frames change nothing.
    if (p)
        if (const ContainerScript* box = p->container.Get())
            for (const Ref<SliceScript>& s : box->slices)
                if (s && slices.insert(KeyOf(s)).second && !firstSlice) firstSlice = now;
    for (const Ref<BlenderScript>& m : machines)
        if (const BlenderScript* machine = m.Get())
            for (const Ref<SliceScript>& s : machine->slices)
                if (s) fed.insert(KeyOf(s));
    sliceLoss.Observe(p, machines);
    for (const Ref<ProductionScript>& l : lines) {
        const ProductionScript* line = l.Get();
        if (!line) continue;
        for (const Ref<SmoothieScript>& s : line->items) {
            const SmoothieScript* product = s.Get();
            if (!product) continue;
            // Whatever is not ice cream is counted as a smoothie.
            auto& made = product->itemType == ItemType::ICECREAM ? icecreams : smoothies;
            if (made.insert(KeyOf(s)).second && !firstSmoothie) firstSmoothie = now;
        }
    }
    // Served visitors cheer at the head of their queue before they leave it;
    // cash stays on its stall's pile list until it reaches the player.
    std::vector<Ref<CoinScript>> flying;
    for (const Ref<CoinScript>& c : flyingCash) {
        // Cash that was flying and whose handle is now empty has reached the player. This loop
        // must come before the stalls are read, since it judges the list of the previous frame.
        if (c) {
            flying.push_back(c);
            continue;
        }
        ++cashArrived;
        if (!firstCoin) firstCoin = now;
    }
    for (const Ref<StallScript>& r : stalls) {
        const StallScript* stall = r.Get();
        if (!stall) continue;
        for (const Ref<VisitorScript>& v : stall->visitors) {
            const VisitorScript* visitor = v.Get();
            if (!visitor) continue;
            const VisitorState st = visitor->GetState();
            // Both states are accepted, so a visitor first seen when already walking away is still
            // counted. The set keeps it from counting again while it passes from one to the other.
            if ((st == VisitorState::JOY || st == VisitorState::AWAY) && served.insert(KeyOf(v)).second && !firstSale)
                firstSale = now;
        }
        // Picked cash stays on its pile for several frames and may already have been carried over
        // above; the search keeps it from being listed, and later counted, twice.
        for (const Ref<CoinScript>& c : stall->money)
            if (c && c->picked && std::find(flying.begin(), flying.end(), c) == flying.end()) flying.push_back(c);
    }
    flyingCash = std::move(flying);
    ObserveStalls(now);
    ObserveLevels(now);
    if (now + 1e-9 >= nextSample) {
        TakeSample(now);
        // On a fixed grid of game times, so that samples never drift by a frame each.
        while (nextSample <= now + 1e-9) nextSample += sampleInterval;
    }
}

void EconomyWatch::ObserveLevels(double _now) {
    auto level = [&](const std::string& _what, const char* _kind, int32_t _level, auto&& _price) {
        // A name not met before starts at 0, so a zone that appears during the run has its levels
        // noted from the first one up.
        int32_t& seen = levels[_what];
        // Steps through the levels one at a time so that each gets its own entry and price: from 1
        // seen to 3 reached, it notes 2 and then 3, both at this time.
        while (seen < _level) {
            ++seen;
            Note(_now, _what + " " + std::to_string(seen), _kind, _price(seen));
        }
    };
    // The price is asked for with the level that was left, so reaching level 1 asks for Price(0).
    auto ladder = [](int32_t _reached) { return int64_t(UpgradeHandler::Price(_reached - 1)); };
    if (const StickmanController* p = player.Get()) {
        level("UpgradeWheels", "vehicle", p->speedLevel, ladder);
        level("UpgradeManipulators", "vehicle", p->manipLevel, ladder);
        level("UpgradeContainer", "vehicle", p->containerLevel, ladder);
    }
    if (const UpgradeHandler* h = handler.Get()) {
        level("SpawnWorker", "worker hire", hired, ladder);
        level("UpgradeCapacity", "workers", h->capacityLevel, ladder);
        level("UpgradeWorkers", "workers", h->workerLevel, ladder);
        level("UpgradeFarms", "farm", h->farmLevel, ladder);
    }
    for (const Ref<BuildScript>& r : zones) {
        const BuildScript* zone = r.Get();
        if (!zone) continue;
        // An upgrade zone is also a BuildScript, so this cast has to be tried first; such a zone
        // is followed by its level and not by its built flag.
        if (const UpgradeScript* u = dynamic_cast<const UpgradeScript*>(zone)) {
            const std::string path = zone->Owner().Path();
            level(path + " level", "machine level", u->level, [&](int32_t _reached) {
                const int32_t bought = _reached - 1;
                // The level a zone was first seen at costs the price it showed then. For a zone
                // found at level 0, reaching 1 uses that stored price, reaching 2 uses
                // capacities[1], and a level past the end of the table uses the fallback.
                if (bought == startLevels[path]) return int64_t(startPrices[path]);
                return int64_t(size_t(bought) < u->capacities.size() ? u->capacities[size_t(bought)] : kFallbackPrice);
            });
        } else if (zone->built) {
            int32_t& seen = levels["built " + zone->Owner().Path()];
            if (!seen) {
                seen = 1;
                Note(_now, "built " + zone->Owner().Path(), "building", zone->maxCapacity);
                if (!firstBuilt) firstBuilt = _now;
            }
        }
    }
}

void EconomyWatch::ObserveStalls(double _now) {
    // The span since the last observation counts with the state seen now.
    for (const Ref<StallScript>& r : stalls) {
        const StallScript* stall = r.Get();
        if (!stall || !stall->Owner().ActiveInHierarchy()) continue;
        // Stalls are matched by handle. The first sight of one only opens its record, because
        // there is no earlier observation from which a span could run.
        auto it = std::find_if(stallWatches.begin(), stallWatches.end(), [&](const StallWatch& _w) { return _w.stall == r; });
        if (it == stallWatches.end()) {
            StallWatch w;
            w.stall = r;
            w.idle.stall = stall->Owner().Path();
            w.idle.position = stall->GetTransform().Position();
            w.idle.sells = stall->GetItems();
            w.since = w.until = _now;
            stallWatches.push_back(std::move(w));
            continue;
        }
        const double from = it->until;
        it->until = _now;
        const bool waiting = std::any_of(stall->visitors.begin(), stall->visitors.end(), [](const Ref<VisitorScript>& _v) {
            return _v && _v->GetState() == VisitorState::WAITING;
        });
        if (!stall->items.empty() || !waiting) {
            it->open = false;
            continue;
        }
        // If a visitor is first seen waiting at an empty shelf at 10.1, after an observation at
        // 10.0, the span is (10.0, 10.1); the same state at 10.2 stretches it to (10.0, 10.2).
        if (it->open) it->empty.back().second = _now;
        else it->empty.emplace_back(from, _now);
        it->open = true;
    }
    lastObserved = _now;
}

std::vector<EconomyWatch::StallIdle> EconomyWatch::EmptyWithQueue(double _from) const {
    std::vector<StallIdle> out;
    for (const StallWatch& w : stallWatches) {
        StallIdle idle = w.idle;
        idle.standing = std::max(0.0, w.until - std::max(_from, w.since));
        // Each span is cut at _from: with _from 60, a span from 50 to 70 adds 10 seconds, and one
        // from 20 to 30 would be negative and adds 0.
        for (const auto& [a, b] : w.empty) idle.emptyWithQueue += std::max(0.0, b - std::max(_from, a));
        out.push_back(std::move(idle));
    }
    return out;
}

void EconomyWatch::TakeSample(double _now) {
    ledger.Update();
    Sample s;
    s.time = _now;
    s.wallet = player ? player->coins : 0;
    s.earned = CoinsEarned();
    s.spent = ledger.Total();
    s.smoothies = SmoothiesMade();
    s.icecreams = IcecreamsMade();
    s.served = VisitorsServed();
    samples.push_back(s);
}

void EconomyWatch::Finish(const Scene& _scene) {
    const double now = _scene.GetTime().time;
    // Walks the scene whatever the scan interval says, so that hires and zones since the last walk
    // are known before ObserveLevels compares them.
    Rescan(_scene);
    sliceLoss.Finish(_scene, player.Get(), machines);
    ObserveLevels(now);
    if (samples.empty() || samples.back().time + 1e-9 < now) TakeSample(now);
}

// Slides a window over the samples, which are in order of time, so its start only moves forward.
// At 90 s the window starts at the sample of 30 s; at 20 s into a run that began at 0, 50 coins
// earned give 50 * 60 / 20 = 150 per minute.
std::vector<double> EconomyWatch::IncomePerMinute() const {
    std::vector<double> out;
    out.reserve(samples.size());
    const double start = samples.empty() ? 0.0 : samples.front().time;
    size_t from = 0;
    for (const Sample& s : samples) {
        // The earliest sample within the minute before s.
        while (samples[from].time + 60.0 + 1e-9 < s.time) ++from;
        const Sample& a = samples[from];
        const double span = s.time - a.time;
        out.push_back(span > 1e-9 && s.time > start ? double(s.earned - a.earned) * 60.0 / span : 0.0);
    }
    return out;
}

// Brings the ledger up to date before reading it, which a const method can do because the ledger
// is mutable. CoinsSpent reads the total as it was last updated.
int64_t EconomyWatch::Spent(const Scene& _scene) const {
    ledger.Refresh(_scene);
    ledger.Update();
    return ledger.Total();
}

std::string EconomyWatch::Report() const {
    auto at = [](const std::optional<double>& _t) {
        char b[32];
        // Without a time the format has no conversion and the extra argument is ignored. Both
        // forms are 8 characters wide for times below 10000 s, which keeps the columns in line.
        std::snprintf(b, sizeof b, _t ? "%6.1f s" : "   never", _t ? *_t : 0.0);
        return std::string(b);
    };
    std::string r;
    r += "first slice     " + at(firstSlice) + "\n";
    r += "first product   " + at(firstSmoothie) + "\n";
    r += "first sale      " + at(firstSale) + "\n";
    r += "first coins     " + at(firstCoin) + "\n";
    r += "first building  " + at(firstBuilt) + "\n";
    for (const Milestone& m : purchases)
        r += at(m.time) + "  " + m.what + " (" + std::to_string(m.price) + " coins)\n";
    char b[200];
    std::snprintf(b, sizeof b, "slices %d (fed to machines %d), smoothies %d, ice creams %d, sold %d, cash %d (%d coins)\n",
                  SlicesHarvested(), SlicesFed(), SmoothiesMade(), IcecreamsMade(), ProductsSold(), cashArrived,
                  InvariantWatch::kCashWorth * cashArrived);
    r += b;
    for (const SliceLossWatch::Level& l : sliceLoss.ByLevel()) {
        std::snprintf(b, sizeof b, "container level %d: slices cut %d, fed %d, lost %d (%.2f %%, %d turned away full)\n",
                      l.level, l.cut, l.fed, l.lost, 100.0 * l.LostShare(), l.turnedAway);
        r += b;
    }
    return r;
}

}  // namespace orchard
