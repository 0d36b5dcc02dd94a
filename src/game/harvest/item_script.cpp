/*
 * Turns a roller's touch into a harvest: the trigger handler checks the player's state, frees the
 * fruit's place on its plot, and swaps the fruit for a copy of its slices, which fly to the
 * roller's container. The plot link comes from SetParent; without it, no place is freed. Room is
 * tested once per fruit here, and each slice tests it again when its rise ends.
 */
#include "game/harvest/item_script.h"

#include "game/core/scene_names.h"
#include "game/harvest/fruit_spawner.h"
#include "game/harvest/roller_script.h"
#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "platform/physics/collider.h"
#include "platform/services/service_set.h"

namespace orchard {

void ItemScript::Fields(FieldVisitor& _v) {
    _v.State("spawner", spawner);
    _v.Data("juice", juice);
    _v.Data("slice", slice);
}

void ItemScript::SetParent(FruitSpawner& _spawner) { spawner = _spawner; }

void ItemScript::OnTriggerEnter(Collider& _other) {
    if (!IsAlive()) return;  // already harvested by another shape in this step
    if (_other.Owner().Tag() != names::ROLLER) return;
    StickmanController& player = StickmanController::Instance(GetScene());
    if (!player.IsMoving()) return;
    if (!player.EnoughSpace()) return;

    if (spawner) spawner->RemoveFruit(*this);
    Vec3 position = GetTransform().Position();
    Quat rotation = GetTransform().Rotation();
    if (slice) {
        GameObject& pieces = Instantiate(slice->Owner(), position, rotation);
        // Collected before any flight starts: SetTarget detaches each slice.
        std::vector<SliceScript*> all = pieces.GetComponentsInChildren<SliceScript>();
        // When the touching object has no RollerScript, the slices are still created but get no
        // flight.
        if (RollerScript* roller = _other.Owner().GetComponent<RollerScript>()) {
            for (SliceScript* s : all) s->SetTarget(*roller);
        }
    }
    if (juice) Instantiate(*juice, position, juice->GetTransform().Rotation());
    GetScene().Services().GetHaptics().Play(HapticKind::SOFT_IMPACT);
    GetScene().Services().GetSound().Play("fruit_cut");
    Remove(Owner());
}

}  // namespace orchard
