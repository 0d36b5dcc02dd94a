#include "game/player/stickman_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/construction/upgrade_handler.h"
#include "game/core/item_state.h"
#include "game/core/scene_names.h"
#include "game/harvest/container_script.h"
#include "game/harvest/slice_script.h"
#include "game/processing/blender_script.h"
#include "game/processing/smoothie_script.h"
#include "game/sales/stall_script.h"
#include "game/ui/counter_icon.h"
#include "platform/animation/animator.h"
#include "platform/core/quat.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/service_set.h"
#include "platform/ui/text.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard {

namespace {
constexpr float kRestSqrLength = 1e-10f;  // squared stick deflection below which the stick is at rest
constexpr float kStickTurn = 45.0f;       // degrees from screen axes to world axes, about y
constexpr float kTrailDegreesPerSecond = 20.0f;
constexpr float kProbeLength = 5.0f;      // units
constexpr float kCoinInterval = 0.05f;    // seconds between single coins
constexpr float kStockPace = 3.0f;        // sixtieths of a second between handed-over slices
constexpr int kColumnHeight = 10;         // products per column of the carried stack
// Units of overlap with a solid beyond which it rose on the vehicle (a new
// building) and pushes it out gently; shallower ones are undone at once.
constexpr float kRisenDepth = 0.1f;

void ShowOnly(const std::vector<Ref<GameObject>>& _parts, int32_t _level) {
    for (const Ref<GameObject>& p : _parts)
        if (p) p->SetActive(false);
    // A level outside the list has no part to show.
    if (_level >= 0 && static_cast<size_t>(_level) < _parts.size())
        if (GameObject* p = _parts[static_cast<size_t>(_level)].Get()) p->SetActive(true);
}

std::string Counter(size_t _count, int32_t _limit) { return std::to_string(_count) + "/" + std::to_string(_limit); }
}  // namespace

void StickmanController::Fields(FieldVisitor& _v) {
    _v.Data("anim", anim);
    _v.State("RB", RB);
    _v.State("upgradeOpen", upgradeOpen);
    _v.State("farmOpen", farmOpen);
    _v.Data("coins", coins, Between(0, 1000000000));
    _v.Data("maxSlices", maxSlices, Between(1, 1000));
    _v.Data("maxSmoothies", maxSmoothies, Between(1, 1000));
    _v.Data("speedLevel", speedLevel, Between(0, UpgradeHandler::kTopLevel));
    _v.Data("manipLevel", manipLevel, Between(0, UpgradeHandler::kTopLevel));
    _v.Data("containerLevel", containerLevel, Between(0, UpgradeHandler::kTopLevel));
    _v.Data("speedObjects", speedObjects);
    _v.Data("speedBackObjects", speedBackObjects);
    _v.Data("manipObjects", manipObjects);
    _v.Data("rollerObjects", rollerObjects);
    _v.Data("containerObjects", containerObjects);
    _v.Data("coinText", coinText);
    _v.Data("slicesText", slicesText);
    _v.Data("itemCounter", itemCounter);
    _v.Data("sliceIcon", sliceIcon);
    _v.Data("itemIcon", itemIcon);
    _v.Data("itemSprites", itemSprites);
    _v.Data("container", container);
    _v.State("items", items);
    _v.Data("offsetY", offsetY, Between(-1000, 1000));
    _v.Data("offsetZ", offsetZ, Between(-1000, 1000));
    _v.Data("itemPlace", itemPlace);
    _v.Data("joystick", joystick);
    _v.Data("stickmanSpeed", stickmanSpeed, Above(0).AtMost(1000));
    _v.State("waitTimer", waitTimer);
    _v.State("defaultPosY", defaultPosY);
    _v.State("coinsArriving", coinsArriving);
    _v.Data("solidLayer", solidLayer);
    _v.Data("pushOutSpeed", pushOutSpeed, Between(0, 1000));
}

void StickmanController::OnStart() {
    items.clear();
    RB = Owner().GetComponent<Rigidbody>();
    // The vehicle's own box, as the physics world has it, is what the solids hold back.
    PhysicsWorld& world = GetScene().System<PhysicsWorld>();
    const LayerMask solids = world.Mask({solidLayer.c_str()});
    const BoxCollider* box = Owner().GetComponent<BoxCollider>();
    if (box && !box->IsTrigger() && solids.bits != 0) {
        const Vec3 scale = GetTransform().LossyScale();
        const Vec3 size{box->size.x * scale.x, box->size.y * scale.y, box->size.z * scale.z};
        const Vec3 centre{box->Center().x * scale.x, box->Center().y * scale.y, box->Center().z * scale.z};
        mover = SlideMover(world, centre, size * 0.5f, solids);
    }
    // Until then the vehicle drives at the scene's speed.
    Invoke(&StickmanController::UpdateLevels, 0.1f);
}

// ---- movement ----

bool StickmanController::IsMoving() const {
    VirtualJoystick* stick = joystick.Get();
    return stick && stick->Direction().SqrLength() >= kRestSqrLength;
}

void StickmanController::Update(float _dt) {
    Animator* animator = anim.Get();
    if (!IsMoving()) {
        if (animator) animator->SetEnabled(false);
        return;
    }
    const Vec2 d = joystick->Direction();
    // Screen up drives towards +x and +z equally, screen right towards +x and -z.
    const float c = std::cos(kStickTurn * 3.14159265f / 180.0f);
    const float s = std::sin(kStickTurn * 3.14159265f / 180.0f);
    const Vec3 v{d.x * c + d.y * s, 0.0f, -d.x * s + d.y * c};

    Transform& t = GetTransform();
    const Quat target = Quat::LookRotation(v.Normalized(), Vec3::Up());
    // Solids already overlapped (one rose on the vehicle) are left to the late step's push.
    const std::vector<const Collider*> inside = SolidsInside();
    // From the target towards the current rotation: the vehicle faces the stick
    // at once and trails it by at most 20 * dt degrees.
    Turn(RotateTowards(target, t.Rotation(), kTrailDegreesPerSecond * _dt), inside);

    const Vec3 f = t.Forward();
    const Vec3 probe = (2.0f * f + 2.0f * Vec3::Down() - Vec3::Up()).Normalized();
    if (CanMove(probe)) {
        if (animator) animator->SetEnabled(true);
        // Moved directly, not pushed: the speed ignores how far the stick is pushed.
        // A solid in the way stops the vehicle at its face, and the rest of the move goes along it.
        const Vec3 move = f * (stickmanSpeed * _dt);
        if (mover.Ready())
            t.SetPosition(mover.Slide(t.Position(), t.Rotation(), move, inside));
        else
            t.Translate(move);
    } else {
        if (animator) animator->SetEnabled(false);
    }
}

std::vector<const Collider*> StickmanController::SolidsInside() const {
    std::vector<const Collider*> inside;
    if (!mover.Ready()) return inside;
    for (const BoxOverlap& o : mover.Overlaps(GetTransform().Position(), GetTransform().Rotation(), kRisenDepth))
        inside.push_back(o.collider);
    return inside;
}

void StickmanController::Turn(const Quat& _rotation, const std::vector<const Collider*>& _inside) {
    Transform& t = GetTransform();
    if (!mover.Ready()) {
        t.SetRotation(_rotation);
        return;
    }
    // The box turned about its middle reaches at most its half diagonal minus its half width into a face.
    constexpr float kTurnReach = 1.5f;  // units
    const Vec3 out = mover.PushOut(t.Position(), _rotation, kTurnReach, _inside);
    for (const BoxOverlap& o : mover.Overlaps(out, _rotation))
        if (std::find(_inside.begin(), _inside.end(), o.collider) == _inside.end()) return;  // wedged: keep the old heading
    t.SetRotation(_rotation);
    t.SetPosition(out);
}

bool StickmanController::CanMove(const Vec3& _direction) const {
    const Transform& t = GetTransform();
    const Vec3 origin = t.Position() + Vec3::Up() + t.Forward();
    PhysicsWorld& world = GetScene().System<PhysicsWorld>();
    return world.Raycast(origin, _direction, kProbeLength, world.Mask({names::LOCATION_LAYER})).has_value();
}

void StickmanController::LateUpdate(float _dt) {
    if (Rigidbody* body = RB.Get()) {
        body->SetVelocity(Vec3::Zero());
        body->SetAngularVelocity(Vec3::Zero());
    }
    Transform& t = GetTransform();
    Vec3 p = t.Position();
    p.y = defaultPosY;
    // A solid that appeared on the vehicle (a building rising) pushes it out, a little each
    // frame; a shallow overlap (float noise of the moves) is undone at once.
    if (mover.Ready()) {
        float deepest = 0.0f;
        for (const BoxOverlap& o : mover.Overlaps(p, t.Rotation())) deepest = std::max(deepest, o.depth);
        if (deepest > 0.0f)
            p = mover.PushOut(p, t.Rotation(), deepest > kRisenDepth ? pushOutSpeed * _dt : 2.0f * kRisenDepth);
    }
    t.SetPosition(p);
}

// ---- wallet ----

void StickmanController::AddCoins(int32_t _amount) {
    if (_amount <= 0) {
        coins += _amount;
        RefreshCoinText();
        return;
    }
    coinsArriving += _amount;
    StartRoutine(MoneyAdder(_amount));
    GetScene().Services().GetHaptics().Play(HapticKind::SOFT_IMPACT);
}

void StickmanController::SetWallet(int32_t _coins) {
    coins = _coins;
    RefreshCoinText();
}

Routine StickmanController::MoneyAdder(int32_t _amount) {
    coins += 1;
    coinsArriving -= 1;
    RefreshCoinText();
    _amount -= 1;
    co_await Wait(kCoinInterval);
    if (_amount > 0) StartRoutine(MoneyAdder(_amount));
}

void StickmanController::RefreshCoinText() {
    if (Text* label = coinText.Get()) label->SetText(std::to_string(coins) + "$");
}

// ---- carried products ----

void StickmanController::PickItem(SmoothieScript& _item) {
    StackItem(_item);
    RefreshItemIcon();
}

void StickmanController::StackItem(SmoothieScript& _item) {
    const int k = static_cast<int>(items.size());
    const Vec3 offset{0.0f, offsetY * static_cast<float>(k % kColumnHeight),
                      offsetZ * static_cast<float>(k / kColumnHeight)};
    // Without an anchor in the scene the products ride on the player object itself.
    GameObject& anchor = itemPlace ? *itemPlace : Owner();
    _item.PickUp(anchor, offset);
    items.push_back(Ref<SmoothieScript>(_item));
    RefreshItemCounter();
    GetScene().Services().GetHaptics().Play(HapticKind::SOFT_IMPACT);
    GetScene().Services().GetSound().Play("product_pickup", std::exp2(float(std::min(k, 24)) / 24.0f));  // up to an octave
}

void StickmanController::RemoveResources(ItemType _type, GameObject& _target) {
    auto ofType = [_type](const Ref<SmoothieScript>& _r) { return _r && _r->itemType == _type; };
    if (std::find_if(items.begin(), items.end(), ofType) == items.end()) return;
    // The topmost product of that kind.
    auto top = std::find_if(items.rbegin(), items.rend(), ofType);
    SmoothieScript& product = **top;

    StallScript* stall = _target.GetComponent<StallScript>();
    if (!stall || !stall->HasSpace()) return;

    product.state = ItemState::PRODUCTION;
    stall->AddItem(product);

    // Close the gap: every remaining product takes the offset of its new place.
    items.erase(std::next(top).base());
    std::vector<Ref<SmoothieScript>> remaining = items;
    items.clear();
    for (const Ref<SmoothieScript>& r : remaining)
        if (SmoothieScript* item = r.Get()) StackItem(*item);
    RefreshItemCounter();
    RefreshItemIcon();
}

bool StickmanController::EnoughLimit() const { return static_cast<int32_t>(items.size()) < maxSmoothies; }

void StickmanController::RefreshItemCounter() {
    if (Text* label = itemCounter.Get()) label->SetText(Counter(items.size(), maxSmoothies));
}

void StickmanController::RefreshItemIcon() {
    CounterIcon* icon = itemIcon.Get();
    if (!icon) return;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const SmoothieScript* top = it->Get();
        if (!top) continue;
        const auto kind = static_cast<size_t>(top->itemType);
        if (kind < itemSprites.size()) icon->Show(itemSprites[kind]);
        return;
    }
}

// ---- slices ----

void StickmanController::UpdateSliceCount(int32_t _amount) {
    if (Text* label = slicesText.Get()) label->SetText(std::to_string(_amount) + "/" + std::to_string(maxSlices));
    RefreshSliceIcon();
}

void StickmanController::RefreshSliceIcon() {
    CounterIcon* icon = sliceIcon.Get();
    const ContainerScript* box = container.Get();
    if (!icon || !box) return;
    if (const SliceScript* newest = box->Newest()) icon->Show(newest->sprite);
}

// Without a container the vehicle has no room and holds nothing.
bool StickmanController::EnoughSpace() const { return container && container->SliceCount() < maxSlices; }

bool StickmanController::ContainerEmpty() const { return !container || !container->HasSlices(); }

// ---- levels ----

void StickmanController::AddSpeedLevel() {
    speedLevel += 1;
    UpdateLevels();
}

void StickmanController::AddManipLevel() {
    manipLevel += 1;
    UpdateLevels();
}

void StickmanController::AddContainLevel() {
    containerLevel += 1;
    UpdateLevels();
}

void StickmanController::UpdateLevels() {
    maxSlices = 50 + 25 * containerLevel;
    maxSmoothies = 5 + 5 * manipLevel;
    stickmanSpeed = 8.0f + static_cast<float>(speedLevel);
    RefreshItemCounter();
    RefreshCoinText();
    UpdateSliceCount(container ? container->SliceCount() : 0);
    ShowOnly(speedObjects, speedLevel);
    ShowOnly(speedBackObjects, speedLevel);
    ShowOnly(manipObjects, manipLevel);
    ShowOnly(rollerObjects, manipLevel);  // the roller follows the manipulator level
    ShowOnly(containerObjects, containerLevel);
}

// ---- trigger zones ----

BlenderScript* StickmanController::MachineOf(Collider& _zone) {
    GameObject* parent = _zone.Owner().Parent();
    return parent ? parent->GetComponent<BlenderScript>() : nullptr;
}

void StickmanController::OnTriggerEnter(Collider& _other) {
    const std::string& tag = _other.Owner().Tag();
    if (tag == names::UPGRADE || tag == names::WORKER_UPGRADE) upgradeOpen = true;
    if (tag == names::FARM_UPGRADE) farmOpen = true;
}

void StickmanController::OnTriggerStay(Collider& _other, float _step) {
    if (IsMoving()) return;
    const std::string& tag = _other.Owner().Tag();
    if (tag == names::STOCK) {
        BlenderScript* machine = MachineOf(_other);
        ContainerScript* box = container.Get();
        if (box && machine && box->HasSlices() && machine->HasSpace()) {
            waitTimer -= 60.0f * _step;
            if (waitTimer <= 0.0f) {
                box->RemoveSlice(*machine);
                waitTimer = kStockPace;
            }
        }
    } else if (tag == names::UPGRADE && upgradeOpen) {
        upgradeOpen = false;
        UpgradeHandler::Instance(GetScene()).OpenUpgradeCanvas();
    } else if (tag == names::WORKER_UPGRADE && upgradeOpen) {
        upgradeOpen = false;
        UpgradeHandler::Instance(GetScene()).OpenWorkerCanvas();
    } else if (tag == names::FARM_UPGRADE && farmOpen) {
        farmOpen = false;
        UpgradeHandler::Instance(GetScene()).OpenFarmCanvas();
    }
}

void StickmanController::OnTriggerExit(Collider& _other) {
    const std::string& tag = _other.Owner().Tag();
    if (tag == names::UPGRADE || tag == names::WORKER_UPGRADE) upgradeOpen = false;
    if (tag == names::FARM_UPGRADE) farmOpen = false;
    if (tag == names::STOCK)
        if (BlenderScript* machine = MachineOf(_other)) machine->TurnOn();
}

}  // namespace orchard
