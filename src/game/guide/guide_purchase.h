#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/vec3.h"

namespace orchard {

class BuildScript;
class Button;
class GameObject;
class UpgradeHandler;

// Something the wallet can pay for now: a build zone, a machine upgrade zone
// or a purchase on the panel that standing in a spot opens.
struct GuidePurchase {
    GameObject* place = nullptr;  // the zone, or the panel spot
    Button* button = nullptr;     // the panel's button, for a panel purchase
    int32_t cost = 0;             // coins still to pay
    int rank = 0;                 // build zone 0, upgrade zone 1, panel purchase 2
    Vec3 point;                   // where the player stands to buy it (the middle of its trigger box)
};

// The cheapest purchase among _zones (active build and upgrade zones) and
// _spots (active panel spots) whose cost _coins covers; at the same cost a
// building before a machine level before a panel purchase, then the nearest
// to _from. Locked zones, zones at their top level or raising their building,
// buttons that cannot be pressed and buttons that show no price ("MAX") never
// count. False when nothing is affordable.
bool CheapestAffordable(const std::vector<BuildScript*>& _zones, const std::vector<GameObject*>& _spots,
                        const UpgradeHandler* _handler, int32_t _coins, const Vec3& _from, GuidePurchase& _out);

// The middle of the first trigger box on _object (its own position when it has none).
Vec3 TriggerMiddle(const GameObject& _object);

// The price a purchase button shows ("$500"), or -1 when it shows none ("MAX").
int32_t ShownButtonPrice(const Button& _button);

}  // namespace orchard
