#pragma once

#include <cstdint>

#include "game/core/item_state.h"
#include "game/core/item_type.h"
#include "platform/core/color.h"
#include "platform/core/vec3.h"
#include "platform/scene/behaviour.h"

namespace orchard {

class MeshRenderer;
class ProductionScript;
class StickmanController;

// One finished product (a smoothie or an ice cream): waits on a line until the
// player comes within 3 units with room, glides on a carrier's stack, and is
// handed to a stall.
class SmoothieScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnCreate() override;
    void Update(float _dt) override;

    ItemType GetItemType() const { return itemType; }
    ItemType GetType() const { return itemType; }
    int32_t GetCoins() const { return price; }
    void SetState(ItemState _state) { state = _state; }
    ItemState GetState() const { return state; }
    void SetParent(ProductionScript* _prod);
    // Puts the product under the carrier's stack anchor _parent at _offset
    // (it glides there by itself) and makes it CARRIED, with a white flash and
    // a scale pulse. On a product already carried only the offset changes.
    void PickUp(GameObject& _parent, const Vec3& _offset);
    // Tweens the colour to white over 0.2 s.
    void SetWhite();

    // Scene data.
    Vec3 targetPos;                          // shelf slot given by a stall (scene position)
    int32_t price = 5;                       // cash objects a visitor pays
    ItemType itemType = ItemType::SMOOTHIE;
    ItemState state = ItemState::INACTIVE;
    Vec3 defaultAngles;                      // orientation kept on a stack, Euler degrees
    // Run-time state.
    Vec3 offset;                             // place on the carrier's stack
    Ref<ProductionScript> parent;            // the line holding it, if any
    Ref<StickmanController> player;          // found at creation
    Ref<MeshRenderer> MR;                    // found at creation
    Color defMat = Color::White();           // own colour, read at creation

private:
    Color CurrentColor() const;
    void ApplyColor(const Color& _c);
};

}  // namespace orchard
