#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/item_type.h"
#include "game/core/singleton.h"
#include "platform/core/vec3.h"
#include "platform/physics/slide_mover.h"
#include "platform/scene/ref.h"
#include "platform/time/routine.h"

namespace orchard {

class Animator;
class BlenderScript;
class ContainerScript;
class CounterIcon;
class Rigidbody;
class SmoothieScript;
class Text;
class VirtualJoystick;

// The player: a stickman on a harvesting vehicle, steered with the virtual
// joystick. Holds the wallet, the carried stack of products, the slice
// counter and the three vehicle levels; reacts to the "Stock" and panel zones.
class StickmanController : public Singleton<StickmanController> {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    void Update(float _dt) override;
    void LateUpdate(float _dt) override;
    // Zone notices come once per zone for the whole vehicle (body, container
    // walls, roller): one stay per physics step, one exit when the last part leaves.
    void OnTriggerEnter(Collider& _other) override;
    void OnTriggerStay(Collider& _other, float _step) override;
    void OnTriggerExit(Collider& _other) override;
    bool HearsTriggersPerBody() const override { return true; }

    // True while the joystick is deflected, whether or not the vehicle advances.
    bool IsMoving() const;

    // Wallet. An amount of 0 or less changes the wallet at once; a positive one
    // arrives one coin every 0.05 s.
    void AddCoins(int32_t _amount);
    int32_t GetDollars() const { return coins; }
    // Coins on their way into the wallet, one every 0.05 s.
    int32_t CoinsArriving() const { return coinsArriving; }
    // The wallet of a resumed farm, at once.
    void SetWallet(int32_t _coins);
    bool EnoughMoney(int32_t _amount) const { return coins >= _amount; }

    // Carried stack. PickItem puts the product on top (it does not test the limit);
    // RemoveResources hands the topmost product of _type to the stall on _target
    // when the stall has room, and closes the gap.
    void PickItem(SmoothieScript& _item);
    void RemoveResources(ItemType _type, GameObject& _target);
    bool EnoughLimit() const;
    int32_t GetSmoothies() const { return static_cast<int32_t>(items.size()); }

    // Slices in the vehicle's container.
    void UpdateSliceCount(int32_t _amount);
    bool EnoughSpace() const;
    bool ContainerEmpty() const;

    // Vehicle levels, 0 to 2; each raise reapplies limits, speed and parts at once.
    void AddSpeedLevel();
    void AddManipLevel();
    void AddContainLevel();
    int32_t GetSpeedLevel() const { return speedLevel; }
    int32_t GetManipLevel() const { return manipLevel; }
    int32_t GetContainLevel() const { return containerLevel; }

    // Fields in declared order (scene data unless noted).
    Ref<Animator> anim;
    Ref<Rigidbody> RB;                  // state: the player object's body, taken at start-up
    bool upgradeOpen = false;           // state: an "Upgrade"/"Workerupgrade" zone may open its panel
    bool farmOpen = false;              // state: a "Farmupgrade" zone may open its panel
    int32_t coins = 0;
    int32_t maxSlices = 50;
    int32_t maxSmoothies = 5;
    int32_t speedLevel = 0;
    int32_t manipLevel = 0;
    int32_t containerLevel = 0;
    std::vector<Ref<GameObject>> speedObjects;      // front wheel sets, index = level
    std::vector<Ref<GameObject>> speedBackObjects;  // back wheel sets
    std::vector<Ref<GameObject>> manipObjects;      // manipulator models
    std::vector<Ref<GameObject>> rollerObjects;     // front rollers, follow the manipulator level
    std::vector<Ref<GameObject>> containerObjects;  // container models
    Ref<Text> coinText;
    Ref<Text> slicesText;
    Ref<Text> itemCounter;
    Ref<CounterIcon> sliceIcon;             // slice counter's picture: the newest slice's fruit
    Ref<CounterIcon> itemIcon;              // product counter's picture: the top product's kind
    std::vector<std::string> itemSprites;   // product pictures by ItemType value
    Ref<ContainerScript> container;
    std::vector<Ref<SmoothieScript>> items;  // state: the carried stack, bottom first
    float offsetY = 0.0f;                    // units between products of a column
    float offsetZ = 0.0f;                    // units between columns
    Ref<GameObject> itemPlace;               // anchor of the carried stack
    Ref<VirtualJoystick> joystick;
    float stickmanSpeed = 8.0f;              // units per second
    float waitTimer = 0.0f;                  // state: "Stock" pacing, sixtieths of a second
    float defaultPosY = 0.0f;                // state: the height the player is held at
    // Objects on this layer are solid to the vehicle: it slides along them and never ends a frame inside one.
    std::string solidLayer = "Solid";
    float pushOutSpeed = 3.0f;               // units per second at which a solid that appears on the vehicle pushes it out
    int32_t coinsArriving = 0;               // state: coins that AddCoins has still to put into the wallet

private:
    // Turns the vehicle to _rotation; out of the solids the turn swings it into,
    // or not at all when that is impossible. _inside: solids it already overlapped.
    void Turn(const Quat& _rotation, const std::vector<const Collider*>& _inside);
    std::vector<const Collider*> SolidsInside() const;
    // Ground probe along _direction (unit length) against layer "Location".
    bool CanMove(const Vec3& _direction) const;
    void UpdateLevels();
    Routine MoneyAdder(int32_t _amount);
    void RefreshCoinText();
    void RefreshItemCounter();
    // The counters' pictures follow what is on board; with nothing on board they keep the last one.
    void RefreshItemIcon();
    void RefreshSliceIcon();
    // PickItem without the picture: the re-stack of RemoveResources shows the final top only.
    void StackItem(SmoothieScript& _item);
    // The machine under a "Stock" zone: the BlenderScript on the zone's parent.
    static BlenderScript* MachineOf(Collider& _zone);

    SlideMover mover;  // the vehicle's box among the solids; not ready without a solid layer or a box
};

}  // namespace orchard
