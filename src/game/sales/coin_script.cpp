/*
 * Takes one cash object from the pile to the player: locked cash ignores the player, unlocked cash
 * waits for the player to come near, and picked cash chases the player and pays on arrival.
 * StallScript::AddCash sets the lock and the parent and opens the lock when the flight to the pile
 * ends.
 */
#include "game/sales/coin_script.h"

#include "game/core/farm_tally.h"
#include "game/core/scene_names.h"
#include "game/player/stickman_controller.h"
#include "game/sales/stall_script.h"
#include "platform/services/service_set.h"

namespace orchard {

namespace {
constexpr float PICK_RADIUS = 5.0f;  // horizontal units to the player
constexpr int32_t COINS_PER_CASH = CoinScript::kCoinsPerCash;
}  // namespace

void CoinScript::Fields(FieldVisitor& _v) {
    _v.State("locked", locked);
    _v.State("parent", parent);
    _v.State("picked", picked);
    _v.Data("moveSpeed", moveSpeed, Above(0));
    _v.State("player", player);
}

void CoinScript::OnStart() { player = GetScene().FindWithTag(names::PLAYER); }

void CoinScript::SetParent(StallScript& _parent) { parent = _parent; }

void CoinScript::Update(float _dt) {
    GameObject* p = player.Get();
    if (!p) return;
    Transform& t = GetTransform();
    const Vec3 target = p->GetTransform().Position();
    if (picked) {
        t.SetPosition(MoveTowards(t.Position(), target, moveSpeed * _dt));
        // Raised after the step, so the first step uses the starting speed: from 6 units/s, frames
        // of 0.1 s move 0.6 and then 0.61 units.
        moveSpeed += _dt;  // 1 unit/s faster every second
        if (t.Position() == target) {
            if (StallScript* s = parent.Get()) s->RemoveCash(*this);
            if (StickmanController* sc = p->GetComponent<StickmanController>()) {
                sc->AddCoins(COINS_PER_CASH);
                if (FarmTally* tally = FarmTally::In(GetScene())) tally->CountCoins(COINS_PER_CASH);
            }
            GetScene().Services().GetSound().Play("coin");
            Remove(Owner());
        }
        return;
    }
    if (locked) return;
    const Vec3 pos = t.Position();
    // The player's height is replaced by that of the cash, so cash high on a pile is picked as
    // easily as cash on the ground.
    if (Distance(pos, Vec3(target.x, pos.y, target.z)) <= PICK_RADIUS) {
        picked = true;
        Tweens().Kill(Owner());
    }
}

}  // namespace orchard
