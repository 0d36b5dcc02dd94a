#include "tooling/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/core/item_state.h"
#include "game/core/scene_names.h"
#include "game/harvest/container_script.h"
#include "game/harvest/item_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "game/workers/worker_script.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/virtual_joystick.h"
#include "tooling/autopilot/stick_mapping.h"

namespace orchard {

namespace {
constexpr float kInfinity = std::numeric_limits<float>::max();
constexpr const char* kSliceLayer = "Slice";  // loose slices are never in the vehicle's way
constexpr const char* kUiLayer = "UI";        // nor is the screen UI
constexpr float kCornerReach = 0.8f;          // units from a corner of the path where the next one is taken
constexpr float kProgressStep = 0.3f;         // units nearer that count as progress
constexpr double kStuckSeconds = 2.5;         // seconds without progress while driving
constexpr double kHoldSeconds = 3.0;          // seconds without progress while standing at a task
constexpr double kReplanSeconds = 2.0;        // seconds after which a path is searched again
constexpr double kPanelWait = 2.0;            // seconds standing in a panel spot before giving up on it
constexpr float kAvoidSeconds = 10.0f;        // seconds an unreachable target is left alone
// Units from the vehicle's centre to the front of its roller (2.05 ahead, 0.45
// deep): zones hear every collider of the vehicle, so standing clear of them takes this much.
constexpr float kPlayerHalfSize = 2.6f;
constexpr float kStickScale = 0.999f;         // full deflection, kept a hair inside the unit circle
constexpr float kStickSteps = 1000.0f;        // the stick is set in steps of 1/1000
constexpr double kLookSeconds = 0.1;          // seconds between two look rounds over the whole scene

float Flat(const Vec3& _a, const Vec3& _b) {
    const float dx = _a.x - _b.x, dz = _a.z - _b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The world centre and half size of an object's trigger box (its own
// placement when it has none).
bool TriggerBox(const GameObject& _object, Vec3& _centre, Vec3& _half) {
    for (BoxCollider* box : _object.GetComponents<BoxCollider>()) {
        if (!box->IsTrigger()) continue;
        const Transform& t = _object.GetTransform();
        _centre = t.TransformPoint(box->Center());
        const Vec3 s = t.LossyScale();
        _half = Vec3(std::fabs(box->size.x * s.x), std::fabs(box->size.y * s.y), std::fabs(box->size.z * s.z)) * 0.5f;
        return true;
    }
    _centre = _object.GetTransform().Position();
    _half = Vec3::Zero();
    return false;
}

Vec3 TriggerCentre(const GameObject& _object) {
    Vec3 centre, half;
    TriggerBox(_object, centre, half);
    return centre;
}

// Whether _point lies over the trigger box of _zone grown by _margin (boxes are
// taken as upright; the zones of the farm are).
bool Over(const GameObject& _zone, const Vec3& _point, float _margin) {
    Vec3 centre, half;
    if (!TriggerBox(_zone, centre, half)) return false;
    return std::fabs(_point.x - centre.x) <= half.x + _margin && std::fabs(_point.z - centre.z) <= half.z + _margin;
}

bool Carries(const StickmanController& _player, const StallScript& _stall) {
    for (const Ref<SmoothieScript>& item : _player.items) {
        if (!item) continue;
        const std::vector<ItemType>& kinds = _stall.GetItems();
        if (std::find(kinds.begin(), kinds.end(), item->itemType) != kinds.end()) return true;
    }
    return false;
}

int32_t Carried(const StickmanController& _player, ItemType _kind) {
    return int32_t(std::count_if(_player.items.begin(), _player.items.end(),
                                 [&](const Ref<SmoothieScript>& _i) { return _i && _i->itemType == _kind; }));
}

// The price that a purchase button shows ("$500"), or -1 when it shows none ("MAX").
int32_t ShownPrice(const Button& _button) {
    for (Text* label : _button.Owner().GetComponentsInChildren<Text>()) {
        const std::string& text = label->GetText();
        if (text.size() < 2 || text[0] != '$' || text.size() > 10) continue;
        if (!std::all_of(text.begin() + 1, text.end(), [](char _c) { return _c >= '0' && _c <= '9'; })) continue;
        return static_cast<int32_t>(std::stol(text.substr(1)));
    }
    return -1;
}

bool IsCloseButton(const Button& _button) { return std::string_view(_button.operation).starts_with("Close"); }

bool IsUnder(const GameObject& _object, const GameObject& _ancestor) {
    return _object.GetTransform().IsChildOf(_ancestor.GetTransform()) || &_object == &_ancestor;
}

constexpr std::string_view kPanelTags[] = {names::UPGRADE, names::WORKER_UPGRADE, names::FARM_UPGRADE};

struct ZoneBox {
    Vec3 centre;
    Vec3 half;
};
}  // namespace

struct Autopilot::Sight {
    std::vector<StallScript*> stalls;
    std::vector<BlenderScript*> machines;
    std::vector<SmoothieScript*> waiting;  // products on a production line
    std::vector<CoinScript*> cash;         // not yet flying to the player
    std::vector<ItemScript*> fruit;
    std::vector<BuildScript*> zones;       // build and upgrade zones
    std::vector<GameObject*> spots;        // panel spots
    std::vector<ZoneBox> boxes;            // every zone where standing does something
    std::vector<ItemType> sold;            // kinds that some stall sells
    int32_t workerLoad[2] = {0, 0};        // products per kind that workers carry or are fetching
    UpgradeHandler* handler = nullptr;

    static size_t Index(ItemType _kind) { return _kind == ItemType::ICECREAM ? 1 : 0; }

    bool Sells(ItemType _kind) const { return std::find(sold.begin(), sold.end(), _kind) != sold.end(); }
    // Products of _kind that the stalls selling it can take soon: free shelf
    // slots and visitors in their queues.
    int32_t Demand(ItemType _kind) const {
        int32_t n = 0;
        for (const StallScript* stall : stalls) {
            const std::vector<ItemType>& kinds = stall->GetItems();
            if (std::find(kinds.begin(), kinds.end(), _kind) == kinds.end()) continue;
            n += std::max(0, stall->maxAmount - int32_t(stall->items.size())) + int32_t(stall->visitors.size());
        }
        return n;
    }
    // What the stalls want of _kind beyond what the workers bring them.
    int32_t LeftToWorkers(ItemType _kind) const { return Demand(_kind) - workerLoad[Index(_kind)]; }
    // Products of _kind the stalls still want beyond what is on its way:
    // carried by anyone, fetched by a worker, waiting on a line or being made.
    int32_t Shortfall(ItemType _kind, const StickmanController& _player) const {
        int32_t n = LeftToWorkers(_kind) - Carried(_player, _kind);
        for (const SmoothieScript* p : waiting) n -= p->itemType == _kind ? 1 : 0;
        for (const BlenderScript* m : machines) {
            const ProductionScript* line = m->Production();
            if (m->on && line && line->GetType() == _kind) n -= std::max(0, line->targetCount);
        }
        return n;
    }
    bool InsideAnyZone(const Vec3& _p) const {
        return std::any_of(boxes.begin(), boxes.end(), [&](const ZoneBox& _b) {
            return std::fabs(_p.x - _b.centre.x) <= _b.half.x + kPlayerHalfSize &&
                   std::fabs(_p.z - _b.centre.z) <= _b.half.z + kPlayerHalfSize;
        });
    }
};

namespace {
template <class T>
std::vector<Ref<T>> Refs(const std::vector<T*>& _found) {
    return std::vector<Ref<T>>(_found.begin(), _found.end());
}

// The live, active ones of _seen.
template <class T>
std::vector<T*> Live(const std::vector<Ref<T>>& _seen) {
    std::vector<T*> out;
    out.reserve(_seen.size());
    for (const Ref<T>& r : _seen)
        if (T* t = r.Get(); t && t->Owner().ActiveInHierarchy()) out.push_back(t);
    return out;
}
}  // namespace

void Autopilot::Look(Sight& _s) {
    const Scene& scene = GetScene();
    const double now = Now();
    if (lookedAt < 0.0 || now - lookedAt >= kLookSeconds) {
        lookedAt = now;
        seenStalls = Refs(scene.FindObjectsOfType<StallScript>());
        seenMachines = Refs(scene.FindObjectsOfType<BlenderScript>());
        seenProducts = Refs(scene.FindObjectsOfType<SmoothieScript>());
        seenCash = Refs(scene.FindObjectsOfType<CoinScript>());
        seenFruit = Refs(scene.FindObjectsOfType<ItemScript>());
        seenZones = Refs(scene.FindObjectsOfType<BuildScript>());
        seenSpots.clear();
        for (std::string_view tag : kPanelTags)
            for (GameObject* spot : scene.FindAllWithTag(tag)) seenSpots.push_back(Ref<GameObject>(*spot));
        seenHandler = scene.FindObjectOfType<UpgradeHandler>();
        seenWorkers = Refs(scene.FindObjectsOfType<WorkerScript>());
    }
    auto addBox = [&](const GameObject& _zone) {
        ZoneBox b;
        if (TriggerBox(_zone, b.centre, b.half)) _s.boxes.push_back(b);
    };
    _s.stalls = Live(seenStalls);
    for (StallScript* stall : _s.stalls)
        for (ItemType kind : stall->GetItems())
            if (!_s.Sells(kind)) _s.sold.push_back(kind);
    _s.machines = Live(seenMachines);
    for (BlenderScript* machine : _s.machines)
        if (GameObject* zone = StockZoneOf(*machine)) addBox(*zone);
    for (SmoothieScript* product : Live(seenProducts))
        if (product->state == ItemState::INACTIVE && product->parent) _s.waiting.push_back(product);
    for (CoinScript* coin : Live(seenCash))
        if (!coin->picked) _s.cash.push_back(coin);
    _s.fruit = Live(seenFruit);
    _s.zones = Live(seenZones);
    for (BuildScript* zone : _s.zones) addBox(zone->Owner());
    for (const Ref<GameObject>& spot : seenSpots) {
        if (GameObject* o = spot.Get(); o && o->ActiveInHierarchy()) {
            _s.spots.push_back(o);
            addBox(*o);
        }
    }
    _s.handler = seenHandler.Get();
    for (WorkerScript* w : Live(seenWorkers)) {
        for (const Ref<SmoothieScript>& item : w->items)
            if (item) ++_s.workerLoad[Sight::Index(item->itemType)];
        if (const SmoothieScript* fetching = w->itemToPick.Get(); fetching && w->state == WorkerStates::TAKING)
            ++_s.workerLoad[Sight::Index(fetching->itemType)];
    }
}

void Autopilot::Fields(FieldVisitor& _v) {
    _v.Data("steerTolerance", steerTolerance);
    _v.Data("arriveRadius", arriveRadius);
    _v.Data("cellSize", cellSize, Above(0));
    _v.Data("clearance", clearance, AtLeast(0));
    _v.Data("mapInterval", mapInterval, Above(0));
    _v.Data("pressDelay", pressDelay, AtLeast(0));
    _v.Data("payAtCoins", payAtCoins);
    _v.Data("payShare", payShare);
    _v.Data("collectAtCash", collectAtCash);
    _v.Data("collectAtCashLate", collectAtCashLate);
    _v.Data("collectNear", collectNear);
    _v.Data("fullMargin", fullMargin);
    _v.Data("fruitClearance", fruitClearance);
    _v.Data("stallReach", stallReach);
    _v.Data("cashReach", cashReach);
    _v.Data("lineReach", lineReach);
    _v.Data("giveUpSeconds", giveUpSeconds, Above(0));
    _v.Data("firstPurchase", firstPurchase);
    _v.State("goal", goal);
    _v.State("target", target);
    _v.State("destination", destination);
    _v.State("waypoints", waypoints);
    _v.State("standing", standing);
    _v.State("presses", presses);
    _v.State("firstBought", firstBought);
    _v.State("avoided", avoided);
    _v.State("avoidedUntil", avoidedUntil);
}

void Autopilot::OnStart() {
    mapAt = -1.0;
    taskSince = progressAt = Now();
}

double Autopilot::Now() const { return GetScene().GetTime().time; }

// ---- the frame ----

void Autopilot::LateUpdate(float /*_dt*/) {
    StickmanController* player = Owner().GetComponent<StickmanController>();
    VirtualJoystick* stick = player ? player->joystick.Get() : nullptr;
    if (!player || !stick) return;
    const double now = Now();

    avoidedUntil.resize(avoided.size(), 0.0f);  // the two lists go together
    for (size_t i = avoided.size(); i-- > 0;) {
        if (!avoided[i] || double(avoidedUntil[i]) <= now) {
            avoided.erase(avoided.begin() + std::ptrdiff_t(i));
            avoidedUntil.erase(avoidedUntil.begin() + std::ptrdiff_t(i));
        }
    }
    if (mapAt < 0.0 || now - mapAt >= double(mapInterval)) {
        Scene& scene = GetScene();
        LayerMask ignored{0};
        for (int layer : {Owner().Layer(), scene.LayerIndex(kSliceLayer), scene.LayerIndex(kUiLayer)})
            if (layer >= 0) ignored.bits |= 1u << layer;
        DriveMap::Settings settings;
        settings.cellSize = cellSize;
        settings.clearance = clearance;
        map.Scan(scene, scene.LayerIndex(names::LOCATION_LAYER), ignored, settings);
        mapAt = now;
        plannedAt = -1.0;  // paths follow the new map
    }
    if (GameObject* spot = leftSpot.Get(); spot && !Over(*spot, player->GetTransform().Position(), kPlayerHalfSize))
        leftSpot = nullptr;

    Sight sight;
    Look(sight);
    // A zone that has built its building is gone: the building stands where
    // the map still shows free ground, so the map is taken again at once.
    if (sight.zones.size() < zonesSeen) mapAt = -1.0;
    zonesSeen = sight.zones.size();
    if (HandlePanel(*player, sight)) {
        Rest(*stick);
        return;
    }
    const Task task = Choose(*player, sight);
    Drive(*player, *stick, task, sight);
}

// ---- choosing ----

Autopilot::Task Autopilot::Choose(StickmanController& _player, const Sight& _s) {
    Task task;
    if (KeepTask(_player, _s, task)) return task;
    task = Task();
    if (PickUpTask(_player, _s, task) || UnloadTask(_player, _s, task) || CollectTask(_player, _s, task, false) ||
        SpendTask(_player, _s, task) || FeedTask(_player, _s, task, true) || HarvestTask(_player, _s, task) ||
        FeedTask(_player, _s, task, false) || CollectTask(_player, _s, task, true))
        return task;
    IdleTask(_player, _s, task);
    return task;
}

bool Autopilot::KeepTask(StickmanController& _player, const Sight& _s, Task& _task) {
    GameObject* object = target.Get();
    if (!object || !object->ActiveInHierarchy() || IsAvoided(object)) return false;
    const double now = Now();
    if (standing) {
        // Standing at a task that no longer moves on is left for a while.
        const int32_t count = ProgressCount(_player);
        if (count != progressCount) {
            progressCount = count;
            progressAt = now;
        }
        const double patience = goal == AutopilotGoal::SHOP ? double(pressDelay) + kPanelWait : kHoldSeconds;
        if (now - progressAt > patience) {
            Avoid(object, kAvoidSeconds);
            return false;
        }
    }
    _task.goal = goal;
    _task.object = object;
    _task.point = destination;
    _task.reach = arriveRadius;
    switch (goal) {
        case AutopilotGoal::PICK_UP:
            return PickUpTask(_player, _s, _task);
        case AutopilotGoal::UNLOAD: {
            StallScript* stall = object->GetComponent<StallScript>();
            return stall && stall->HasSpace() && Carries(_player, *stall);
        }
        case AutopilotGoal::COLLECT:
            return std::any_of(_s.cash.begin(), _s.cash.end(),
                               [&](CoinScript* _c) { return _c->parent && &_c->parent->Owner() == object; });
        case AutopilotGoal::FEED: {
            GameObject* parent = object->Parent();
            BlenderScript* machine = parent ? parent->GetComponent<BlenderScript>() : nullptr;
            return machine && !_player.ContainerEmpty() && machine->HasSpace();
        }
        case AutopilotGoal::PAY: {
            BuildScript* zone = object->GetComponent<BuildScript>();
            if (!zone || _player.coins <= 0) return false;
            if (UpgradeScript* upgrade = dynamic_cast<UpgradeScript*>(zone))
                return !upgrade->building && upgrade->level < upgrade->maxLevel;
            return !zone->built && !zone->locked;
        }
        case AutopilotGoal::SHOP: {
            if (object == leftSpot.Get()) return false;  // the visit is over
            // On the way, the purchase must still be the one wanted and affordable.
            Wish wish;
            return standing || (BestWish(_player, _s, wish) && wish.place == object && wish.cost <= _player.coins);
        }
        default:
            return false;
    }
}

bool Autopilot::PickUpTask(StickmanController& _player, const Sight& _s, Task& _task) {
    if (!_player.EnoughLimit()) return false;
    // A started stack is unloaded first, unless no stall can take it now.
    if (_player.GetSmoothies() > 0 && goal != AutopilotGoal::PICK_UP) {
        Task unload;
        if (UnloadTask(_player, _s, unload)) return false;
    }
    const Vec3 at = _player.GetTransform().Position();
    SmoothieScript* best = nullptr;
    float bestDistance = kInfinity;
    int32_t bestNeed = 0;
    for (SmoothieScript* product : _s.waiting) {
        if (!_s.Sells(product->itemType) || IsAvoided(&product->Owner())) continue;
        // No more of a kind than the stalls will soon take: a stack full of
        // what nobody asks for leaves no room for what the visitors want.
        // What the workers carry or fetch is on its way already: the vehicle
        // takes what they leave, the kind the stalls want most first.
        const int32_t need = _s.LeftToWorkers(product->itemType) - Carried(_player, product->itemType);
        if (need <= 0) continue;
        const float d = Flat(at, product->GetTransform().Position());
        if (need > bestNeed || (need == bestNeed && d < bestDistance)) {
            bestDistance = d;
            best = product;
            bestNeed = need;
        }
    }
    if (!best) return false;
    _task.goal = AutopilotGoal::PICK_UP;
    _task.object = &best->Owner();
    _task.point = best->GetTransform().Position();
    _task.reach = lineReach;
    return true;
}

bool Autopilot::UnloadTask(StickmanController& _player, const Sight& _s, Task& _task) {
    if (_player.GetSmoothies() == 0) return false;
    const Vec3 at = _player.GetTransform().Position();
    StallScript* best = nullptr;
    float bestDistance = kInfinity;
    for (StallScript* stall : _s.stalls) {
        if (!stall->HasSpace() || !Carries(_player, *stall) || IsAvoided(&stall->Owner())) continue;
        const float d = Flat(at, stall->GetTransform().Position());
        if (d < bestDistance) {
            bestDistance = d;
            best = stall;
        }
    }
    if (!best) return false;
    _task.goal = AutopilotGoal::UNLOAD;
    _task.object = &best->Owner();
    _task.reach = arriveRadius;
    if (Same(AutopilotGoal::UNLOAD, _task.object)) {
        _task.point = destination;
        return true;
    }
    // Halfway to the cash pile, so that the cash is taken while the shelf fills.
    const Vec3 centre = best->GetTransform().Position();
    const Vec3 cash = best->moneyPoint ? best->moneyPoint->GetTransform().Position() : centre;
    const Vec3 towards = Lerp(centre, cash, 0.5f);
    _task.point = StandingPoint(_s, towards, std::max(0.5f, stallReach - Flat(towards, centre)), at);
    return true;
}

bool Autopilot::CollectTask(StickmanController& _player, const Sight& _s, Task& _task, bool _anyDistance) {
    const Vec3 at = _player.GetTransform().Position();
    CoinScript* nearest = nullptr;
    float nearestDistance = kInfinity;
    for (CoinScript* coin : _s.cash) {
        const float d = Flat(at, coin->GetTransform().Position());
        if (!coin->locked && d < nearestDistance && !IsAvoided(coin->parent ? &coin->parent->Owner() : nullptr)) {
            nearestDistance = d;
            nearest = coin;
        }
    }
    if (!nearest) {
        // Cash still flying onto the pile being collected keeps the vehicle there.
        if (goal != AutopilotGoal::COLLECT || !target) return false;
        const bool coming = std::any_of(_s.cash.begin(), _s.cash.end(), [&](CoinScript* _c) {
            return _c->parent && &_c->parent->Owner() == target.Get();
        });
        if (!coming) return false;
        _task.goal = AutopilotGoal::COLLECT;
        _task.object = target.Get();
        _task.point = destination;
        _task.reach = arriveRadius;
        return true;
    }
    const bool collecting = goal == AutopilotGoal::COLLECT;
    if (!_anyDistance && !collecting && nearestDistance > collectNear) {
        if (int32_t(_s.cash.size()) < collectAtCash) return false;
        Wish wish;
        if (int32_t(_s.cash.size()) < collectAtCashLate && !BestWish(_player, _s, wish)) return false;
    }
    _task.goal = AutopilotGoal::COLLECT;
    _task.object = nearest->parent ? &nearest->parent->Owner() : &nearest->Owner();
    _task.reach = arriveRadius;
    // The middle of the pile that the nearest cash lies on.
    Vec3 sum;
    int32_t count = 0;
    for (CoinScript* coin : _s.cash) {
        if (coin->parent.Get() != nearest->parent.Get()) continue;
        sum += coin->GetTransform().Position();
        ++count;
    }
    const Vec3 middle = count > 0 ? sum / float(count) : nearest->GetTransform().Position();
    if (Same(AutopilotGoal::COLLECT, _task.object) && Flat(destination, middle) < cashReach) {
        _task.point = destination;
        return true;
    }
    _task.point = StandingPoint(_s, middle, cashReach, at);
    return true;
}

bool Autopilot::SpendTask(StickmanController& _player, const Sight& _s, Task& _task) {
    Wish wish;
    if (!BestWish(_player, _s, wish)) return false;
    if (wish.button) {
        if (_player.coins < wish.cost) return false;
        _task.goal = AutopilotGoal::SHOP;
    } else {
        const int32_t share = static_cast<int32_t>(payShare * static_cast<float>(wish.price));
        if (_player.coins < std::min(wish.cost, std::max(payAtCoins, share))) return false;
        _task.goal = AutopilotGoal::PAY;
    }
    _task.object = wish.place;
    _task.point = TriggerCentre(*wish.place);
    _task.reach = arriveRadius;
    return true;
}

bool Autopilot::FeedTask(StickmanController& _player, const Sight& _s, Task& _task, bool _onlyWhenDue) {
    ContainerScript* box = _player.container.Get();
    if (!box || !box->HasSlices()) return false;
    const Vec3 at = _player.GetTransform().Position();
    BlenderScript* best = nullptr;
    GameObject* bestZone = nullptr;
    float bestDistance = kInfinity;
    int32_t bestShort = 0;
    for (BlenderScript* machine : _s.machines) {
        ProductionScript* line = machine->Production();
        if (!line || !_s.Sells(line->GetType()) || !machine->HasSpace()) continue;
        GameObject* zone = StockZoneOf(*machine);
        if (!zone || IsAvoided(zone)) continue;
        // The machine whose product the stalls are shortest of, else the nearest.
        const int32_t shortfall = std::max(0, _s.Shortfall(line->GetType(), _player));
        const float d = Flat(at, TriggerCentre(*zone));
        if (!best || shortfall > bestShort || (shortfall == bestShort && d < bestDistance)) {
            bestDistance = d;
            best = machine;
            bestZone = zone;
            bestShort = shortfall;
        }
    }
    if (!best) return false;
    // Slices are not spent on a product the stalls have enough of while one
    // they are short of has its machine still at work: they wait for it.
    const bool nearlyFull = box->SliceCount() + fullMargin >= _player.maxSlices;
    if (bestShort == 0 && goal != AutopilotGoal::FEED && !nearlyFull)
        for (BlenderScript* machine : _s.machines) {
            ProductionScript* line = machine->Production();
            if (machine->on && line && _s.Sells(line->GetType()) && _s.Shortfall(line->GetType(), _player) > 0)
                return false;
        }
    // Once on the way, it stays due until the slices are handed over (a slice
    // falling off the pile does not send the vehicle back to the field).
    if (_onlyWhenDue && goal != AutopilotGoal::FEED) {
        const bool fruitLeft =
            std::any_of(_s.fruit.begin(), _s.fruit.end(), [&](ItemScript* _f) { return !IsAvoided(&_f->Owner()); });
        const bool fillsMachine = box->SliceCount() >= best->maxAmount - best->SliceCount();
        if (!nearlyFull && fruitLeft && !fillsMachine) return false;
    }
    _task.goal = AutopilotGoal::FEED;
    _task.object = bestZone;
    _task.point = TriggerCentre(*bestZone);
    _task.reach = arriveRadius;
    return true;
}

bool Autopilot::HarvestTask(StickmanController& _player, const Sight& _s, Task& _task) {
    if (!_player.EnoughSpace()) return false;
    const Vec3 at = _player.GetTransform().Position();
    ItemScript* chosen = nullptr;
    // Stay with the fruit being driven at until it is cut.
    if (goal == AutopilotGoal::HARVEST)
        if (GameObject* current = target.Get(); current && current->ActiveInHierarchy() && !IsAvoided(current))
            chosen = current->GetComponent<ItemScript>();
    if (!chosen) {
        float bestDistance = kInfinity;
        for (ItemScript* fruit : _s.fruit) {
            if (IsAvoided(&fruit->Owner())) continue;
            const float d = Flat(at, fruit->GetTransform().Position());
            if (d < bestDistance) {
                bestDistance = d;
                chosen = fruit;
            }
        }
    }
    if (!chosen) return false;
    // A full container turns away the slices that arrive at it: a fruit is
    // driven at only while its slices fit beside those still flying up.
    if (SliceRoom(_player) < SlicesOf(*chosen)) return false;
    _task.goal = AutopilotGoal::HARVEST;
    _task.object = &chosen->Owner();
    _task.point = chosen->GetTransform().Position();
    _task.reach = arriveRadius;
    return true;
}

int32_t Autopilot::SliceRoom(const StickmanController& _player) const {
    const ContainerScript* box = _player.container.Get();
    if (!box) return 0;
    int32_t room = _player.maxSlices - box->SliceCount();
    for (const SliceScript* s : GetScene().FindObjectsOfType<SliceScript>())
        if (!s->picked && s->container.Get() == box) --room;
    return room;
}

int32_t Autopilot::SlicesOf(const ItemScript& _fruit) {
    const SliceScript* pieces = _fruit.slice.Get();
    return pieces ? int32_t(pieces->Owner().GetComponentsInChildren<SliceScript>().size()) : 1;
}

bool Autopilot::IdleTask(StickmanController& _player, const Sight& _s, Task& _task) {
    const Vec3 at = _player.GetTransform().Position();
    _task.goal = AutopilotGoal::IDLE;
    _task.reach = arriveRadius;
    // Wait where products are coming out, else beside a stall.
    for (BlenderScript* machine : _s.machines) {
        ProductionScript* line = machine->Production();
        if (!machine->on || !line || !_s.Sells(line->GetType())) continue;
        _task.object = &machine->Owner();
        if (Same(AutopilotGoal::IDLE, _task.object)) {
            _task.point = destination;
            return true;
        }
        const Vec3 slot = line->SlotPosition(0);
        const GameObject* parent = line->Owner().Parent();
        _task.point = StandingPoint(_s, parent ? parent->GetTransform().TransformPoint(slot) : slot, lineReach, at);
        return true;
    }
    if (!_s.stalls.empty()) {
        StallScript* stall = _s.stalls.front();
        _task.object = &stall->Owner();
        _task.point = Same(AutopilotGoal::IDLE, _task.object) ? destination
                                                              : StandingPoint(_s, stall->GetTransform().Position(), stallReach, at);
        return true;
    }
    _task.point = at;
    return true;
}

// ---- spending ----

CanvasGroup* Autopilot::PanelOf(const Sight& _s, const GameObject& _spot) const {
    if (!_s.handler) return nullptr;
    // The panel that standing in a spot of this tag opens.
    if (_spot.Tag() == names::UPGRADE) return _s.handler->upgradeCanvas.Get();
    if (_spot.Tag() == names::WORKER_UPGRADE) return _s.handler->workerCanvas.Get();
    if (_spot.Tag() == names::FARM_UPGRADE) return _s.handler->farmCanvas.Get();
    return nullptr;
}

bool Autopilot::BestWish(StickmanController& _player, const Sight& _s, Wish& _wish) const {
    const Vec3 at = _player.GetTransform().Position();
    std::vector<Wish> wishes;
    for (BuildScript* zone : _s.zones) {
        if (IsAvoided(&zone->Owner())) continue;
        Wish w;
        if (UpgradeScript* upgrade = dynamic_cast<UpgradeScript*>(zone)) {
            if (upgrade->building || upgrade->level >= upgrade->maxLevel) continue;
            w.rank = 1;
        } else if (zone->built || zone->locked) {
            continue;
        }
        w.cost = zone->maxCapacity - zone->capacity;
        w.price = zone->maxCapacity;
        if (w.cost <= 0) continue;
        w.place = &zone->Owner();
        w.distance = Flat(at, TriggerCentre(zone->Owner()));
        wishes.push_back(w);
    }
    for (GameObject* spot : _s.spots) {
        if (IsAvoided(spot) || spot == leftSpot.Get()) continue;
        CanvasGroup* panel = PanelOf(_s, *spot);
        if (!panel) continue;
        for (Button* button : panel->Owner().GetComponentsInChildren<Button>()) {
            if (IsCloseButton(*button) || !button->interactable) continue;
            const int32_t price = ShownPrice(*button);
            if (price < 0) continue;
            Wish w;
            w.cost = w.price = price;
            w.rank = 2;
            w.place = spot;
            w.button = button;
            w.distance = Flat(at, TriggerCentre(*spot));
            wishes.push_back(w);
        }
    }
    if (wishes.empty()) return false;
    // A purchase wanted first is saved for before anything else.
    if (!firstPurchase.empty() && !firstBought) {
        for (const Wish& w : wishes) {
            if (w.button && w.button->operation == firstPurchase) {
                _wish = w;
                return true;
            }
        }
    }
    // The cheapest; at the same cost a building before a machine level before a panel purchase, then the nearest.
    _wish = *std::min_element(wishes.begin(), wishes.end(), [](const Wish& _a, const Wish& _b) {
        if (_a.cost != _b.cost) return _a.cost < _b.cost;
        if (_a.rank != _b.rank) return _a.rank < _b.rank;
        return _a.distance < _b.distance;
    });
    return true;
}

bool Autopilot::HandlePanel(StickmanController& _player, const Sight& _s) {
    if (CanvasGroup* fading = closing.Get(); fading && !fading->Owner().ActiveInHierarchy()) closing = nullptr;
    if (!_s.handler) return false;
    CanvasGroup* open = nullptr;
    for (CanvasGroup* panel :
         {_s.handler->upgradeCanvas.Get(), _s.handler->workerCanvas.Get(), _s.handler->farmCanvas.Get()})
        if (!open && panel && panel->Owner().ActiveInHierarchy() && panel != closing.Get()) open = panel;
    if (!open) {
        shownPanel = nullptr;
        return false;
    }
    const double now = Now();
    if (shownPanel.Get() != open) {
        shownPanel = open;
        shownAt = now;
        failedPresses = 0;
    }
    // A thumb waits until the panel has faded in, and does not press twice at once.
    if (open->alpha < 0.99f || now - std::max(shownAt, pressedAt) < double(pressDelay)) return true;

    Wish wish;
    if (BestWish(_player, _s, wish) && wish.button && wish.cost <= _player.coins && failedPresses < 2 &&
        IsUnder(wish.button->Owner(), open->Owner())) {
        const int32_t before = _player.coins;
        Press(*wish.button);
        failedPresses = _player.coins < before ? 0 : failedPresses + 1;
        progressAt = now;
        return true;
    }
    // Nothing more to buy here: close the panel, and do not come back before leaving the spot.
    for (GameObject* spot : _s.spots)
        if (PanelOf(_s, *spot) == open && Over(*spot, _player.GetTransform().Position(), kPlayerHalfSize)) leftSpot = spot;
    closing = open;
    for (Button* button : open->Owner().GetComponentsInChildren<Button>()) {
        if (IsCloseButton(*button)) {
            Press(*button);
            return true;
        }
    }
    return false;  // a panel without a close button stays open; the vehicle simply drives on
}

bool Autopilot::Press(Button& _button) {
    const bool done = _button.Press();
    if (_button.operation == firstPurchase) firstBought = true;
    ++presses;
    pressedAt = Now();
    if (pressListener) pressListener(_button.Owner().Path());
    return done;
}

// ---- places ----

GameObject* Autopilot::StockZoneOf(const BlenderScript& _machine) {
    for (Transform* child : _machine.GetTransform().Children()) {
        GameObject& zone = child->Owner();
        if (zone.Tag() != names::STOCK || !zone.ActiveInHierarchy()) continue;
        Vec3 centre, half;
        if (TriggerBox(zone, centre, half)) return &zone;
    }
    return nullptr;
}

Vec3 Autopilot::StandingPoint(const Sight& _s, const Vec3& _centre, float _radius, const Vec3& _from) const {
    // Rings of points around the centre; the nearest to the vehicle that is
    // drivable and outside every zone, so that standing there pays nothing by mistake.
    Vec3 best = _centre;
    float bestDistance = kInfinity;
    for (float fraction : {1.0f, 0.6f, 0.2f}) {
        const float r = _radius * fraction;
        for (int i = 0; i < 16; ++i) {
            const float angle = float(i) * 3.14159265f / 8.0f;
            const Vec3 p{_centre.x + r * std::cos(angle), _centre.y, _centre.z + r * std::sin(angle)};
            if ((map.Ready() && !map.IsFree(p)) || _s.InsideAnyZone(p)) continue;
            const float d = Flat(p, _from);
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
    }
    return best;
}

// ---- driving ----

void Autopilot::Begin(const Task& _task) {
    const double now = Now();
    goal = _task.goal;
    target = _task.object;
    destination = _task.point;
    waypoints.clear();
    standing = false;
    taskSince = now;
    progressAt = now;
    bestDistance = kInfinity;
    plannedAt = -1.0;
}

void Autopilot::Drive(StickmanController& _player, VirtualJoystick& _stick, const Task& _task, const Sight& _s) {
    const double now = Now();
    if (_task.goal != goal || _task.object != target.Get()) {
        Begin(_task);
        progressCount = ProgressCount(_player);
    } else if (Flat(_task.point, destination) > 1.0f) {
        destination = _task.point;
        plannedAt = -1.0;
    } else {
        destination = _task.point;
    }
    const Vec3 at = _player.GetTransform().Position();
    // The last corner of a path that ends short of the destination (inside a
    // building, off the ground) is as near as the vehicle gets.
    const bool asNearAsItGets = waypoints.size() == 1 && Flat(waypoints.front(), destination) > _task.reach &&
                                Flat(at, waypoints.front()) <= _task.reach;

    if (Flat(at, destination) <= _task.reach || asNearAsItGets) {
        Rest(_stick);
        if (!standing) progressAt = now;
        standing = true;
        waypoints.clear();
        // Standing on a fruit that was not cut: it cannot be cut from here.
        if (goal == AutopilotGoal::HARVEST) Avoid(target.Get(), kAvoidSeconds);
        return;
    }
    standing = false;
    if (_task.object && now - taskSince > double(giveUpSeconds)) {
        Avoid(_task.object, kAvoidSeconds);
        return;
    }
    if (plannedAt < 0.0 || now - plannedAt >= kReplanSeconds || waypoints.empty()) {
        // On the way elsewhere, the roller cuts what lies in the path: fruit whose
        // slices the container cannot take are driven round, or they are lost.
        std::vector<Vec3> keepOff;
        if (goal != AutopilotGoal::HARVEST) {
            const int32_t room = SliceRoom(_player);
            for (const ItemScript* fruit : _s.fruit)
                if (room < SlicesOf(*fruit)) keepOff.push_back(fruit->GetTransform().Position());
        }
        map.KeepOff(keepOff, fruitClearance);
        if (!map.Ready() || !map.FindPath(at, destination, waypoints)) waypoints.assign(1, destination);
        plannedAt = now;
        bestDistance = kInfinity;
    }
    while (waypoints.size() > 1 && Flat(at, waypoints.front()) <= kCornerReach) {
        waypoints.erase(waypoints.begin());
        bestDistance = kInfinity;
    }
    const Vec3 next = waypoints.front();
    const float d = Flat(at, next);
    if (d < bestDistance - kProgressStep) {
        bestDistance = d;
        progressAt = now;
    } else if (now - progressAt > kStuckSeconds) {
        // The vehicle does not get nearer (the shore, or a corner it cannot turn round).
        Avoid(_task.object, kAvoidSeconds);
        waypoints.clear();
        Rest(_stick);
        return;
    }
    Steer(_stick, at, next);
}

void Autopilot::Steer(VirtualJoystick& _stick, const Vec3& _from, const Vec3& _to) {
    Vec3 wanted{_to.x - _from.x, 0.0f, _to.z - _from.z};
    if (wanted.SqrLength() < 1e-8f) return;
    wanted = wanted.Normalized();
    const Vec2 held = _stick.Direction();
    if (held.SqrLength() > 0.25f) {
        const Vec3 heading = autopilot::WorldForStick(held).Normalized();
        if (Dot(heading, wanted) >= std::cos(steerTolerance * 3.14159265f / 180.0f)) return;
    }
    Vec2 s = autopilot::StickForWorld(wanted) * kStickScale;
    s.x = std::round(s.x * kStickSteps) / kStickSteps;
    s.y = std::round(s.y * kStickSteps) / kStickSteps;
    _stick.SetDirection(s);
}

void Autopilot::Rest(VirtualJoystick& _stick) {
    if (_stick.Direction().SqrLength() > 0.0f) _stick.SetDirection(Vec2{});
}

int32_t Autopilot::ProgressCount(StickmanController& _player) const {
    GameObject* object = target.Get();
    switch (goal) {
        case AutopilotGoal::FEED:
            return _player.container ? _player.container->SliceCount() : 0;
        case AutopilotGoal::PAY:
            if (BuildScript* zone = object ? object->GetComponent<BuildScript>() : nullptr) {
                const UpgradeScript* upgrade = dynamic_cast<UpgradeScript*>(zone);
                return zone->capacity + (upgrade ? 100000 * upgrade->level : 0);
            }
            return 0;
        case AutopilotGoal::UNLOAD:
        case AutopilotGoal::PICK_UP:
            return _player.GetSmoothies();
        default:
            return _player.coins;
    }
}

void Autopilot::Avoid(GameObject* _object, float _seconds) {
    if (!_object || IsAvoided(_object)) return;
    avoided.push_back(Ref<GameObject>(*_object));
    avoidedUntil.push_back(float(Now() + double(_seconds)));
}

bool Autopilot::IsAvoided(const GameObject* _object) const {
    if (!_object) return false;
    return std::any_of(avoided.begin(), avoided.end(), [&](const Ref<GameObject>& _r) { return _r.Get() == _object; });
}

}  // namespace orchard
