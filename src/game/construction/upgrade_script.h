#pragma once

#include <cstdint>
#include <vector>

#include "game/construction/build_script.h"

namespace orchard {

class BlenderScript;

// A machine upgrade zone: the build zone's pay-as-you-stand rule sells the
// machine's next level; the zone stays, shows its lock picture at the top.
class UpgradeScript : public BuildScript {
public:
    void Fields(FieldVisitor& _v) override;
    // Replaces the build zone's start-up: label, then CheckUnlocked.
    void OnStart() override;

    void OnTriggerStay(Collider& _other, float _step) override;
    void AddMoney(GameObject& _player) override;
    // The upgrade: the machine rises one level and bounces; the next price follows.
    void BuildTool(GameObject& _player) override;

    // Lock picture exactly at the top level, buy picture below it; the price
    // label is shown only below the top level.
    void CheckUnlocked();
    // The machine of a resumed farm at _level, at once (no bounce, sound or
    // notice), with _paid coins toward the next level.
    void RaiseAtOnce(int32_t _level, int32_t _paid);
    // Activates the zone's object exactly when _level equals minLevel (for scene events).
    void CheckActivity(int32_t _level);

    // Own fields in declared order.
    Ref<BlenderScript> blender;
    bool building = false;              // state: the machine's bounce runs
    std::vector<int32_t> capacities;    // next price, indexed by the level just reached
    int32_t level = 0;
    int32_t minLevel = 0;
    int32_t maxLevel = 1;

private:
    bool IsUnlocked() const { return level < maxLevel; }
};

}  // namespace orchard
