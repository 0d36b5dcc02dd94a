/*
 * Leads a new player through the farm's loop one step at a time, then points at news and
 * affordable purchases. Update drives it: it compares the scene with the counts of the previous
 * frame to see whether the step or news is finished, refreshes its lists and picks a target when
 * needed, takes new counts, and draws the result. The chosen target, its text and its button are
 * shared state, written by the Choose methods and read by Show. The counts must be taken after the
 * comparisons, or no event would ever be noticed.
 */
#include "game/guide/guide.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "game/construction/build_script.h"
#include "game/construction/upgrade_handler.h"
#include "game/construction/upgrade_script.h"
#include "game/core/farm_tally.h"
#include "game/core/scene_names.h"
#include "game/guide/guide_purchase.h"
#include "game/guide/guide_reach.h"
#include "game/harvest/container_script.h"
#include "game/harvest/fruit_spawner.h"
#include "game/harvest/item_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/processing/production_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/coin_script.h"
#include "game/sales/stall_script.h"
#include "game/ui/farm_ending.h"
#include "game/ui/pause_panel.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/screen_ui.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/virtual_joystick.h"
#include "platform/ui/world_to_canvas.h"

namespace orchard {

namespace {
constexpr float kLookInterval = 1.0f;   // seconds of game time between looks round the scene
constexpr float kFadeRate = 4.0f;       // alpha per second of the place's pictures
constexpr float kDragDeadZone = 0.2f;   // stick deflection that counts as a drag
constexpr float kPi = 3.14159265f;
constexpr float kHideNear = 1.0f;       // units beyond the reach within which the arrow hides
// How near counts as there (GuideNews uses the same).
constexpr float kFruitReach = guide_reach::kFruit;
constexpr float kZoneReach = guide_reach::kZone;
constexpr float kProductReach = guide_reach::kProduct;
constexpr float kStallReach = guide_reach::kStall;
constexpr float kCashReach = guide_reach::kCash;

constexpr std::string_view kPanelTags[] = {names::UPGRADE, names::WORKER_UPGRADE, names::FARM_UPGRADE};

// Distance on the ground plane: height is left out, so a target that lies higher or lower than the
// vehicle can still count as reached.
float Flat(const Vec3& _a, const Vec3& _b) {
    const float dx = _a.x - _b.x, dz = _a.z - _b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The lists outlive the look that filled them, and an object may leave the scene in between. They
// therefore hold refs, which are tested before each use, and not raw pointers.
template <class T>
std::vector<Ref<T>> Refs(const std::vector<T*>& _found) {
    return std::vector<Ref<T>>(_found.begin(), _found.end());
}

// A null pointer counts as not live, so callers can pass a ref's Get() without testing it first.
bool Live(const Component* _c) { return _c && _c->Owner().ActiveInHierarchy(); }

// Steps without a line give an empty text, and Show keeps the banner hidden while the text is
// empty. The BUILD step gets its words from BuildText once a zone is found.
const char* StepLine(GuideStep _step) {
    switch (_step) {
        case GuideStep::HARVEST: return "Drive over the strawberries";
        case GuideStep::FEED: return "Stop at the blender";
        case GuideStep::PICK_UP: return "Pick up the smoothies";
        case GuideStep::DELIVER: return "Bring them to the stall";
        case GuideStep::COLLECT: return "Collect the cash";
        default: return "";
    }
}

// One carried product of a kind the stall sells is enough. With nothing carried the answer is
// false, so DELIVER then finds no stall.
bool SellsAny(const StallScript& _stall, const StickmanController& _player) {
    const std::vector<ItemType>& kinds = _stall.GetItems();
    for (const Ref<SmoothieScript>& item : _player.items)
        if (item && std::find(kinds.begin(), kinds.end(), item->itemType) != kinds.end()) return true;
    return false;
}
}  // namespace

// The step is the sole field visited as state. Counts, lists and targets are not listed here,
// because Update works them out again from the scene.
void Guide::Fields(FieldVisitor& _v) {
    _v.Data("dragHint", dragHint);
    _v.Data("hand", hand);
    _v.Data("handFrom", handFrom);
    _v.Data("handTo", handTo);
    // Show divides by this cycle, so its range starts above zero; pulsePeriod below is a divisor
    // too and has the same kind of lower bound.
    _v.Data("handCycle", handCycle, Between(0.2, 10));
    _v.Data("banner", banner);
    _v.Data("bannerText", bannerText);
    _v.Data("edgePointer", edgePointer);
    _v.Data("edgeMargin", edgeMargin, Between(0, 1000));
    _v.Data("topInset", topInset, Between(0, 2000));
    _v.Data("arrow", arrow);
    _v.Data("arrowAhead", arrowAhead, Between(0, 50));
    _v.Data("ring", ring);
    _v.Data("ringScale", ringScale, Between(0.01, 100));
    _v.Data("groundHeight", groundHeight, Between(-10, 10));
    _v.Data("pulsePeriod", pulsePeriod, Between(0.1, 10));
    _v.Data("skipButton", skipButton);
    _v.State("step", step);
}

// The step may come from saved state, so the drag hint and the skip button are set to match it
// here and not assumed to be at the beginning.
void Guide::OnStart() {
    lookNow = true;
    ShowDrag(step == GuideStep::DRAG);
    if (GameObject* b = skipButton.Get()) b->SetActive(Onboarding());
}

// Clearing counted makes the next Update take new counts before it tests anything. Without that, a
// change made before the jump could complete the new step at once.
void Guide::SetStep(GuideStep _step) {
    step = _step;
    lookNow = true;
    counted = false;
    news.Forget();
    newsShown = false;
}

// Does nothing once the onboarding is over. The hint and the button are switched off here
// directly, because Update hides the button only when a step completes by itself.
void Guide::Skip() {
    if (!Onboarding()) return;
    SetStep(GuideStep::DONE);
    ShowDrag(false);
    if (GameObject* b = skipButton.Get()) b->SetActive(false);
}

// The current controller may belong to another scene that is alive at the same time, so its scene
// is compared and this scene is searched if they differ. The result can be null, and Update then
// does nothing but advance the clock.
StickmanController* Guide::Player() const {
    StickmanController* p = StickmanController::Current();
    if (!p || &p->GetScene() != &GetScene()) p = GetScene().FindObjectOfType<StickmanController>();
    return p;
}

void Guide::Update(float _dt) {
    clock += _dt;
    StickmanController* player = Player();
    if (!player) return;
    // Events are read every frame from counts that are cheap to take; a look
    // round the scene walks it and comes once a second or when something changed.
    // The counts are taken before the first look at them (a resumed farm starts with its own).
    if (!counted) {
        // The look must come first: TakeCounts sums over the machine and zone lists that LookRound
        // fills.
        LookRound(*player);
        TakeCounts(*player);
        counted = true;
        Choose(*player);
    }
    // Compares the present with the counts of the previous frame, so it must run before TakeCounts
    // below. For example, with carried at 2 and three products now on the vehicle, PICK_UP is
    // done.
    if (StepDone(*player)) {
        // Steps follow the order of the enum values. StepDone answers false for DONE, so the
        // increment stops there.
        step = GuideStep(int32_t(step) + 1);
        lookNow = true;
        if (!Onboarding())
            if (GameObject* b = skipButton.Get()) b->SetActive(false);
    }
    if (newsShown && NewsSeen(*player)) EndNews();
    sinceLook += _dt;
    // A ref with an index that tests false once had an object which is now gone. That case gets a
    // new target in this frame and doesn't wait for the interval.
    if (lookNow || sinceLook >= kLookInterval || (targetObject.index != 0 && !targetObject)) {
        LookRound(*player);
        Choose(*player);
    }
    // Comes after the look so that the sums cover the refreshed lists. If it came before, a newly
    // found machine that already holds slices would look like a feeding on the next frame.
    TakeCounts(*player);
    Show(*player, _dt);
    // Visitors' bubbles are added under the same canvas as they come: the guide's
    // pictures stay over them, and under the ending's card and the pause panel while they show.
    const PausePanel* pause = PausePanel::Current();
    // A pause panel of another live scene must not affect this one, so its scene is compared
    // before its open state is used.
    const bool paused = pause && &pause->GetScene() == &GetScene() && pause->IsOpen();
    if (const CanvasGroup* b = banner.Get())
        if (Transform* root = b->GetTransform().Parent(); root && !paused && !(ending && ending->CardShown()))
            root->SetAsLastSibling();
}

// Rebuilds every list from the scene and restarts the interval. Choose and TakeCounts work from
// these lists, so objects that appear later are unknown to them until the next look.
void Guide::LookRound(StickmanController& _player) {
    const Scene& scene = GetScene();
    sinceLook = 0.0f;
    lookNow = false;
    const std::vector<StallScript*> foundStalls = scene.FindObjectsOfType<StallScript>();
    const std::vector<BlenderScript*> foundMachines = scene.FindObjectsOfType<BlenderScript>();
    stalls = Refs(foundStalls);
    machines = Refs(foundMachines);
    zones = Refs(scene.FindObjectsOfType<BuildScript>());
    spots.clear();
    for (std::string_view tag : kPanelTags)
        for (GameObject* spot : scene.FindAllWithTag(tag))
            if (spot->ActiveInHierarchy()) spots.push_back(Ref<GameObject>(*spot));
    handler = scene.FindObjectOfType<UpgradeHandler>();
    ending = scene.FindObjectOfType<FarmEnding>();
    news.Look(scene.FindObjectsOfType<FruitSpawner>(), foundMachines, foundStalls);
    nearestFruit = nullptr;
    // The search walks all fruit, so it runs just for the steps that can use the result. PICK_UP
    // is one of them because ChooseFeeding may send the player back to the fruit when nothing is
    // being made.
    if (step == GuideStep::HARVEST || step == GuideStep::PICK_UP) {
        const Vec3 at = _player.GetTransform().Position();
        float best = std::numeric_limits<float>::max();
        for (ItemScript* fruit : scene.FindObjectsOfType<ItemScript>()) {
            const float d = Flat(at, fruit->GetTransform().Position());
            if (d < best) {
                best = d;
                nearestFruit = fruit;
            }
        }
    }
}

// Stores the baselines that StepDone and NewsSeen compare with. Missing objects count as zero: a
// vehicle without a container has no slices, and a scene without a tally has no coins, in which
// case the wallet is compared instead.
void Guide::TakeCounts(StickmanController& _player) {
    machineSlices = 0;
    for (const Ref<BlenderScript>& m : machines)
        if (m) machineSlices += m->SliceCount();
    paidIn = PaidIntoZones();
    carried = _player.GetSmoothies();
    wallet = _player.GetDollars();
    const ContainerScript* c = _player.container.Get();
    sliceCount = c ? c->SliceCount() : 0;
    const FarmTally* tally = FarmTally::In(GetScene());
    cashCoins = tally ? tally->coinsEarned : 0;
}

int64_t Guide::PaidIntoZones() const {
    int64_t sum = 0;  // many zones each holding up to a million would overflow 32 bits
    // Upgrade zones derive from the build zone class and so are in the same list. They are left
    // out here, so paying into one doesn't complete the BUILD step.
    for (const Ref<BuildScript>& z : zones)
        if (z && !dynamic_cast<const UpgradeScript*>(z.Get())) sum += z->capacity;
    return sum;
}

// Tells whether the event that ends the current step has happened since the last TakeCounts. The
// totals cover the whole scene, so feeding a machine other than the one pointed at counts as well.
bool Guide::StepDone(StickmanController& _player) {
    switch (step) {
        case GuideStep::DRAG: {
            // This test needs no baseline: the stick's present deflection decides. Without a
            // joystick the step stays as it is until Skip or SetStep changes it.
            const VirtualJoystick* stick = _player.joystick.Get();
            return stick && stick->Direction().Length() > kDragDeadZone;
        }
        case GuideStep::HARVEST: {
            const ContainerScript* c = _player.container.Get();
            return c && c->SliceCount() > sliceCount;
        }
        case GuideStep::FEED: {
            int32_t now = 0;
            for (const Ref<BlenderScript>& m : machines)
                if (m) now += m->SliceCount();
            return now > machineSlices;
        }
        case GuideStep::PICK_UP: return _player.GetSmoothies() > carried;
        // The stack only shrinks when the player hands a product to a stall.
        case GuideStep::DELIVER: return _player.GetSmoothies() < carried;
        // Coins that cash brought; the wallet itself where the scene keeps no tally.
        case GuideStep::COLLECT: {
            const FarmTally* tally = FarmTally::In(GetScene());
            return tally ? tally->coinsEarned > cashCoins : _player.GetDollars() > wallet;
        }
        // Any payment is enough; the zone needn't be paid in full. A rise from 0 to 10 already
        // ends the onboarding.
        case GuideStep::BUILD: return PaidIntoZones() > paidIn;
        case GuideStep::DONE: return false;
    }
    return false;
}

// The count matters for the two stall types alone. With exactly one live stall selling that
// product the text speaks of a second one; with none, or with two or more, it is the general line.
std::string Guide::BuildText(const BuildScript& _zone, int32_t _stallsOfItsKind) {
    switch (_zone.GetType()) {
        case BuildType::SMOOTHIESTALL:
            return _stallsOfItsKind == 1 ? "Build a second stall" : "Build a smoothie stall";
        case BuildType::ICECREAMSTALL:
            return _stallsOfItsKind == 1 ? "Build a second stall" : "Build the ice cream stall";
        case BuildType::ICECREAMMACHINE: return "Build the ice cream machine";
        case BuildType::RASP: return "Plant the raspberries";
        case BuildType::CHERRY: return "Plant the cherries";
        case BuildType::PLUM: return "Plant the plums";
    }
    return "Build here";
}

// Looks at the direct children of live machines that carry the stock tag, and measures to the
// middle of their trigger. Returns null if no machine has an active one.
GameObject* Guide::NearestIntake(const Vec3& _from) const {
    GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const Ref<BlenderScript>& m : machines) {
        if (!Live(m.Get())) continue;
        for (Transform* child : m->GetTransform().Children()) {
            GameObject& zone = child->Owner();
            if (zone.Tag() != names::STOCK || !zone.ActiveInHierarchy()) continue;
            const float d = Flat(_from, TriggerMiddle(zone));
            if (d < best) {
                best = d;
                nearest = &zone;
            }
        }
    }
    return nearest;
}

// True while a product can still be expected: a live machine with a production line is switched
// on, holds slices, has a target count above zero, or has entries in its line's item list. Choose
// uses this to tell waiting at the machine from starting the loop again.
bool Guide::Making() const {
    for (const Ref<BlenderScript>& m : machines) {
        const ProductionScript* line = Live(m.Get()) ? m->Production() : nullptr;
        if (line && (m->on || m->SliceCount() > 0 || line->targetCount > 0 || !line->items.empty())) return true;
    }
    return false;
}

// Chooses between the first two parts of the loop by what the vehicle carries: slices go to an
// intake, otherwise the nearest fruit is next. With neither, the object, reach and text keep the
// values that Choose gave them.
void Guide::ChooseFeeding(StickmanController& _player, GameObject*& _object, float& _reach) {
    const ContainerScript* c = _player.container.Get();
    if (c && c->SliceCount() > 0) {
        _object = NearestIntake(_player.GetTransform().Position());
        _reach = kZoneReach;
        text = StepLine(GuideStep::FEED);
    } else if (ItemScript* fruit = nearestFruit.Get()) {
        _object = &fruit->Owner();
        _reach = kFruitReach;
        text = StepLine(GuideStep::HARVEST);
    }
}

// Picks the object to point at and the text for the current step. The step's standard line is set
// first, and cases that know better replace it. If no object is found, the text still stands but
// no place is marked.
void Guide::Choose(StickmanController& _player) {
    GuideTarget next;
    GameObject* object = nullptr;
    text = StepLine(step);
    const Vec3 at = _player.GetTransform().Position();
    // Takes the condition as a parameter so that DELIVER and COLLECT share one search. Stalls that
    // are gone or inactive are skipped before the condition is called, so it may use its argument
    // freely.
    auto nearestStall = [&](auto&& _wanted) -> StallScript* {
        StallScript* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (const Ref<StallScript>& s : stalls) {
            if (!Live(s.Get()) || !_wanted(*s)) continue;
            const float d = Flat(at, s->GetTransform().Position());
            if (d < bestDistance) {
                bestDistance = d;
                best = s.Get();
            }
        }
        return best;
    };
    switch (step) {
        case GuideStep::DRAG:
        case GuideStep::DONE: break;
        case GuideStep::HARVEST:
            if (ItemScript* fruit = nearestFruit.Get()) {
                object = &fruit->Owner();
                next.reach = kFruitReach;
            }
            break;
        case GuideStep::FEED:
            object = NearestIntake(at);
            next.reach = kZoneReach;
            break;
        case GuideStep::PICK_UP: {
            // The product nearest the vehicle; before the first, the machine making them.
            float best = std::numeric_limits<float>::max();
            GameObject* making = nullptr;
            for (const Ref<BlenderScript>& m : machines) {
                const ProductionScript* line = Live(m.Get()) ? m->Production() : nullptr;
                if (!line) continue;
                // The first machine with a line serves as a fallback, and a busy one replaces it.
                // With an idle, a busy and another idle machine in the list, the busy one is kept;
                // of several busy ones, the last.
                if (m->on || line->targetCount > 0 || !making) making = &m->Owner();
                for (const Ref<SmoothieScript>& p : line->items) {
                    if (!p) continue;
                    const float d = Flat(at, p->GetTransform().Position());
                    if (d < best) {
                        best = d;
                        object = &p->Owner();
                    }
                }
            }
            next.reach = kProductReach;
            if (!object && !Making()) {
                // Nothing on a line and nothing coming: the loop's first steps again, the step stays.
                ChooseFeeding(_player, object, next.reach);
                break;
            }
            if (!object) object = making;
            break;
        }
        case GuideStep::DELIVER:
            if (StallScript* s = nearestStall([&](const StallScript& _s) { return SellsAny(_s, _player); }))
                object = &s->Owner();
            next.reach = kStallReach;
            break;
        case GuideStep::COLLECT: {
            StallScript* s = nearestStall([](const StallScript& _s) {
                return std::any_of(_s.money.begin(), _s.money.end(),
                                   [](const Ref<CoinScript>& _c) { return _c && !_c->picked; });
            });
            // No stall has cash waiting, so the nearest one is shown as the place where it will
            // appear.
            if (!s) s = nearestStall([](const StallScript&) { return true; });
            if (s) object = s->moneyPoint ? s->moneyPoint.Get() : &s->Owner();
            next.reach = kCashReach;
            break;
        }
        case GuideStep::BUILD: {
            // The cheapest unlocked build zone, whatever the wallet holds.
            BuildScript* best = nullptr;
            for (const Ref<BuildScript>& z : zones) {
                if (!Live(z.Get()) || z->built || z->locked || dynamic_cast<const UpgradeScript*>(z.Get())) continue;
                // What remains to be paid decides, not the full price: a zone of 500 with 450 paid
                // costs 50 and wins over an untouched zone of 100. On a tie the earlier one in the
                // list stays.
                const int32_t cost = z->maxCapacity - z->capacity;
                if (!best || cost < best->maxCapacity - best->capacity) best = z.Get();
            }
            if (best) {
                object = &best->Owner();
                // Counts the live stalls that sell what this zone's stall would sell. For zones
                // that aren't stalls the number is meaningless, and BuildText ignores it.
                const int32_t kind = std::count_if(stalls.begin(), stalls.end(), [&](const Ref<StallScript>& _s) {
                    if (!Live(_s.Get())) return false;
                    const ItemType sold =
                        best->GetType() == BuildType::ICECREAMSTALL ? ItemType::ICECREAM : ItemType::SMOOTHIE;
                    const std::vector<ItemType>& kinds = _s->GetItems();
                    return std::find(kinds.begin(), kinds.end(), sold) != kinds.end();
                });
                text = BuildText(*best, kind);
            }
            next.reach = kZoneReach;
            break;
        }
    }
    // News comes before purchases. Both methods write the shared target themselves, so the
    // assignments in the other branch must not run after them.
    if (step == GuideStep::DONE) {
        if (!ChooseNews(_player)) ChoosePurchase(_player);
    } else {
        targetObject = object;
        targetButton = nullptr;
        if (object) {
            next.shown = true;
            // Build zones and intakes are aimed at the middle of their trigger, other objects at
            // their position. Show makes the same distinction and leaves trigger points alone when
            // it follows a moving target.
            next.point = object->GetComponent<BuildScript>() || object->Tag() == names::STOCK ? TriggerMiddle(*object)
                                                                                                : object->GetTransform().Position();
        }
        current = next;
    }
}

// Takes the next ready item that has a place. An item without one is reported as done so that
// Ready can move on to another. Returns false when none is left, and Choose then turns to
// purchases.
bool Guide::ChooseNews(StickmanController& _player) {
    newsShown = false;
    for (const GuideNews::Item* item = news.Ready(); item; item = news.Ready()) {
        GuideNews::Place place;
        if (!GuideNews::PlaceOf(*item, _player.GetTransform().Position(), place)) {
            news.Done(*item);  // gone, or nothing to point at
            continue;
        }
        // The item is copied because NewsSeen and EndNews need it in later frames, after this
        // pointer may have stopped being valid.
        newsItem = *item;
        newsShown = true;
        targetObject = place.object;
        targetButton = nullptr;
        current = GuideTarget();
        current.shown = true;
        current.point = place.object->Tag() == names::STOCK ? TriggerMiddle(*place.object) : place.object->GetTransform().Position();
        current.reach = place.reach;
        text = place.text;
        return true;
    }
    return false;
}

// News ends through the same events as the matching steps, measured against the same counts. It
// must therefore also run before TakeCounts in Update.
bool Guide::NewsSeen(StickmanController& _player) const {
    switch (newsItem.kind) {
        case GuideNews::Kind::PLOT: {
            const ContainerScript* c = _player.container.Get();
            return c && c->SliceCount() > sliceCount;
        }
        case GuideNews::Kind::MACHINE: {
            int32_t now = 0;
            for (const Ref<BlenderScript>& m : machines)
                if (m) now += m->SliceCount();
            return now > machineSlices;
        }
        case GuideNews::Kind::LINE: return _player.GetSmoothies() > carried;
        case GuideNews::Kind::STALL: return _player.GetSmoothies() < carried;
        case GuideNews::Kind::CASH: {
            const FarmTally* tally = FarmTally::In(GetScene());
            return tally ? tally->coinsEarned > cashCoins : _player.GetDollars() > wallet;
        }
    }
    return false;
}

// Reports the item as done and clears everything that pointed at it. Called from Update, the look
// it requests follows in the same frame; called from Show, it comes with the next Update.
void Guide::EndNews() {
    news.Done(newsItem);
    newsShown = false;
    current = GuideTarget();
    targetObject = nullptr;
    targetButton = nullptr;
    text.clear();
    lookNow = true;
}

// The target is cleared before the search, so nothing is marked when the wallet can't pay for
// anything. The text stays empty from Choose, which keeps the banner hidden: a purchase is shown
// by its place or button alone.
void Guide::ChoosePurchase(StickmanController& _player) {
    std::vector<BuildScript*> liveZones;
    for (const Ref<BuildScript>& z : zones)
        if (Live(z.Get())) liveZones.push_back(z.Get());
    std::vector<GameObject*> liveSpots;
    for (const Ref<GameObject>& s : spots)
        if (GameObject* o = s.Get(); o && o->ActiveInHierarchy()) liveSpots.push_back(o);
    GuidePurchase purchase;
    current = GuideTarget();
    targetObject = nullptr;
    targetButton = nullptr;
    if (!CheapestAffordable(liveZones, liveSpots, handler.Get(), _player.GetDollars(),
                            _player.GetTransform().Position(), purchase))
        return;
    targetObject = purchase.place;
    targetButton = purchase.button;
    current.shown = true;
    current.point = purchase.point;
    current.reach = kZoneReach;
}

void Guide::Show(StickmanController& _player, float _dt) {
    ShowDrag(step == GuideStep::DRAG);
    if (step == GuideStep::DRAG) {
        // The hand rests until 0.15 of the cycle, travels until 0.75 and rests again. With a cycle
        // of 2 seconds and the clock at 5, the phase is 0.5, move is about 0.58 and the eased
        // value about 0.62 of the way.
        const float phase = std::fmod(clock, handCycle) / handCycle;
        const float move = std::clamp((phase - 0.15f) / 0.6f, 0.0f, 1.0f);
        const float eased = move * move * (3.0f - 2.0f * move);
        if (GameObject* h = hand.Get()) {
            h->GetTransform().SetLocalPosition(
                Vec3{handFrom.x + (handTo.x - handFrom.x) * eased, handFrom.y + (handTo.y - handFrom.y) * eased, 0.0f});
            // Pressed down (smaller) while it drags, lifted before and after.
            const float press = move > 0.0f && move < 1.0f ? 0.9f : 1.0f;
            h->GetTransform().SetLocalScale(Vec3{press, press, 1.0f});
            if (UiImage* image = h->GetComponent<UiImage>())
                image->color.a = std::clamp(std::min(phase / 0.1f, (1.0f - phase) / 0.12f), 0.0f, 1.0f);
        }
    }
    // A target's place follows a moving object (a product is picked, a fruit stays).
    if (GameObject* o = targetObject.Get(); o && current.shown && (step != GuideStep::DONE || newsShown) &&
                                             !o->GetComponent<BuildScript>() && o->Tag() != names::STOCK)
        current.point = o->GetTransform().Position();
    if (CanvasGroup* b = banner.Get()) {
        const bool on = ((Onboarding() && step != GuideStep::DRAG) || newsShown) && !text.empty();
        b->Owner().SetActive(on);
        if (on)
            if (Text* t = bannerText.Get()) t->SetText(text);
    }
    // A panel purchase: once the panel is open, its button is highlighted instead of the place.
    Button* button = nullptr;
    if (Button* tb = targetButton.Get(); tb && tb->Owner().ActiveInHierarchy()) {
        const CanvasGroup* panel = nullptr;
        // Climbs from the button itself to the nearest canvas group and takes its alpha as the
        // sign that the panel is open. A button with no such group above it is never highlighted.
        for (Transform* t = &tb->GetTransform(); t && !panel; t = t->Parent())
            panel = t->Owner().GetComponent<CanvasGroup>();
        if (panel && panel->alpha > 0.5f) button = tb;
    }
    current.button = button ? button->Owner().Path() : std::string();
    ShowButton(button);
    // Worked out before EndNews, which resets the current target and with it the point and reach
    // used here.
    const bool there = current.shown && Flat(_player.GetTransform().Position(), current.point) <= current.reach;
    // After the onboarding news and a purchase's pointer go once the player is there.
    if (newsShown && there) EndNews();
    else if (step == GuideStep::DONE && current.shown && (there || button)) {
        // With the panel open the target is kept, so its button goes on pulsing. On arrival
        // without an open panel it is dropped, and the next Choose may pick it again.
        current.shown = button != nullptr;
        if (!button) {
            targetObject = nullptr;
            targetButton = nullptr;
        }
    }
    ShowPlace(_player, current.shown && current.button.empty(), _dt);
}

void Guide::ShowDrag(bool _on) {
    if (CanvasGroup* d = dragHint.Get()) d->Owner().SetActive(_on);
}

// The button that pulsed before is set back to normal size when another one or none takes over;
// otherwise it would stay at whatever size the pulse had reached. The pulse runs between 1 and
// 1.07.
void Guide::ShowButton(Button* _button) {
    GameObject* old = pulsedButton.Get();
    if (old && (!_button || old != &_button->Owner())) old->GetTransform().SetLocalScale(Vec3{1.0f, 1.0f, 1.0f});
    pulsedButton = _button ? &_button->Owner() : nullptr;
    if (!_button) return;
    const float s = 1.0f + 0.07f * (0.5f + 0.5f * std::sin(clock * 2.0f * kPi / pulsePeriod));
    _button->GetTransform().SetLocalScale(Vec3{s, s, 1.0f});
}

// Changes the alpha of the sprites alone and leaves their colours as they are. A null object is
// allowed.
void Guide::SetWorldAlpha(GameObject* _object, float _alpha) {
    if (!_object) return;
    for (SpriteRenderer* s : _object->GetComponentsInChildren<SpriteRenderer>()) s->color.a = _alpha;
}

// Fades the ring, arrow and edge pointer together. At a rate of 4 per second a full fade takes a
// quarter of a second, and the objects are switched off only when it has ended.
void Guide::ShowPlace(StickmanController& _player, bool _on, float _dt) {
    placeAlpha = std::clamp(placeAlpha + (_on ? kFadeRate : -kFadeRate) * _dt, 0.0f, 1.0f);
    GameObject* a = arrow.Get();
    GameObject* r = ring.Get();
    GameObject* e = edgePointer.Get();
    if (placeAlpha <= 0.0f) {
        for (GameObject* o : {a, r, e})
            if (o) o->SetActive(false);
        return;
    }
    const Vec3 from = _player.GetTransform().Position();
    const Vec3 to = current.point;
    const float distance = Flat(from, to);
    const float pulse = 0.5f + 0.5f * std::sin(clock * 2.0f * kPi / pulsePeriod);

    // On screen: where the camera sees the target, inside the canvas less the margin.
    bool onScreen = true;
    Vec2 canvasPoint;
    Vec2 half;
    // Without a sized screen or a main canvas the target counts as on screen, so the edge pointer
    // stays off and the arrow can still show.
    if (ScreenUi* ui = GetScene().FindSystem<ScreenUi>(); ui && ui->ScreenSizeSet()) {
        if (const Canvas* canvas = ui->MainCanvas()) {
            half = canvas->CanvasSize(ui->ScreenSize()) * 0.5f;
            bool inFront = false;
            canvasPoint = WorldToCanvas(GetScene(), to, &inFront);
            // Canvas points are measured from the middle. With a half size of 540 by 960, a margin
            // of 100 and an inset of 200, x may reach 490 to either side and y may run from -910
            // to 760.
            onScreen = inFront && std::fabs(canvasPoint.x) <= half.x - edgeMargin * 0.5f &&
                       canvasPoint.y >= -half.y + edgeMargin * 0.5f && canvasPoint.y <= half.y - topInset;
            if (!inFront) canvasPoint = Vec2{-canvasPoint.x, -canvasPoint.y};
        }
    }
    if (r) {
        r->SetActive(true);
        r->GetTransform().SetPosition(Vec3{to.x, groundHeight, to.z});
        // The ring grows with the reach: with a ringScale of 1 and a reach of 2 it is 1.4,
        // swelling to about 1.57 at the top of the pulse.
        const float s = ringScale * (1.0f + 0.2f * current.reach) * (1.0f + 0.12f * pulse);
        r->GetTransform().SetLocalScale(Vec3{s, s, s});
        SetWorldAlpha(r, placeAlpha * (0.7f + 0.3f * pulse));
    }
    if (a) {
        // Besides hiding the arrow near the target, this keeps the divisor below above 1 for any
        // reach of zero or more, so the direction is defined.
        const bool show = onScreen && distance > current.reach + kHideNear;
        a->SetActive(show);
        if (show) {
            const Vec3 dir{(to.x - from.x) / distance, 0.0f, (to.z - from.z) / distance};
            // Never beyond the target; bobbing along its direction.
            const float along = std::min(arrowAhead, distance * 0.5f) + 0.35f * pulse;
            // The small lift puts the arrow just above the ring, which lies at groundHeight
            // itself.
            a->GetTransform().SetPosition(Vec3{from.x + dir.x * along, groundHeight + 0.02f, from.z + dir.z * along});
            // The tilt of 90 degrees lays the picture flat, and the second angle turns it: 0 for a
            // target along +z, 90 for one along +x.
            a->GetTransform().SetEuler(Vec3{90.0f, std::atan2(dir.x, dir.z) * 180.0f / kPi, 0.0f});
            SetWorldAlpha(a, placeAlpha);
        }
    }
    if (e) {
        e->SetActive(!onScreen);
        if (!onScreen) {
            // Along the line from the screen's middle towards the target, kept inside the margin.
            const float len = std::max(1e-3f, std::sqrt(canvasPoint.x * canvasPoint.x + canvasPoint.y * canvasPoint.y));
            const Vec2 d{canvasPoint.x / len, canvasPoint.y / len};
            const float hx = std::max(1.0f, half.x - edgeMargin);
            const float hy = std::max(1.0f, half.y - (d.y > 0.0f ? std::max(edgeMargin, topInset + 0.5f * edgeMargin) : edgeMargin));
            // The nearer of the two borders along d decides. With a half size of 540 by 960, a
            // margin of 100, an inset of 200 and d of (0.6, 0.8), hx is 440 and hy 710, so t is
            // about 733 and the pointer sits near (440, 587), less the bob. The large value stands
            // in for a border that d runs parallel to.
            const float t = std::min(std::fabs(d.x) > 1e-4f ? hx / std::fabs(d.x) : 1e9f,
                                     std::fabs(d.y) > 1e-4f ? hy / std::fabs(d.y) : 1e9f);
            const float bob = 14.0f * pulse;
            e->GetTransform().SetLocalPosition(Vec3{d.x * (t - bob), d.y * (t - bob), 0.0f});
            // The picture points up (+y); turned so it points along d.
            e->GetTransform().SetLocalEuler(Vec3{0.0f, 0.0f, std::atan2(-d.x, d.y) * 180.0f / kPi});
            if (UiImage* image = e->GetComponent<UiImage>()) image->color.a = placeAlpha;
        }
    }
}

}  // namespace orchard
