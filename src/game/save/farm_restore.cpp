/*
 * Rebuilds a saved farm in a freshly loaded scene, checking each part as it goes and stopping at
 * the first that does not fit. The order matters: buildings come first because machines, lines and
 * stalls appear with them, then upgrades, the player and the workers, and only then the products
 * and slices that those hold. Objects are found again by path and position through Find, while
 * loads are new copies of the scene's templates. Start-ups are run between the stages so that a
 * copy is ready before anything is given to it.
 */
#include "game/save/farm_restore.h"

#include <cmath>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/core/farm_tally.h"
#include "game/guide/guide.h"
#include "game/core/navmesh_baker.h"
#include "game/harvest/container_script.h"
#include "game/harvest/fruit_spawner.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/stall_script.h"
#include "game/workers/worker_script.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {

// Units between a saved place and the object's: buildings stand where their zone puts them.
constexpr float kPlaceTolerance = 0.5f;

// Names a place in an error message, with two decimals. Coordinates too long for the buffer are
// cut short by snprintf, not written past its end.
std::string Where(const std::string& _path, const Vec3& _at) {
    char at[96];
    std::snprintf(at, sizeof at, " at (%.2f, %.2f, %.2f)", _at.x, _at.y, _at.z);
    return "\"" + _path + "\"" + at;
}

// The object of class T at _path, inactive ones included: the only one there,
// or among several (two buildings of a kind) the one standing at _at. A farm
// whose scene has moved a zone since it was saved still finds it.
template <class T>
T* Find(Scene& _scene, const std::string& _path, const Vec3& _at) {
    // A match within 0.5 units wins at once; otherwise a path match counts only if it is the sole
    // one. With two zones on one path at x = 0 and x = 10, a save at x = 10.3 finds the second,
    // while one at x = 5 finds neither and gives nullptr.
    T* only = nullptr;
    int found = 0;
    for (T* t : _scene.FindObjectsOfType<T>(true)) {
        if (t->Owner().Path() != _path) continue;
        if (Distance(t->GetTransform().Position(), _at) <= kPlaceTolerance) return t;
        only = t;
        ++found;
    }
    return found == 1 ? only : nullptr;
}

// A single slice (no slices below it) of the scene's templates whose fruit picture is _sprite.
const GameObject* SliceTemplate(const Scene& _scene, const std::string& _sprite) {
    // The count of 1 is the slice itself, so a piece with further slices below it is passed over.
    for (GameObject* t : _scene.Templates())
        for (SliceScript* s : t->GetComponentsInChildren<SliceScript>())
            if (s->sprite == _sprite && s->Owner().GetComponentsInChildren<SliceScript>().size() == 1) return &s->Owner();
    return nullptr;
}

// The product template of a line that makes _kind.
const GameObject* ProductTemplate(Scene& _scene, ItemType _kind) {
    // The first line with a matching type and an item set is used. Lines come with their
    // buildings, so this has to be called after the zones are restored.
    for (ProductionScript* line : _scene.FindObjectsOfType<ProductionScript>())
        if (line->item && line->GetType() == _kind) return &line->item->Owner();
    return nullptr;
}

// A copy of _source at _at, and its T; nullptr when the scene made none (it is full).
template <class T>
T* CopyOf(Scene& _scene, const GameObject& _source, const Vec3& _at) {
    GameObject& copy = _scene.Instantiate(_source, _at, _source.GetTransform().Rotation());
    // Instantiate hands back a reference even when the scene is full, so only IsAlive tells
    // whether a copy was really made.
    return copy.IsAlive() ? copy.GetComponent<T>() : nullptr;
}

constexpr const char* kFull = "the scene holds too many objects to take the saved farm";

// The result is false in every case, so a caller can set the message and leave in one return
// statement.
bool Fail(std::string& _problem, std::string _what) {
    _problem = std::move(_what);
    return false;
}

}  // namespace

bool RestoreFarm(Scene& _scene, const FarmSave& _save, std::string& _problem) {
    // Checked before anything is changed, so a save of another scene leaves this one as it was.
    if (_save.scene != _scene.Name())
        return Fail(_problem, "the save is of the scene \"" + _save.scene + "\", not of \"" + _scene.Name() + "\"");
    StickmanController& player = StickmanController::Instance(_scene);
    UpgradeHandler& handler = UpgradeHandler::Instance(_scene);

    // The buildings first: machines, lines, stalls and plots come with them.
    for (const SavedZone& z : _save.zones) {
        BuildScript* zone = Find<BuildScript>(_scene, z.path, z.at);
        // Find<BuildScript> can also return an upgrade zone, since that is a derived type; those
        // belong to _save.upgrades and are refused here.
        if (!zone || dynamic_cast<UpgradeScript*>(zone)) return Fail(_problem, "no build zone " + Where(z.path, z.at));
        if (z.built) {
            zone->BuildAtOnce();
        } else if (z.paid >= zone->maxCapacity) {
            return Fail(_problem, "the build zone " + Where(z.path, z.at) + " has its price paid but is not built");
        } else {
            // Reached only with a price partly paid: for a maxCapacity of 100, 99 is accepted and
            // 100 is refused above.
            zone->SetPaid(z.paid);
        }
    }
    // The copies' creation and start-up steps, so that they stand as built before anything is put on them.
    _scene.RunPendingStartups();
    for (const SavedUpgrade& u : _save.upgrades) {
        UpgradeScript* zone = Find<UpgradeScript>(_scene, u.path, u.at);
        if (!zone) return Fail(_problem, "no machine upgrade zone " + Where(u.path, u.at));
        // Checked before RaiseAtOnce, so the zone is not asked for a level above its maxLevel.
        if (u.level > zone->maxLevel) return Fail(_problem, "the machine upgrade zone " + Where(u.path, u.at) + " tops out below level " + std::to_string(u.level));
        zone->RaiseAtOnce(u.level, u.paid);
    }

    // The wallet is set outright, but the three levels after it are raised one step at a time and
    // never lowered: a saved level of 3 on a player at 1 takes two calls, and a saved 1 on a
    // player at 3 changes nothing.
    player.SetWallet(_save.wallet);
    while (player.speedLevel < _save.speedLevel) player.AddSpeedLevel();
    while (player.manipLevel < _save.manipLevel) player.AddManipLevel();
    while (player.containerLevel < _save.containerLevel) player.AddContainLevel();
    Transform& pt = player.GetTransform();
    // Only x and z come from the save; the height stays the one the scene gave the player.
    pt.SetPosition({_save.playerPosition.x, pt.Position().y, _save.playerPosition.z});
    pt.SetEuler({0.0f, _save.playerHeading, 0.0f});

    handler.workerLevel = _save.workerLevel;
    handler.capacityLevel = _save.capacityLevel;
    handler.farmLevel = _save.farmLevel;
    // Setting handler.farmLevel is a plain assignment, so the plots are given the level here
    // themselves.
    for (FruitSpawner* plot : _scene.FindObjectsOfType<FruitSpawner>()) plot->SetLevel(_save.farmLevel);
    // Entry i belongs to _save.workers[i], which the loading loop relies on, so nothing may be
    // skipped while this fills. The references are read again after the start-ups, in case a
    // worker has gone by then.
    std::vector<Ref<WorkerScript>> hired;
    for (const SavedWorker& w : _save.workers) {
        GameObject* copy = handler.HireAtOnce(w.at);
        WorkerScript* worker = copy ? copy->GetComponent<WorkerScript>() : nullptr;
        if (!worker) return Fail(_problem, "the scene has no worker to hire (UpgradeHandler.worker)");
        hired.emplace_back(*worker);
    }
    // A worker starts with empty hands: its load comes after its start-up.
    _scene.RunPendingStartups();
    for (size_t i = 0; i < hired.size(); ++i) {
        const SavedWorker& w = _save.workers[i];
        WorkerScript* worker = hired[i].Get();
        if (!worker) return Fail(_problem, "a hired worker left the farm at once");
        // Checked against the whole load before the first product is copied.
        if (int32_t(w.carried.size()) > worker->GetCapacity()) return Fail(_problem, "a worker carries more than a worker can");
        for (ItemType kind : w.carried) {
            const GameObject* product = ProductTemplate(_scene, kind);
            if (!product) return Fail(_problem, "no line makes the products a worker carries");
            SmoothieScript* item = CopyOf<SmoothieScript>(_scene, *product, w.at);
            if (!item) return Fail(_problem, kFull);
            worker->AddItem(*item);
        }
    }
    NavmeshBaker::Instance(_scene).UpdateNavmesh();

    for (const SavedProducts& l : _save.lines) {
        ProductionScript* line = Find<ProductionScript>(_scene, l.path, l.at);
        if (!line) return Fail(_problem, "no production line " + Where(l.path, l.at));
        for (ItemType kind : l.products) {
            // PlaceAtOnce takes no kind, so a saved product of another kind has to be caught
            // before the call.
            if (kind != line->GetType()) return Fail(_problem, "the production line " + Where(l.path, l.at) + " makes another product");
            if (!line->PlaceAtOnce()) return Fail(_problem, "the production line " + Where(l.path, l.at) + " cannot hold its products");
        }
    }
    for (const SavedMachine& m : _save.machines) {
        BlenderScript* machine = Find<BlenderScript>(_scene, m.path, m.at);
        if (!machine) return Fail(_problem, "no machine " + Where(m.path, m.at));
        // Find also returns inactive objects, so a machine whose building is not standing gets
        // this far and is stopped here.
        if (!machine->Owner().ActiveInHierarchy())
            return Fail(_problem, "the machine " + Where(m.path, m.at) + " holds something but is not built");
        if (m.owed > 0 && !m.slices.empty())
            return Fail(_problem, "the machine " + Where(m.path, m.at) + " holds slices while a batch is under way");
        if (int32_t(m.slices.size()) > machine->maxAmount)
            return Fail(_problem, "the machine " + Where(m.path, m.at) + " holds more slices than it takes");
        for (const std::string& sprite : m.slices) {
            const GameObject* slice = SliceTemplate(_scene, sprite);
            if (!slice) return Fail(_problem, "no fruit of the scene has slices with the picture \"" + sprite + "\"");
            SliceScript* copy = CopyOf<SliceScript>(_scene, *slice, machine->GetTransform().Position());
            if (!copy) return Fail(_problem, kFull);
            machine->HoldAtOnce(*copy);
        }
        // A full machine starts at once, as when its last slice comes in.
        if (m.starting || machine->SliceCount() >= machine->maxAmount) machine->TurnOn();
        // Called for idle machines too, with m.owed at 0, and after the slices are in and any
        // start has been made.
        if (!machine->ResumeBatch(m.owed, m.color))
            return Fail(_problem, "the machine " + Where(m.path, m.at) + " owes more products than a full jar makes");
    }
    for (const SavedProducts& s : _save.shelves) {
        StallScript* stall = Find<StallScript>(_scene, s.path, s.at);
        if (!stall) return Fail(_problem, "no stall " + Where(s.path, s.at));
        for (ItemType kind : s.products) {
            const GameObject* product = ProductTemplate(_scene, kind);
            // Space is asked for before each product and not once for the list, so a shelf that
            // fills up partway ends the restore there.
            if (!product || !stall->HasSpace()) return Fail(_problem, "the stall " + Where(s.path, s.at) + " cannot take its products");
            SmoothieScript* item = CopyOf<SmoothieScript>(_scene, *product, stall->GetTransform().Position());
            if (!item) return Fail(_problem, kFull);
            item->SetState(ItemState::PRODUCTION);
            stall->AddItem(*item);
        }
    }
    // The limit is tested on the whole list, so an oversized load fails before any product is
    // handed to the player.
    if (int32_t(_save.carried.size()) > player.maxSmoothies)
        return Fail(_problem, "the player carries more products than the vehicle holds");
    for (ItemType kind : _save.carried) {
        const GameObject* product = ProductTemplate(_scene, kind);
        if (!product) return Fail(_problem, "no line makes the products the player carries");
        SmoothieScript* item = CopyOf<SmoothieScript>(_scene, *product, pt.Position());
        if (!item) return Fail(_problem, kFull);
        player.PickItem(*item);
    }
    // A container is required only when there are slices to put in it; a save without them
    // restores on a player that has none.
    if (!_save.slices.empty()) {
        ContainerScript* box = player.container.Get();
        if (!box) return Fail(_problem, "the player has no container for its slices");
        if (int32_t(_save.slices.size()) > player.maxSlices) return Fail(_problem, "more slices than the container holds");
        for (const std::string& sprite : _save.slices) {
            const GameObject* slice = SliceTemplate(_scene, sprite);
            if (!slice) return Fail(_problem, "no fruit of the scene has slices with the picture \"" + sprite + "\"");
            SliceScript* copy = CopyOf<SliceScript>(_scene, *slice, pt.Position());
            if (!copy) return Fail(_problem, kFull);
            copy->ArriveAtOnce(*box);
        }
    }

    // The tally is written after everything has been placed, so the saved totals replace whatever
    // the steps above may have counted.
    FarmTally& tally = FarmTally::Instance(_scene);
    tally.SetPlayTime(_save.playTime);
    tally.coinsEarned = _save.coinsEarned;
    tally.visitorsServed = _save.visitorsServed;
    tally.productsMade = _save.productsMade;
    tally.purchases = _save.purchases;
    tally.endingShown = _save.endingShown;
    if (Guide* guide = _scene.FindObjectOfType<Guide>(true)) guide->SetStep(GuideStep(_save.guideStep));
    // Runs the start-ups of the products and slices copied since the last such call, so the farm
    // is complete before its first frame.
    _scene.RunPendingStartups();
    return true;
}

}  // namespace orchard
