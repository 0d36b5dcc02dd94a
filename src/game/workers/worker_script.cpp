#include "game/workers/worker_script.h"

#include <algorithm>

#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/stall_script.h"
#include "platform/animation/animator.h"
#include "platform/core/vec2.h"
#include "platform/navigation/nav_agent.h"

namespace orchard {

namespace {
constexpr float kBaseSpeed = 5.5f;    // units per second at level 0
constexpr float kSpeedStep = 0.5f;    // units per second per level
constexpr float kTurnTime = 0.25f;    // seconds to face the stall
constexpr int32_t kColumnHeight = 10; // products per stack column
// Units: the stopping distance plus two agent radii (0.4 each), as near as a
// ring of workers pressing round one point lets each of them come.
constexpr float kContestReach = 1.0f;
// Units: how near a worker held off by another comes to it (their avoidance
// keeps them about two agent diameters, 0.8 each, apart).
constexpr float kTouchReach = 2.0f;
// Units beyond the stopping distance at a stall within which a worker may
// wait behind others that wait there.
constexpr float kQueueSlack = 2.5f;
}  // namespace

void WorkerScript::Fields(FieldVisitor& _v) {
    _v.Data("capacity", capacity, Between(1, 1000));
    _v.State("state", state);
    _v.State("workTimer", workTimer);
    _v.Data("maxWorkTimer", maxWorkTimer, Between(0, 1e6));
    _v.Data("offsetY", offsetY, Between(-1000, 1000));
    _v.Data("offsetZ", offsetZ, Between(-1000, 1000));
    _v.State("itemToPick", itemToPick);
    _v.State("stall", stall);
    _v.State("target", target);
    _v.Data("itemPlace", itemPlace);
    _v.State("items", items);
    _v.State("anim", anim);
    _v.State("ai", ai);
    _v.State("turned", turned);
    _v.State("queued", queued);
}

void WorkerScript::OnCreate() { Bind(); }

void WorkerScript::Bind() {
    if (!anim) anim = Owner().GetComponentInChildren<Animator>();
    if (!ai) ai = Owner().GetComponent<NavAgent>();
}

void WorkerScript::OnStart() {
    Bind();
    items.clear();
    stall = nullptr;
    state = WorkerStates::IDLE;
}

void WorkerScript::SetLevel(int32_t _level, int32_t _capacity) {
    Bind();  // also before the creation step, e.g. while a scene is still loading
    if (NavAgent* agent = ai.Get()) agent->SetSpeed(kBaseSpeed + kSpeedStep * static_cast<float>(_level));
    capacity = _capacity + 1;
}

bool WorkerScript::DestinationReached() const {
    const NavAgent* agent = ai.Get();
    if (!agent || agent->PathPending()) return false;
    // An agent that came within its stopping distance halts there and walks
    // again only once pushed clearly beyond it; pushed a little beyond by the
    // workers round it, it still stands where it arrived, so it has arrived.
    return agent->RemainingDistance() <= agent->StoppingDistance() || agent->HasArrived();
}

bool WorkerScript::HasItem(ItemType _type) const {
    return std::any_of(items.begin(), items.end(),
                       [&](const Ref<SmoothieScript>& _i) { return _i && _i->itemType == _type; });
}

Vec3 WorkerScript::StackOffset(int32_t _n) const {
    return {0.0f, offsetY * static_cast<float>(_n % kColumnHeight), offsetZ * static_cast<float>(_n / kColumnHeight)};
}

bool WorkerScript::CanDeliverTo(const StallScript& _stall) const {
    const std::vector<ItemType>& sold = _stall.GetItems();
    return std::any_of(sold.begin(), sold.end(), [&](ItemType _t) { return HasItem(_t); });
}

void WorkerScript::FindStation() {
    ForgetRemovedItems();
    queued = false;
    Vec3 here = GetTransform().Position();

    std::vector<StallScript*> stalls;
    for (StallScript* s : GetScene().FindObjectsOfType<StallScript>())
        if (s->HasSpace()) stalls.push_back(s);
    std::vector<ProductionScript*> lines;
    for (ProductionScript* l : GetScene().FindObjectsOfType<ProductionScript>())
        if (l->GetItem()) lines.push_back(l);

    if (stalls.empty()) return GoIdle();

    NavAgent* agent = ai.Get();
    if (static_cast<int32_t>(items.size()) < capacity && !lines.empty()) {
        // The nearest line; among equally near ones the later wins.
        ProductionScript* best = lines.front();
        for (ProductionScript* l : lines)
            if (Distance(here, l->GetTransform().Position()) <= Distance(here, best->GetTransform().Position()))
                best = l;
        itemToPick = best->GetItem();
        target = itemToPick->GetTransform().Position();
        state = WorkerStates::TAKING;
        turned = false;
        if (agent) {
            agent->SetStoppingDistance(kPickDistance);
            agent->Resume();
            agent->SetDestination(target);
        }
        workTimer = maxWorkTimer;
        return;
    }

    // Deliver: only a stall with room that sells a carried kind can take
    // anything, so only those are candidates (otherwise a worker could stand
    // for ever at a stall that takes none of its products).
    StallScript* chosen = nullptr;
    for (StallScript* s : stalls) {
        if (!CanDeliverTo(*s)) continue;
        if (!chosen || Distance(here, s->GetTransform().Position()) <= Distance(here, chosen->GetTransform().Position()))
            chosen = s;
    }
    if (!chosen) return GoIdle();

    stall = chosen;
    target = chosen->GetTransform().Position();
    turned = false;
    if (agent) {
        agent->SetStoppingDistance(kStallDistance);
        agent->SetDestination(target);
    }
    state = WorkerStates::GIVING;
    if (agent) agent->Resume();
    workTimer = maxWorkTimer;
}

bool WorkerScript::Contested(const SmoothieScript& _item) const {
    const float reach = kContestReach;
    const Vec3 at = _item.GetTransform().Position();
    auto near = [&](const WorkerScript& _w) {
        const Vec3 p = _w.GetTransform().Position();
        return Vec2(p.x - at.x, p.z - at.z).Length() <= reach;
    };
    if (!near(*this)) return false;
    for (WorkerScript* other : GetScene().FindObjectsOfType<WorkerScript>())
        if (other != this && other->state == WorkerStates::TAKING && other->itemToPick.Get() == &_item && near(*other))
            return true;
    return false;
}

bool WorkerScript::WaitsAt(const StallScript& _stall) const {
    return state == WorkerStates::GIVING && stall.Get() == &_stall && (queued || DestinationReached());
}

bool WorkerScript::QueuedAt(const StallScript& _stall) const {
    const NavAgent* agent = ai.Get();
    if (!agent || agent->PathPending() || agent->RemainingDistance() > agent->StoppingDistance() + kQueueSlack) return false;
    const Vec3 here = GetTransform().Position();
    for (WorkerScript* other : GetScene().FindObjectsOfType<WorkerScript>()) {
        if (other == this || !other->WaitsAt(_stall)) continue;
        const Vec3 p = other->GetTransform().Position();
        if (Vec2(p.x - here.x, p.z - here.z).Length() <= kTouchReach) return true;
    }
    return false;
}

void WorkerScript::GoIdle() {
    if (NavAgent* agent = ai.Get()) agent->Stop();
    state = WorkerStates::IDLE;
    workTimer = maxWorkTimer;
}

void WorkerScript::Update(float _dt) {
    ForgetRemovedItems();
    bool carrying = !items.empty();
    switch (state) {
        case WorkerStates::IDLE:
            Play(carrying ? "idle_hold" : "Idle");
            workTimer -= 60.0f * _dt;
            if (workTimer <= 0.0f) FindStation();
            break;

        case WorkerStates::TAKING: {
            SmoothieScript* item = itemToPick.Get();
            if (!item || item->state != ItemState::INACTIVE) {
                // Taken by the player or another worker: decide again after the wait
                // that began with the trip.
                if (NavAgent* agent = ai.Get()) agent->Stop();
                itemToPick = nullptr;
                state = WorkerStates::IDLE;
            } else if (DestinationReached() || Contested(*item)) {
                AddItem(*item);
                itemToPick = nullptr;
                FindStation();
            } else {
                Play("Run");
            }
            break;
        }

        case WorkerStates::GIVING: {
            StallScript* s = stall.Get();
            if (!s) {
                queued = false;
                FindStation();  // the stall left the scene: nothing to wait for
                break;
            }
            // Pressed against a worker that waits at the same stall, it waits
            // behind it: it would never get by to its stopping distance.
            queued = !DestinationReached() && QueuedAt(*s);
            if (!DestinationReached() && !queued) {
                turned = false;
                Play(carrying ? "RunHold" : "Run");
                break;
            }
            Play(carrying ? "idle_hold" : "Idle");
            // No distance left can also mean standing at the end of a path that
            // stops short of the stall (it stands off the walkable ground): as
            // near as the worker gets, so the wait runs there too.
            if (ai && ai->RemainingDistance() <= 0.0f && !ai->HasArrived()) break;
            if (!turned) {
                Vec3 here = GetTransform().Position();
                Tweens().LookAt(GetTransform(), Vec3(target.x, here.y, target.z), kTurnTime);
                turned = true;
            }
            workTimer -= 60.0f * _dt;
            if (workTimer <= 0.0f) {
                RemoveItem(*s);
                workTimer = maxWorkTimer;
            }
            break;
        }
    }
}

void WorkerScript::AddItem(SmoothieScript& _item) {
    GameObject& anchor = itemPlace ? *itemPlace : Owner();
    int32_t n = static_cast<int32_t>(items.size());
    _item.GetTransform().SetParent(&anchor.GetTransform(), true);
    _item.PickUp(anchor, StackOffset(n));
    items.push_back(_item);
}

void WorkerScript::RemoveItem(StallScript& _stall) {
    ForgetRemovedItems();
    if (_stall.GetItems().empty()) return;  // a stall that sells nothing takes nothing
    ItemType k = _stall.GetRandomItem();
    if (!HasItem(k)) return;
    if (!_stall.HasSpace()) {
        FindStation();
        return;
    }
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const Ref<SmoothieScript>& _i) { return _i && _i->itemType == k; });
    SmoothieScript& given = **it;
    items.erase(it);
    given.state = ItemState::PRODUCTION;
    _stall.AddItem(given);

    // Restack: each remaining product glides to the offset of its new index.
    std::vector<Ref<SmoothieScript>> rest = std::move(items);
    items.clear();
    for (const Ref<SmoothieScript>& r : rest)
        if (SmoothieScript* p = r.Get()) AddItem(*p);

    // The next product goes over after another full wait, but only if this
    // stall sells one of the kinds left; otherwise they are taken elsewhere.
    if (!items.empty() && CanDeliverTo(_stall))
        workTimer = maxWorkTimer;
    else
        FindStation();
}

void WorkerScript::Play(const char* _state) {
    if (Animator* a = anim.Get()) a->Play(_state);
}

void WorkerScript::ForgetRemovedItems() {
    std::erase_if(items, [](const Ref<SmoothieScript>& _r) { return !_r; });
}

}  // namespace orchard
