#include "support/late_game_scene.h"

#include <algorithm>
#include <cstdio>

#include "app/game_session.h"
#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/harvest/container_script.h"
#include "game/harvest/fruit_spawner.h"
#include "game/harvest/item_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/stall_script.h"
#include "game/sales/visitor_script.h"
#include "game/sales/visitor_spawner.h"
#include "game/workers/worker_script.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/collider.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard::bench {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFullPile = 70;  // seven columns of ten: a pile at its full footprint

// The roller collider of the vehicle's current manipulator level.
Collider* ActiveRoller(Scene& _scene) {
    for (GameObject* o : _scene.FindAllWithTag("Roller"))
        if (Collider* c = o->GetComponent<Collider>()) return c;
    return nullptr;
}

void FillPlots(Scene& _scene) {
    for (FruitSpawner* plot : _scene.FindObjectsOfType<FruitSpawner>())
        for (int i = 0; i < plot->maxCount && static_cast<int>(plot->currentFruits.size()) < plot->maxCount; ++i)
            plot->SpawnFruit(false);
}

// Cuts fruit with the roller, as the vehicle driving over it would, until the
// container is full; the stick is deflected only during the cut, so the
// vehicle does not move.
void FillContainer(Scene& _scene, StickmanController& _player) {
    ContainerScript* box = _player.container.Get();
    Collider* roller = ActiveRoller(_scene);
    VirtualJoystick* stick = _player.joystick.Get();
    if (!box || !roller || !stick) return;
    for (int round = 0; round < 40 && box->SliceCount() < _player.maxSlices; ++round) {
        std::vector<ItemScript*> fruit = _scene.FindObjectsOfType<ItemScript>();
        if (fruit.empty()) {
            FillPlots(_scene);
            continue;
        }
        // Four slices a fruit; the count rises only when a slice arrives, so cut a round's worth and wait.
        const int need = (_player.maxSlices - box->SliceCount() + 3) / 4;
        stick->SetDirection({0.0f, 1.0f});
        for (int i = 0; i < need && i < static_cast<int>(fruit.size()); ++i) fruit[i]->OnTriggerEnter(*roller);
        stick->SetDirection({0.0f, 0.0f});
        RunFor(_scene, 0.6);
    }
}

void PlaceAtRest(StickmanController& _player, const Vec3& _at) {
    _player.GetTransform().SetPosition(_at);
    if (VirtualJoystick* stick = _player.joystick.Get()) stick->SetDirection({0.0f, 0.0f});
}

// Pays out every zone that can be paid now; true while any zone is left.
bool PayZones(Scene& _scene, GameObject& _player) {
    bool left = false;
    for (BuildScript* zone : _scene.FindObjectsOfType<BuildScript>()) {
        if (auto* up = dynamic_cast<UpgradeScript*>(zone)) {
            if (up->level >= up->maxLevel) continue;
            left = true;
            if (up->building) continue;  // the machine's bounce of the last level still runs
            up->capacity = up->maxCapacity - 1;
            up->AddMoney(_player);  // the last coin completes the price
            continue;
        }
        if (zone->built) continue;
        left = true;
        if (zone->locked) continue;  // waits for the ice-cream machine
        zone->capacity = zone->maxCapacity - 1;
        zone->AddMoney(_player);
    }
    return left;
}

void BuyPanels(Scene& _scene, UpgradeHandler& _panels) {
    auto button = [&](const char* _path) -> GameObject& {
        GameObject* b = _scene.FindByPath(_path);
        return b ? *b : _panels.Owner();
    };
    for (int i = 0; i < UpgradeHandler::kTopLevel; ++i) {
        _panels.UpgradeWheels(button("MainUI/UpgradePanel/Speed"));
        _panels.UpgradeManipulators(button("MainUI/UpgradePanel/Manipulator"));
        _panels.UpgradeContainer(button("MainUI/UpgradePanel/Container"));
        _panels.UpgradeCapacity(button("MainUI/WorkerPanel/Carry"));
        _panels.UpgradeWorkers(button("MainUI/WorkerPanel/Speed"));
        _panels.UpgradeFarms(button("MainUI/FarmPanel/Farm"));
    }
    for (int i = 0; i < UpgradeHandler::kMaxWorkers; ++i) _panels.SpawnWorker(button("MainUI/WorkerPanel/Hire"));
}

// Takes products off the lines onto the player's stack and hands them to the
// stalls that sell them, as the player's unloading does.
void StockShelves(Scene& _scene, StickmanController& _player) {
    std::vector<StallScript*> stalls = _scene.FindObjectsOfType<StallScript>();
    for (ProductionScript* line : _scene.FindObjectsOfType<ProductionScript>()) {
        while (SmoothieScript* item = line->GetItem()) {
            if (!_player.EnoughLimit()) break;
            _player.PickItem(*item);
        }
    }
    for (StallScript* stall : stalls)
        for (ItemType type : stall->GetItems())
            for (int i = 0; i < stall->maxAmount && stall->HasSpace(); ++i) _player.RemoveResources(type, stall->Owner());
}

void FillQueues(Scene& _scene) {
    for (int frame = 0; frame < 60 * 30; ++frame) {
        bool full = true;
        for (VisitorSpawner* s : _scene.FindObjectsOfType<VisitorSpawner>()) {
            if (static_cast<int>(s->visitors.size()) >= s->maxCount) continue;
            full = false;
            s->timer = std::min(s->timer, 0.0f);  // the next attempt now, not in five seconds
        }
        if (full) return;
        _scene.Frame(kFrame);
    }
}

void FillCashPiles(Scene& _scene) {
    for (VisitorSpawner* s : _scene.FindObjectsOfType<VisitorSpawner>()) {
        StallScript* stall = s->stall.Get();
        VisitorScript* visitor = s->visitor.Get();
        GameObject* cash = visitor ? visitor->money.Get() : nullptr;
        if (!stall || !cash) continue;
        const Vec3 from = stall->GetTransform().Position();
        while (static_cast<int>(stall->money.size()) < kFullPile)
            stall->AddCash(_scene.Instantiate(*cash, from, cash->GetTransform().Rotation()));
    }
}

}  // namespace

void RunFor(Scene& _scene, double _seconds) {
    const double end = _scene.GetTime().time + _seconds - 1e-6;
    while (_scene.GetTime().time < end) _scene.Frame(kFrame);
}

std::string LateGameCounts::Text() const {
    char line[400];
    std::snprintf(line, sizeof line,
                  "buildings %d, zones left %d, workers %d, fruits %d (room %d), container %d (room %d), shelved %d, "
                  "visitors %d, cash %d, machine slices %d, objects %d",
                  buildings, zonesLeft, workers, fruits, plotRoom, containerSlices, containerRoom, shelved, visitors,
                  cash, machineSlices, objects);
    return line;
}

LateGameCounts CountLateGame(Scene& _scene) {
    LateGameCounts n;
    for (BuildScript* zone : _scene.FindObjectsOfType<BuildScript>(true)) {
        if (auto* up = dynamic_cast<UpgradeScript*>(zone)) {
            n.zonesLeft += up->level < up->maxLevel ? 1 : 0;
        } else {
            n.buildings += zone->built ? 1 : 0;
            n.zonesLeft += zone->built ? 0 : 1;
        }
    }
    n.workers = static_cast<int>(_scene.FindObjectsOfType<WorkerScript>().size());
    for (FruitSpawner* plot : _scene.FindObjectsOfType<FruitSpawner>()) {
        n.fruits += static_cast<int>(plot->currentFruits.size());
        n.plotRoom += plot->maxCount - static_cast<int>(plot->currentFruits.size());
    }
    if (StickmanController* player = _scene.FindObjectOfType<StickmanController>()) {
        if (ContainerScript* box = player->container.Get()) n.containerSlices = box->SliceCount();
        n.containerRoom = player->maxSlices - n.containerSlices;
    }
    for (StallScript* stall : _scene.FindObjectsOfType<StallScript>()) {
        n.shelved += static_cast<int>(stall->items.size());
        n.visitors += static_cast<int>(stall->visitors.size());
        n.cash += static_cast<int>(stall->money.size());
    }
    for (BlenderScript* m : _scene.FindObjectsOfType<BlenderScript>()) n.machineSlices += m->SliceCount();
    n.objects = static_cast<int>(_scene.ObjectCount());
    return n;
}

std::unique_ptr<Scene> LoadLateGameScene(uint64_t _seed, std::string_view _sceneText) {
    RegisterAllComponents();
    SceneLoadOptions options;
    options.seed = _seed;
    SceneLoadResult loaded = _sceneText.empty() ? LoadBuiltinScene(options) : LoadScene(_sceneText, "farm.json (changed)", options);
    if (!loaded.Ok()) return nullptr;
    std::unique_ptr<Scene> scene = std::move(loaded.scene);
    RunFor(*scene, 2.0);  // the start-up timeline: levels, panel labels, plot intervals

    StickmanController* player = scene->FindObjectOfType<StickmanController>();
    UpgradeHandler* panels = scene->FindObjectOfType<UpgradeHandler>();
    if (!player || !panels) return scene;
    const Vec3 home = player->GetTransform().Position();
    player->coins = 1000000;

    // Every zone, round by round: the ice-cream stall zones unlock when the
    // machine stands, its upgrade zone comes with it, a machine level waits for its bounce.
    for (int round = 0; round < 12 && PayZones(*scene, player->Owner()); ++round) {
        RunFor(*scene, 1.5);
        PlaceAtRest(*player, home);  // each finished zone nudges the player
    }
    BuyPanels(*scene, *panels);
    RunFor(*scene, 1.0);
    PlaceAtRest(*player, home);

    // Each machine gets a container's worth of slices and starts its batch.
    for (BlenderScript* machine : scene->FindObjectsOfType<BlenderScript>()) {
        FillContainer(*scene, *player);
        ContainerScript* box = player->container.Get();
        while (box && box->HasSlices() && machine->HasSpace()) box->RemoveSlice(*machine);
        machine->TurnOn();
        RunFor(*scene, 0.5);
    }
    FillQueues(*scene);
    // The batches run; the lines fill; the workers start carrying.
    RunFor(*scene, 12.0);
    // The first pile of a full container settles lower and spills a few
    // slices over the rim; the top-up after it stays.
    FillContainer(*scene, *player);
    RunFor(*scene, 1.0);
    FillContainer(*scene, *player);
    StockShelves(*scene, *player);
    FillQueues(*scene);
    FillPlots(*scene);
    FillCashPiles(*scene);
    PlaceAtRest(*player, home);
    RunFor(*scene, 0.5);  // flights land
    player->coins = 1000000;
    return scene;
}

}  // namespace orchard::bench
