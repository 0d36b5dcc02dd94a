/*
 * Compares the scene after a frame with what was remembered from earlier ones. Objects seen for
 * the first time go into sets of handles, whose sizes are the counts, and levels that have risen
 * since the last look are logged with the game time. Begin must run before the first purchase,
 * because Spent takes the first price of an upgrade zone from what Begin stored. Spent recomputes
 * its sum from the current scene and Report prints what was gathered; neither changes the record.
 */
#include "game/reporting/economy_watch.h"

#include <cstdio>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/visitor_script.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {
// Index and generation go together, so a new object in a reused slot gets a different key from its
// predecessor.
std::pair<uint32_t, uint32_t> KeyOf(const Object& _o) { return {_o.HandleIndex(), _o.HandleGeneration()}; }

// Coins for the levels below _level of a panel ladder.
int64_t Ladder(int32_t _level) {
    // Ladder(3) adds Price(0), Price(1) and Price(2); level 0 has bought nothing and gives 0.
    int64_t sum = 0;
    for (int32_t l = 0; l < _level; ++l) sum += UpgradeHandler::Price(l);
    return sum;
}
}  // namespace

void EconomyWatch::Begin(const Scene& _scene) {
    for (UpgradeScript* zone : _scene.FindObjectsOfType<UpgradeScript>(true))
        startPrices[zone->Owner().Path()] = zone->maxCapacity;
    // Whatever the loaded game already contains is noted here with the time of loading, so later
    // frames add just what is new.
    Observe(_scene);
}

void EconomyWatch::Note(double _time, std::string _what) { purchases.push_back({_time, std::move(_what)}); }

void EconomyWatch::Observe(const Scene& _scene) {
    const double now = _scene.GetTime().time;
    // insert reports true just for a key not seen before, so a slice counts once however many
    // frames it stays picked. The optional is tested for presence, not value, so a first time of
    // 0.0 also counts as set.
    for (SliceScript* s : _scene.FindObjectsOfType<SliceScript>())
        if (s->picked && slices.insert(KeyOf(*s)).second && !firstSlice) firstSlice = now;
    for (BlenderScript* m : _scene.FindObjectsOfType<BlenderScript>())
        for (const Ref<SliceScript>& s : m->slices)
            if (SliceScript* slice = s.Get()) fed.insert(KeyOf(*slice));
    for (SmoothieScript* p : _scene.FindObjectsOfType<SmoothieScript>()) {
        // Every kind other than ICECREAM is counted as a smoothie, while firstSmoothie takes the
        // first product of either sort.
        auto& made = p->itemType == ItemType::ICECREAM ? icecreams : smoothies;
        if (made.insert(KeyOf(*p)).second && !firstSmoothie) firstSmoothie = now;
    }
    for (VisitorScript* v : _scene.FindObjectsOfType<VisitorScript>()) {
        // A served visitor passes through JOY and then AWAY; the set keeps the two states from
        // counting as two sales.
        const VisitorState st = v->GetState();
        if ((st == VisitorState::JOY || st == VisitorState::AWAY) && served.insert(KeyOf(*v)).second && !firstSale)
            firstSale = now;
    }
    // Cash flying to the player that is gone now has arrived: 5 coins each.
    std::set<Key> flying;
    // CoinScript sets picked in one Update and starts the flight in the next, so looking after
    // every frame sees the cash in the air before it is gone.
    for (CoinScript* c : _scene.FindObjectsOfType<CoinScript>())
        if (c->picked) flying.insert(KeyOf(*c));
    for (const Key& k : flyingCash) {
        if (flying.count(k)) continue;
        ++cashArrived;
        if (!firstCoin) firstCoin = now;
    }
    flyingCash = std::move(flying);

    auto level = [&](const std::string& _what, int32_t _now) {
        // A new key starts at 0. A rise from 0 to 2 between two looks logs both 1 and 2 with the
        // same time, and a level that falls logs nothing.
        int32_t& seen = levels[_what];
        while (seen < _now) Note(now, _what + " " + std::to_string(++seen));
    };
    if (StickmanController* p = _scene.FindObjectOfType<StickmanController>(true)) {
        level("UpgradeWheels", p->speedLevel);
        level("UpgradeManipulators", p->manipLevel);
        level("UpgradeContainer", p->containerLevel);
    }
    if (UpgradeHandler* h = _scene.FindObjectOfType<UpgradeHandler>(true)) {
        level("SpawnWorker", h->WorkerCount());
        level("UpgradeCapacity", h->capacityLevel);
        level("UpgradeWorkers", h->workerLevel);
        level("UpgradeFarms", h->farmLevel);
    }
    for (BuildScript* zone : _scene.FindObjectsOfType<BuildScript>(true)) {
        // An upgrade zone is also a BuildScript, so it is sorted out first: it logs its levels, a
        // plain zone logs once that it was built.
        if (const UpgradeScript* u = dynamic_cast<const UpgradeScript*>(zone)) {
            level(zone->Owner().Path() + " level", u->level);
        } else if (zone->built) {
            int32_t& seen = levels["built " + zone->Owner().Path()];
            if (!seen) {
                seen = 1;
                Note(now, "built " + zone->Owner().Path());
                if (!firstBuilt) firstBuilt = now;
            }
        }
    }
}

int64_t EconomyWatch::Spent(const Scene& _scene) const {
    int64_t spent = 0;
    for (BuildScript* zone : _scene.FindObjectsOfType<BuildScript>(true)) {
        const UpgradeScript* u = dynamic_cast<const UpgradeScript*>(zone);
        // The amount paid in at present is the whole sum for a plain zone; an upgrade zone adds
        // its finished levels below.
        spent += zone->capacity;
        if (!u) continue;
        // The levels already bought, each at its own price.
        for (int32_t l = 0; l < u->level; ++l) {
            // The first level costs the stored start price, later ones their entry in capacities,
            // or 250 past its end. Level 3 with two entries gives start price + capacities[1] +
            // 250.
            if (l == 0) {
                auto it = startPrices.find(zone->Owner().Path());
                spent += it == startPrices.end() ? 0 : it->second;
            } else {
                spent += size_t(l) < u->capacities.size() ? u->capacities[size_t(l)] : 250;
            }
        }
    }
    if (StickmanController* p = _scene.FindObjectOfType<StickmanController>(true))
        spent += Ladder(p->speedLevel) + Ladder(p->manipLevel) + Ladder(p->containerLevel);
    if (UpgradeHandler* h = _scene.FindObjectOfType<UpgradeHandler>(true))
        spent += Ladder(h->WorkerCount()) + Ladder(h->capacityLevel) + Ladder(h->workerLevel) + Ladder(h->farmLevel);
    return spent;
}

std::string EconomyWatch::Report() const {
    auto at = [](const std::optional<double>& _t) {
        char b[32];
        // Both forms are eight characters wide for times below 10000 s, which keeps the table
        // aligned: 12.34 prints as "  12.3 s". The second format ignores the extra argument.
        std::snprintf(b, sizeof b, _t ? "%6.1f s" : "   never", _t ? *_t : 0.0);
        return std::string(b);
    };
    std::string r;
    r += "first slice     " + at(firstSlice) + "\n";
    r += "first product   " + at(firstSmoothie) + "\n";
    r += "first sale      " + at(firstSale) + "\n";
    r += "first coins     " + at(firstCoin) + "\n";
    r += "first building  " + at(firstBuilt) + "\n";
    for (const Milestone& m : purchases) r += at(m.time) + "  " + m.what + "\n";
    char b[200];
    std::snprintf(b, sizeof b, "slices %d (fed to machines %d), smoothies %d, ice creams %d, sold %d, cash %d (%d coins)\n",
                  SlicesHarvested(), SlicesFed(), SmoothiesMade(), IcecreamsMade(), ProductsSold(), cashArrived,
                  5 * cashArrived);
    r += b;
    return r;
}

}  // namespace orchard
