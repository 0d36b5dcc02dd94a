#pragma once

#include "platform/scene/behaviour.h"

namespace orchard {

class StallScript;

// One cash object: locked while it flies to its stall's pile, picked when the
// player comes within 5 units horizontally, then flies to the player with a
// speed growing by 1 unit/s every second and adds 5 coins on arrival.
class CoinScript : public Behaviour {
public:
    // Coins that one cash object brings into the wallet.
    static constexpr int32_t kCoinsPerCash = 5;

    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    void Update(float _dt) override;

    void SetParent(StallScript& _parent);

    // Fields in declared order.
    bool locked = false;      // state: flying to the pile; not collected
    Ref<StallScript> parent;  // state: the stall whose pile holds it
    bool picked = false;      // state: flying to the player
    float moveSpeed = 6.0f;   // data: units per second towards the player; grows while flying
    Ref<GameObject> player;   // state: the object tagged "Player", found at start-up
};

}  // namespace orchard
