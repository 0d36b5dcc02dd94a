#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/construction/build_type.h"
#include "game/construction/builds.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace orchard {

class SpriteRenderer;
class Text;

// A build zone: standing still in its trigger volume pays coins into it one
// at a time at a quickening pace; when the price is paid the zone shrinks
// away, nudges the player and raises its building with a bounce.
class BuildScript : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    // A body tagged "Player" entering restarts the pacing (timer 100, count 0).
    void OnTriggerEnter(Collider& _other) override;
    // The zone hears each body once, whichever of its colliders are inside.
    bool HearsTriggersPerBody() const override { return true; }

    // Virtual operations, in this slot order (UpgradeScript replaces all three).
    // The stay step: once per physics step (_step seconds) for each body inside;
    // _other is one of its colliders.
    void OnTriggerStay(Collider& _other, float _step) override;
    // Takes one coin into the zone and flies a bill from _player to it.
    virtual void AddMoney(GameObject& _player);
    // Finishes the zone: shrinks it, then builds; nudges _player out of the spot.
    virtual void BuildTool(GameObject& _player);

    // The building of a resumed farm, raised at once: no payment, no shrinking
    // zone, no bounce, sound or notice. The caller refreshes the navigation mesh.
    void BuildAtOnce();
    // Coins paid into the zone of a resumed farm, below its price.
    void SetPaid(int32_t _coins);

    // Clears locked; a zone with a lock picture shows its build picture instead.
    void Unlock();
    BuildType GetType() const { return type; }
    // The StickmanController on the object of _other's body holds at least one coin.
    bool IsPossible(Collider& _other) const;
    // The first entry of builds of the zone's type, or nullptr.
    const Builds* FindEntry() const;

    // Fields in declared order.
    bool locked = false;
    Ref<GameObject> lockSprite;         // may be absent
    Ref<GameObject> buildSprite;
    Ref<SpriteRenderer> buildIcon;      // shows the entry's picture
    BuildType type = BuildType::SMOOTHIESTALL;  // "buildType" in the scene file, where "type" names the component
    bool built = false;
    bool creoTest = false;              // state: the scene is "CreoScene" (free, fast payment)
    Ref<GameObject> confetti;           // template
    Ref<GameObject> light;              // template
    Ref<GameObject> money;              // template of the flying bill
    float buildTimer = 100.0f;          // state: pacing timer
    int32_t buildCount = 0;             // state: payment steps since the player entered
    std::vector<Builds> builds;
    int32_t capacity = 0;               // coins paid so far
    int32_t maxCapacity = 250;          // the price (a build zone takes its entry's)
    Ref<Text> capacityText;             // remaining price, "250$"; else the "Capacity" child's label

protected:
    // The "Capacity" child's label when none is assigned; then writes the remaining price.
    void InitLabel();
    void WriteLabel();
    // Runs the timer down at _rate per second; when it fires, pays up to
    // k / 10 + 1 coins (k = buildCount) while _accepting() holds, then resets the timer.
    void PayStep(Collider& _other, GameObject& _player, float _rate, float _step, bool _takeCoins,
                 const std::function<bool()>& _accepting);
    // capacity += 1 and a bill flying from _player to the zone; then the label.
    void TakeCoin(GameObject& _player);
    // Scale bounce 0.8, 1.1, 0.9, 1.05, 1 x the current scale; _done after the last.
    static void Bounce(TweenService& _tweens, GameObject& _object, std::function<void()> _done);

private:
    // Runs when the zone has shrunk to nothing: the building and, when
    // _celebrate, its effects and notices.
    void Construct(bool _celebrate);
};

}  // namespace orchard
