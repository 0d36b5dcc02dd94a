/*
 * Works out spending as differences from a baseline: Begin records what zones and panels had
 * already taken, and Update subtracts that from fresh readings. Refresh only adds zones, so one
 * found after Begin is not in the baseline and its whole paid sum counts as spent.
 */
#include "tooling/watch/spending_ledger.h"

#include <algorithm>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {
constexpr int32_t kFallbackPrice = 250;  // a machine level without an entry in capacities

}  // namespace

void SpendingLedger::Begin(const Scene& _scene) {
    handler = _scene.FindObjectOfType<UpgradeHandler>(true);
    zones.clear();
    Refresh(_scene);
    zoneBase = 0;
    for (Zone& z : zones) zoneBase += z.paid;
    // Refresh has just added the starting coins here too; they belong to zoneBase, so the count
    // restarts for later finds.
    foundLate = 0;
    panelBase = handler ? handler->CoinsTaken() : 0;
    Update();
}

void SpendingLedger::Refresh(const Scene& _scene) {
    for (BuildScript* b : _scene.FindObjectsOfType<BuildScript>(true)) {
        Ref<BuildScript> ref(b);
        if (std::any_of(zones.begin(), zones.end(), [&](const Zone& _z) { return _z.ref == ref; })) continue;
        Zone z;
        z.ref = ref;
        const UpgradeScript* u = dynamic_cast<const UpgradeScript*>(b);
        z.firstLevel = u ? u->level : 0;
        z.firstPrice = b->maxCapacity;
        z.paid = Paid(z);
        foundLate += z.paid;
        zones.push_back(z);
    }
}

int64_t SpendingLedger::Paid(Zone& _zone) {
    const BuildScript* b = _zone.ref.Get();
    if (!b) return _zone.paid;  // a removed zone keeps what was paid into it
    int64_t paid = b->capacity;
    if (const UpgradeScript* u = dynamic_cast<const UpgradeScript*>(b)) {
        // Adds the price of each level passed since first sight to the coins in the current one.
        // First seen at level 1 and now at 3, a zone gives capacity + firstPrice + capacities[2].
        for (int32_t l = _zone.firstLevel; l < u->level; ++l) {
            const size_t i = size_t(l);
            paid += l == _zone.firstLevel ? _zone.firstPrice
                                          : i < u->capacities.size() ? u->capacities[i] : kFallbackPrice;
        }
    }
    return paid;
}

void SpendingLedger::Update() {
    int64_t paid = 0;
    // Stores each reading back in its zone, which is what Paid returns once the zone is gone.
    for (Zone& z : zones) paid += (z.paid = Paid(z));
    zoneSpent = paid - zoneBase;
    panelSpent = (handler ? handler->CoinsTaken() : 0) - panelBase;
}

}  // namespace orchard
