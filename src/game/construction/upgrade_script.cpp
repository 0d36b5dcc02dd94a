/*
 * Sells a machine's levels from a zone that the player stands in. Standing contact goes through
 * OnTriggerStay to the inherited PayStep, and BuildTool carries out a purchase: it raises the zone
 * and its machine together, clears the paid coins and sets the next price. Whether anything is for
 * sale depends on level against maxLevel, and building holds payment back while the machine
 * bounces. RaiseAtOnce reaches the same kind of state directly, keeping a part payment.
 */
#include "game/construction/upgrade_script.h"

#include <algorithm>

#include "game/core/farm_tally.h"
#include "game/core/navmesh_baker.h"
#include "game/core/scene_names.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"
#include "game/ui/ui_handler.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"
#include "platform/services/service_set.h"

namespace orchard {

namespace {
constexpr float kBaseRate = 150.0f;       // timer units per second, plus 0.1 per step taken
constexpr int32_t kFallbackPrice = 250;   // next price when capacities has no entry for the level
}  // namespace

void UpgradeScript::Fields(FieldVisitor& _v) {
    BuildScript::Fields(_v);
    _v.Data("blender", blender);
    _v.State("building", building);
    _v.Data("capacities", capacities, AtLeast(1));
    _v.Data("level", level, Between(0, 1000));
    _v.Data("minLevel", minLevel, Between(0, 1000));
    _v.Data("maxLevel", maxLevel, Between(0, 1000));
}

void UpgradeScript::OnStart() {
    InitLabel();
    CheckUnlocked();
}

void UpgradeScript::CheckUnlocked() {
    // At the top the label still follows the price, but a price that can never
    // be paid is not shown.
    if (Text* label = capacityText.Get()) label->SetEnabled(IsUnlocked());
    // Without a lock picture the buy picture is left as it is too.
    if (!lockSprite) return;
    lockSprite->SetActive(level >= maxLevel);
    if (buildSprite) buildSprite->SetActive(level < maxLevel);
}

void UpgradeScript::RaiseAtOnce(int32_t _level, int32_t _paid) {
    BlenderScript* machine = blender.Get();
    // Upgrade runs once per level gained: from level 0 with _level 3 and maxLevel 2 it runs twice.
    // A _level at or below the current one raises nothing.
    while (level < std::min(_level, maxLevel)) {
        ++level;
        if (machine) machine->Upgrade();
    }
    const auto index = static_cast<size_t>(level);
    maxCapacity = index < capacities.size() ? capacities[index] : kFallbackPrice;
    // Stays at least one coin short of the price, so a resumed zone never starts fully paid: at a
    // price of 300, 350 becomes 299.
    capacity = std::clamp(_paid, 0, maxCapacity - 1);
    CheckUnlocked();
    WriteLabel();
}

void UpgradeScript::CheckActivity(int32_t _level) { Owner().SetActive(_level == minLevel); }

void UpgradeScript::OnTriggerStay(Collider& _other, float _step) {
    GameObject& body = _other.BodyObject();
    if (body.Tag() != names::PLAYER) return;
    StickmanController* player = body.GetComponent<StickmanController>();
    if (!player || player->IsMoving() || !IsUnlocked() || building || player->coins <= 0) return;
    const float rate = kBaseRate + 0.1f * static_cast<float>(buildCount);
    // The condition reads building and level when it is called, not when it is passed, so an
    // upgrade made in between counts.
    PayStep(_other, body, rate, _step, true, [this] { return !building && IsUnlocked(); });
}

void UpgradeScript::AddMoney(GameObject& _player) {
    if (!IsUnlocked()) return;
    TakeCoin(_player);
}

void UpgradeScript::BuildTool(GameObject& /*_player*/) {
    building = true;
    ++level;
    if (FarmTally* tally = FarmTally::In(GetScene())) tally->CountPurchase();
    Scene& scene = GetScene();
    scene.Services().GetSound().Play("machine_upgrade");
    if (BlenderScript* machine = blender.Get()) {
        machine->Upgrade();
        // The callback can run after the zone is gone, so it holds a Ref and tests it before
        // touching any member.
        Ref<UpgradeScript> self(*this);
        Bounce(Tweens(), machine->Owner(), [self] {
            if (!self) return;
            self->building = false;
            NavmeshBaker::Instance(self->GetScene()).UpdateNavmesh();
        });
    } else {
        building = false;  // nothing to bounce: the zone sells on at once
    }
    UIHandler::Instance(scene).ShowBuildingText();
    if (confetti) Instantiate(*confetti, GetTransform().Position(), Quat::Identity());
    if (Camera* camera = Camera::Main(scene)) Tweens().ShakePosition(camera->GetTransform(), 0.5f, 0.2f, 10, 90.0f, false, true);
    CheckUnlocked();
    capacity = 0;
    // level is already the new one: with capacities 100, 300, 500, rising from 0 to 1 sets the
    // price to 300, while level 3 lies past the end and takes the fallback.
    const auto index = static_cast<size_t>(level);
    maxCapacity = level >= 0 && index < capacities.size() ? capacities[index] : kFallbackPrice;
    WriteLabel();
}

}  // namespace orchard
