#include "tooling/guide_follower/guide_follower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "game/construction/upgrade_handler.h"
#include "game/core/item_state.h"
#include "game/core/scene_names.h"
#include "game/guide/guide.h"
#include "game/harvest/container_script.h"
#include "game/harvest/item_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/virtual_joystick.h"
#include "tooling/autopilot/stick_mapping.h"

namespace orchard {

namespace {
constexpr float kInfinity = std::numeric_limits<float>::max();
constexpr double kLookSeconds = 0.25;     // between two looks at the known places
constexpr float kFieldJoin = 3.5f;        // units: a fruit this near a known fruit place is on the same field
constexpr float kSamePlace = 0.5f;        // units within which two fruit places are one
constexpr size_t kMostFieldPlaces = 120;
constexpr float kLineNear = 6.0f;         // units from a known line point where waiting products are seen
constexpr float kPileNear = 4.0f;         // units from a known cash pile where its cash is seen
constexpr float kCollectNear = 12.0f;     // units within which any cash is worth collecting
constexpr int32_t kCollectAt = 5;         // cash objects on a farther pile before the trip
constexpr int32_t kFullMargin = 10;       // slices short of the limit that count as full
constexpr double kPressDelay = 0.6;       // seconds between two presses
constexpr double kPayHold = 2.5;          // seconds standing in a purchase's place before giving up on paying
constexpr double kPaySettle = 1.0;        // seconds after the wallet last went down that paying is over
constexpr float kPurchaseNear = 1.2f;     // units from a purchase's place within which its pointer counts as reached
constexpr double kTaskSeconds = 30.0;     // one task of the loop at most, then its place is left a while
constexpr double kStuckSeconds = 2.5;     // without getting nearer while driving
constexpr double kAvoidSeconds = 10.0;
constexpr float kCornerReach = 0.8f;
constexpr float kStickScale = 0.999f;

float Flat(const Vec3& _a, const Vec3& _b) { return std::hypot(_a.x - _b.x, _a.z - _b.z); }

bool StartsWith(const std::string& _s, std::string_view _prefix) { return std::string_view(_s).starts_with(_prefix); }

bool Contains(const std::string& _s, std::string_view _part) { return _s.find(_part) != std::string::npos; }

// A line naming a purchase: the onboarding's last step, or none (the pointer after it).
bool NamesPurchase(const std::string& _text) {
    return _text.empty() || StartsWith(_text, "Build") || StartsWith(_text, "Plant");
}

int32_t Slices(const StickmanController& _player) {
    const ContainerScript* c = _player.container.Get();
    return c ? c->SliceCount() : 0;
}

template <class T>
size_t NearestIndex(const std::vector<T>& _items, const Vec3& _from, auto&& _pointOf, auto&& _wanted) {
    size_t best = _items.size();
    float bestDistance = kInfinity;
    for (size_t i = 0; i < _items.size(); ++i) {
        if (!_wanted(_items[i])) continue;
        const float d = Flat(_from, _pointOf(_items[i]));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}
}  // namespace

double GuideFollower::Now() const { return scene.GetTime().time; }

const char* GuideFollower::Doing() const {
    switch (task) {
        case Task::FOLLOW: return "follow";
        case Task::PAY: return "pay";
        case Task::DELIVER: return "deliver";
        case Task::COLLECT: return "collect";
        case Task::PICK_UP: return "pick up";
        case Task::FEED: return "feed";
        case Task::HARVEST: return "harvest";
        case Task::WAIT: return "wait";
    }
    return "?";
}

// ---- what the guide shows ----

void GuideFollower::Learn(const Guide& _guide) {
    const GuideTarget& t = _guide.Target();
    const std::string& s = _guide.StepText();
    if (!t.shown || s.empty() || !t.button.empty()) return;
    const bool ice = Contains(s, "ice cream");
    auto near = [&](const auto& _list, float _within, auto&& _pointOf) {
        return std::any_of(_list.begin(), _list.end(), [&](const auto& _e) { return Flat(_pointOf(_e), t.point) < _within; });
    };
    auto spotPoint = [](const Spot& _s) { return _s.point; };
    auto point = [](const Vec3& _p) { return _p; };
    if (StartsWith(s, "Drive over the") || StartsWith(s, "Harvest the")) {
        LearnField(t.point);
    } else if (StartsWith(s, "Stop at the")) {
        if (!near(intakes, 2.0f, spotPoint)) intakes.push_back({t.point, ice ? ItemType::ICECREAM : ItemType::SMOOTHIE});
    } else if (StartsWith(s, "Pick up the")) {
        const ItemType kind = ice ? ItemType::ICECREAM : ItemType::SMOOTHIE;
        lastLineKind = kind;
        // The line's latest product shown stands for the line (the first may have been its machine).
        auto same = std::find_if(lines.begin(), lines.end(),
                                 [&](const Spot& _l) { return _l.kind == kind && Flat(_l.point, t.point) < kLineNear; });
        if (same != lines.end()) same->point = t.point;
        else lines.push_back({t.point, kind});
    } else if (StartsWith(s, "Bring")) {
        const ItemType kind = ice ? ItemType::ICECREAM : Contains(s, "smoothies") ? ItemType::SMOOTHIE : lastLineKind;
        if (!near(stalls, 3.0f, spotPoint)) stalls.push_back({t.point, kind});
    } else if (StartsWith(s, "Collect the cash")) {
        if (!near(cashPiles, 2.0f, point)) cashPiles.push_back(t.point);
    }
}

void GuideFollower::LearnField(const Vec3& _p) {
    for (std::vector<Vec3>& field : fields) {
        const bool on = std::any_of(field.begin(), field.end(), [&](const Vec3& _q) { return Flat(_p, _q) < kFieldJoin; });
        if (!on) continue;
        if (field.size() < kMostFieldPlaces &&
            std::none_of(field.begin(), field.end(), [&](const Vec3& _q) { return Flat(_p, _q) < kSamePlace; }))
            field.push_back(_p);
        return;
    }
    fields.push_back({_p});
}

// ---- what it sees at the places it knows ----

void GuideFollower::Look(const StickmanController& _player) {
    (void)_player;
    lookedAt = Now();
    sight = Sight();
    for (const ItemScript* fruit : scene.FindObjectsOfType<ItemScript>()) {
        const Vec3 p = fruit->GetTransform().Position();
        for (const std::vector<Vec3>& field : fields)
            if (std::any_of(field.begin(), field.end(), [&](const Vec3& _q) { return Flat(p, _q) < kFieldJoin; })) {
                sight.fruit.push_back(p);
                break;
            }
    }
    // Fruit next to known places make the field known further (the plot's rows as they grow).
    for (const Vec3& p : sight.fruit) LearnField(p);
    for (const SmoothieScript* product : scene.FindObjectsOfType<SmoothieScript>()) {
        if (product->state != ItemState::INACTIVE || !product->parent) continue;
        const Vec3 p = product->GetTransform().Position();
        if (std::any_of(lines.begin(), lines.end(), [&](const Spot& _l) { return Flat(p, _l.point) < kLineNear; }))
            sight.products.push_back({p, product->itemType});
    }
    sight.cash.assign(cashPiles.size(), 0);
    for (const CoinScript* coin : scene.FindObjectsOfType<CoinScript>()) {
        if (coin->picked || coin->locked) continue;
        const int pile = PileAt(coin->GetTransform().Position());
        if (pile >= 0) ++sight.cash[size_t(pile)];
    }
}

int GuideFollower::PileAt(const Vec3& _p) const {
    for (size_t i = 0; i < cashPiles.size(); ++i)
        if (Flat(_p, cashPiles[i]) < kPileNear) return int(i);
    return -1;
}

bool GuideFollower::Sells(ItemType _kind) const {
    return std::any_of(stalls.begin(), stalls.end(), [&](const Spot& _s) { return _s.kind == _kind; });
}

bool GuideFollower::Carries(const StickmanController& _player, ItemType _kind) const {
    return std::any_of(_player.items.begin(), _player.items.end(),
                       [&](const Ref<SmoothieScript>& _i) { return _i && _i->itemType == _kind; });
}

// ---- the frame ----

void GuideFollower::Act(const Guide& _guide, StickmanController& _player) {
    VirtualJoystick* stick = _player.joystick.Get();
    if (!stick) return;
    const double now = Now();
    if (_guide.Step() == GuideStep::DRAG) {
        stick->SetDirection({0.0f, 0.6f});  // the drag the hand shows
        return;
    }
    Learn(_guide);
    if (lookedAt < 0.0 || now - lookedAt >= kLookSeconds) Look(_player);
    if (_player.GetDollars() < walletBefore) paidAt = now;
    walletBefore = _player.GetDollars();
    if (_player.GetSmoothies() != carriedBefore) triedStalls.clear();
    carriedBefore = _player.GetSmoothies();
    std::erase_if(avoided, [&](const std::pair<Vec3, double>& _a) { return _a.second <= now; });

    const GuideTarget& t = _guide.Target();
    if (!t.button.empty()) {
        // A highlighted button on an open panel: pressed, as a thumb does.
        stick->SetDirection({});
        if (now - pressedAt > kPressDelay) {
            if (GameObject* o = scene.FindByPath(t.button))
                if (Button* b = o->GetComponent<Button>()) b->Press();
            pressedAt = now;
        }
        return;
    }
    Vec3 to;
    float reach = 0.0f;
    if (!Choose(_guide, _player, to, reach) || Drive(_player, to, reach)) {
        stick->SetDirection({});
        Stand(_player);
    } else {
        standingSince = -1.0;
    }
}

bool GuideFollower::Choose(const Guide& _guide, StickmanController& _player, Vec3& _to, float& _reach) {
    const double now = Now();
    const Vec3 at = _player.GetTransform().Position();
    const GuideTarget& t = _guide.Target();
    // Paying in: it stays while the wallet goes down, and a while for the payment to start.
    if (task == Task::PAY) {
        if (now < holdUntil || now - paidAt < kPaySettle) return false;
        // Nothing was paid and no panel opened (a spot opens its panel once a visit):
        // it drives on with its loop and comes back later.
        if (paidAt < taskSince && !PanelOpen(false)) Avoid(taskPoint, kAvoidSeconds);
        task = Task::WAIT;
    }
    if (PanelOpen(false)) {
        // Nothing on it is highlighted: closed.
        if (now - pressedAt > kPressDelay) PanelOpen(true);
        return false;
    }
    const bool purchase = NamesPurchase(_guide.StepText());
    if (t.shown && !(purchase && Avoided(t.point))) {
        if (purchase) {
            lastTarget = t.point;
            lastTargetAt = now;
        }
        if (purchase && Flat(at, t.point) <= t.reach * 0.8f) {
            Begin(Task::PAY, t.point);
            holdUntil = now + kPayHold;
            return false;
        }
        Begin(Task::FOLLOW, t.point);
        _to = t.point;
        _reach = t.reach * 0.8f;
        return true;
    }
    // The purchase's pointer goes once the vehicle is there: it pays in.
    if (lastTargetAt >= 0.0 && now - lastTargetAt < 0.5 && Flat(at, lastTarget) <= kPurchaseNear) {
        lastTargetAt = -1.0;
        Begin(Task::PAY, lastTarget);
        holdUntil = now + kPayHold;
        return false;
    }
    if (KeepLoop(_player, _to, _reach)) return true;
    return ChooseLoop(_player, _to, _reach);
}

void GuideFollower::Begin(Task _task, const Vec3& _point) {
    if (_task != task || Flat(_point, taskPoint) > 1.0f) {
        taskSince = Now();
        standCount = -1;
        standCountAt = Now();
    }
    task = _task;
    taskPoint = _point;
}

// ---- the learnt loop ----

bool GuideFollower::KeepLoop(StickmanController& _player, Vec3& _to, float& _reach) {
    const Vec3 at = _player.GetTransform().Position();
    if (Now() - taskSince > kTaskSeconds || Avoided(taskPoint)) {
        if (task != Task::WAIT && task != Task::FOLLOW) Avoid(taskPoint, kAvoidSeconds);
        return false;
    }
    switch (task) {
        case Task::DELIVER: {
            const bool tried = std::any_of(triedStalls.begin(), triedStalls.end(),
                                           [&](const Vec3& _s) { return Flat(_s, taskPoint) < 0.5f; });
            if (_player.GetSmoothies() == 0 || tried) return false;
            _to = taskPoint;
            _reach = 4.0f;
            return true;
        }
        case Task::COLLECT: {
            const int pile = PileAt(taskPoint);
            if (pile < 0 || sight.cash[size_t(pile)] == 0) return false;
            _to = taskPoint;
            _reach = 1.6f;
            return true;
        }
        case Task::PICK_UP: {
            if (!_player.EnoughLimit()) return false;
            const size_t i = NearestIndex(sight.products, at, [](const auto& _p) { return _p.first; },
                                          [&](const auto& _p) { return Sells(_p.second) && !Avoided(_p.first); });
            if (i == sight.products.size()) return false;
            taskPoint = sight.products[i].first;
            _to = taskPoint;
            _reach = 1.2f;
            return true;
        }
        case Task::FEED:
            if (Slices(_player) == 0) return false;
            _to = taskPoint;
            _reach = 0.45f;
            return true;
        case Task::HARVEST: {
            if (Slices(_player) + 4 >= _player.maxSlices) return false;
            // The same fruit until it is cut.
            const bool there = std::any_of(sight.fruit.begin(), sight.fruit.end(),
                                           [&](const Vec3& _f) { return Flat(_f, taskPoint) < 0.3f; });
            if (!there) return false;
            _to = taskPoint;
            _reach = 0.3f;
            return true;
        }
        default: return false;
    }
}

bool GuideFollower::ChooseLoop(StickmanController& _player, Vec3& _to, float& _reach) {
    const Vec3 at = _player.GetTransform().Position();
    auto spotPoint = [](const Spot& _s) { return _s.point; };
    auto go = [&](Task _task, const Vec3& _point, float _r) {
        Begin(_task, _point);
        _to = _point;
        _reach = _r;
        return true;
    };
    // What it carries, to a stall that sells it and has not turned it away.
    if (_player.GetSmoothies() > 0) {
        const size_t i = NearestIndex(stalls, at, spotPoint, [&](const Spot& _s) {
            return Carries(_player, _s.kind) && !Avoided(_s.point) &&
                   std::none_of(triedStalls.begin(), triedStalls.end(), [&](const Vec3& _t) { return Flat(_t, _s.point) < 0.5f; });
        });
        if (i < stalls.size()) return go(Task::DELIVER, stalls[i].point, 4.0f);
    }
    // Cash lying on a pile it knows: a pile worth the trip, or one close by.
    {
        size_t best = cashPiles.size();
        float bestDistance = kInfinity;
        for (size_t i = 0; i < cashPiles.size(); ++i) {
            const float d = Flat(at, cashPiles[i]);
            const int32_t n = i < sight.cash.size() ? sight.cash[i] : 0;
            if (n == 0 || Avoided(cashPiles[i]) || (n < kCollectAt && d > kCollectNear)) continue;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        if (best < cashPiles.size()) return go(Task::COLLECT, cashPiles[best], 1.6f);
    }
    // Products waiting at a line it knows, of a kind a stall it knows sells.
    if (_player.EnoughLimit()) {
        const size_t i = NearestIndex(sight.products, at, [](const auto& _p) { return _p.first; },
                                      [&](const auto& _p) { return Sells(_p.second) && !Avoided(_p.first); });
        if (i < sight.products.size()) return go(Task::PICK_UP, sight.products[i].first, 1.2f);
    }
    // A full container, or one with nothing left to cut, to an intake whose product a stall sells (in turn).
    const int32_t slices = Slices(_player);
    if (slices > 0 && (slices + kFullMargin >= _player.maxSlices || sight.fruit.empty())) {
        for (size_t k = 0; k < intakes.size(); ++k) {
            const size_t i = (nextIntake + k) % intakes.size();
            if (!Sells(intakes[i].kind) || Avoided(intakes[i].point)) continue;
            return go(Task::FEED, intakes[i].point, 0.45f);
        }
    }
    // The nearest fruit on a field it knows, while the container has room.
    if (slices + 4 < _player.maxSlices) {
        const size_t i = NearestIndex(sight.fruit, at, [](const Vec3& _p) { return _p; },
                                      [&](const Vec3& _p) { return !Avoided(_p); });
        if (i < sight.fruit.size()) return go(Task::HARVEST, sight.fruit[i], 0.3f);
    }
    // Beside a line, else a stall, until something comes.
    if (!lines.empty()) return go(Task::WAIT, lines.front().point, 2.5f);
    if (!stalls.empty()) return go(Task::WAIT, stalls.front().point, 4.0f);
    return false;
}

int32_t GuideFollower::TaskCount(const StickmanController& _player) const {
    switch (task) {
        case Task::FEED: return Slices(_player);
        case Task::DELIVER:
        case Task::PICK_UP: return _player.GetSmoothies();
        case Task::COLLECT: {
            const int pile = PileAt(taskPoint);
            return pile >= 0 && size_t(pile) < sight.cash.size() ? sight.cash[size_t(pile)] : 0;
        }
        default: return _player.GetDollars();
    }
}

void GuideFollower::Stand(StickmanController& _player) {
    const double now = Now();
    if (standingSince < 0.0) {
        standingSince = now;
        standCountAt = now;
        standCount = TaskCount(_player);
    }
    const int32_t count = TaskCount(_player);
    if (count != standCount) {
        standCount = count;
        standCountAt = now;
    }
    const double still = now - standCountAt;
    switch (task) {
        case Task::DELIVER:
            // The stall takes one a frame while it has room: nothing for a while, it takes no more.
            if (still > 0.8) triedStalls.push_back(taskPoint);
            break;
        case Task::COLLECT:
            if (still > 3.0) Avoid(taskPoint, 5.0);
            break;
        case Task::PICK_UP:
            if (still > 2.0) Avoid(taskPoint, 5.0);
            break;
        case Task::FEED:
            // The machine is full, or it does not take from here: the next intake.
            if (still > 2.5) {
                Avoid(taskPoint, 8.0);
                ++nextIntake;
            }
            if (Slices(_player) == 0) ++nextIntake;
            break;
        case Task::HARVEST:
            // Standing on a fruit that was not cut: it cannot be cut from here.
            if (still > 1.0) Avoid(taskPoint, 8.0);
            break;
        default: break;
    }
}

// ---- panels ----

bool GuideFollower::PanelOpen(bool _close) {
    if (!handlerLooked) {
        handler = scene.FindObjectOfType<UpgradeHandler>();
        handlerLooked = true;
    }
    if (!handler) return false;
    for (CanvasGroup* panel : {handler->upgradeCanvas.Get(), handler->workerCanvas.Get(), handler->farmCanvas.Get()}) {
        if (!panel || !panel->Owner().ActiveInHierarchy() || panel->alpha < 0.99f) continue;
        if (!_close) return true;
        for (Button* b : panel->Owner().GetComponentsInChildren<Button>())
            if (std::string_view(b->operation).starts_with("Close")) {
                b->Press();
                pressedAt = Now();
                return true;
            }
        return true;
    }
    return false;
}

// ---- driving ----

void GuideFollower::Avoid(const Vec3& _p, double _seconds) {
    if (!Avoided(_p)) avoided.push_back({_p, Now() + _seconds});
}

bool GuideFollower::Avoided(const Vec3& _p) const {
    return std::any_of(avoided.begin(), avoided.end(), [&](const std::pair<Vec3, double>& _a) { return Flat(_a.first, _p) < 0.5f; });
}

bool GuideFollower::Drive(StickmanController& _player, const Vec3& _to, float _reach) {
    const double now = Now();
    const Vec3 at = _player.GetTransform().Position();
    if (Flat(at, _to) <= _reach) return true;
    if (mapAt < 0.0 || now - mapAt > 2.0) {
        LayerMask ignored{0};
        for (int layer : {_player.Owner().Layer(), scene.LayerIndex("Slice"), scene.LayerIndex("UI")})
            if (layer >= 0) ignored.bits |= 1u << layer;
        DriveMap::Settings settings;
        settings.clearance = 1.8f;
        map.Scan(scene, scene.LayerIndex(names::LOCATION_LAYER), ignored, settings);
        mapAt = now;
        plannedAt = -1.0;
    }
    if (plannedAt < 0.0 || now - plannedAt > 1.0 || Flat(goal, _to) > 0.5f) {
        goal = _to;
        // With no room left, the fruit it sees is driven round: cut, its slices would be lost.
        std::vector<Vec3> keepOff;
        if (task != Task::HARVEST && Slices(_player) + 6 >= _player.maxSlices) keepOff = sight.fruit;
        map.KeepOff(keepOff, 2.5f);
        if (!map.Ready() || !map.FindPath(at, goal, path)) path.assign(1, goal);
        plannedAt = now;
        bestDistance = kInfinity;
        progressAt = now;
    }
    while (path.size() > 1 && Flat(at, path.front()) < kCornerReach) {
        path.erase(path.begin());
        bestDistance = kInfinity;
    }
    // The path's last corner short of a place inside a building is as near as it gets.
    if (path.size() == 1 && Flat(path.front(), _to) > _reach && Flat(at, path.front()) <= kCornerReach) return true;
    const Vec3 next = path.front();
    const float d = Flat(at, next);
    if (d < bestDistance - 0.3f) {
        bestDistance = d;
        progressAt = now;
    } else if (now - progressAt > kStuckSeconds && task != Task::FOLLOW) {
        Avoid(taskPoint, kAvoidSeconds);
        progressAt = now;
    }
    if (d < 1e-3f) return true;
    _player.joystick->SetDirection(autopilot::StickForWorld(Vec3{(next.x - at.x) / d, 0.0f, (next.z - at.z) / d}) * kStickScale);
    return false;
}

}  // namespace orchard
