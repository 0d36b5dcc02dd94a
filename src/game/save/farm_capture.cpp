/*
 * Gathers the running farm into a FarmSave that RestoreFarm can later put back. It reads the
 * player and the pending purchases first, then the workers, zones, production lines, machines and
 * stalls, and last the tally and the guide step. Zones and buildings are recorded by scene path
 * plus position, because two of a kind may share a path. Products are kept only as their kinds and
 * slices only as their sprite, so the objects themselves are copied anew from templates on
 * restore.
 */
#include "game/save/farm_capture.h"

#include <algorithm>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/core/farm_tally.h"
#include "game/guide/guide.h"
#include "game/harvest/container_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "game/workers/worker_script.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {

// Keeps the order of the list and skips empty references, so the result can be shorter than
// _products.
std::vector<ItemType> KindsOf(const std::vector<Ref<SmoothieScript>>& _products) {
    std::vector<ItemType> kinds;
    for (const Ref<SmoothieScript>& p : _products)
        if (p) kinds.push_back(p->GetItemType());
    return kinds;
}

}  // namespace

FarmSave CaptureFarm(Scene& _scene) {
    FarmSave save;
    save.scene = _scene.Name();
    StickmanController& player = StickmanController::Instance(_scene);
    UpgradeHandler& handler = UpgradeHandler::Instance(_scene);

    // The sum is made in 64 bits, so it cannot overflow before the clamp brings it into
    // 0..INT32_MAX.
    int64_t wallet = int64_t(player.coins) + player.CoinsArriving();
    wallet += int64_t(_scene.FindObjectsOfType<CoinScript>().size()) * CoinScript::kCoinsPerCash;
    save.wallet = int32_t(std::clamp<int64_t>(wallet, 0, INT32_MAX));
    save.speedLevel = player.speedLevel;
    save.manipLevel = player.manipLevel;
    save.containerLevel = player.containerLevel;
    save.playerPosition = player.GetTransform().Position();
    save.playerHeading = player.GetTransform().Euler().y;

    // Current and pending levels are added, then capped at kTopLevel, so a purchase still on its
    // way cannot push the saved level past the top.
    save.workerLevel = std::min(handler.workerLevel + handler.PendingWorkerLevel(), UpgradeHandler::kTopLevel);
    save.capacityLevel = std::min(handler.capacityLevel + handler.PendingCapacity(), UpgradeHandler::kTopLevel);
    save.farmLevel = std::min(handler.farmLevel + handler.PendingFarm(), UpgradeHandler::kTopLevel);
    std::vector<WorkerScript*> workers = _scene.FindObjectsOfType<WorkerScript>();
    for (WorkerScript* w : workers) save.workers.push_back({w->GetTransform().Position(), KindsOf(w->items)});
    // A hire paid for but not yet standing comes in beside the player, as it would have.
    for (int32_t i = 0; i < handler.PendingHires() && save.workers.size() < size_t(UpgradeHandler::kMaxWorkers); ++i)
        save.workers.push_back({save.playerPosition + Vec3(2.0f, 0.0f, 0.0f), {}});

    for (BuildScript* zone : _scene.FindObjectsOfType<BuildScript>(true)) {
        // An UpgradeScript is also a BuildScript, so this search finds both; upgrade zones are
        // saved in the next loop, with a level instead of a built flag.
        if (dynamic_cast<UpgradeScript*>(zone)) continue;
        save.zones.push_back({zone->Owner().Path(), zone->GetTransform().Position(), zone->built, zone->capacity});
    }
    for (UpgradeScript* zone : _scene.FindObjectsOfType<UpgradeScript>(true))
        save.upgrades.push_back({zone->Owner().Path(), zone->GetTransform().Position(), zone->level, zone->capacity});

    std::vector<ProductionScript*> lines = _scene.FindObjectsOfType<ProductionScript>();
    for (ProductionScript* line : lines)
        save.lines.push_back({line->Owner().Path(), line->GetTransform().Position(), KindsOf(line->items)});
    for (BlenderScript* machine : _scene.FindObjectsOfType<BlenderScript>()) {
        SavedMachine m{machine->Owner().Path(), machine->GetTransform().Position()};
        m.owed = machine->OwedProducts();
        // Slices are recorded only when no products are owed. RestoreFarm refuses a machine that
        // has both.
        if (m.owed == 0) {
            for (const Ref<SliceScript>& s : machine->slices)
                if (s) m.slices.push_back(s->sprite);
            m.starting = machine->Starting() && !m.slices.empty();
        }
        m.color = machine->ProductColor();
        // An idle, empty machine is left out, as there is nothing to put back. The push moves m
        // away, so it has to stay the last use.
        if (m.owed > 0 || !m.slices.empty()) save.machines.push_back(std::move(m));
    }
    for (StallScript* stall : _scene.FindObjectsOfType<StallScript>())
        save.shelves.push_back({stall->Owner().Path(), stall->GetTransform().Position(), KindsOf(stall->items)});
    save.carried = KindsOf(player.items);
    if (ContainerScript* box = player.container.Get())
        for (const Ref<SliceScript>& s : box->slices)
            if (s) save.slices.push_back(s->sprite);

    // Without a tally in the scene, these fields keep the values FarmSave starts with.
    if (FarmTally* tally = FarmTally::In(_scene)) {
        save.playTime = float(tally->PlayTime());
        save.coinsEarned = tally->coinsEarned;
        save.visitorsServed = tally->visitorsServed;
        save.productsMade = tally->productsMade;
        save.purchases = tally->purchases;
        save.endingShown = tally->endingShown;
    }
    if (const Guide* guide = _scene.FindObjectOfType<Guide>(true)) save.guideStep = int32_t(guide->Step());
    return save;
}

}  // namespace orchard
