#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/ref.h"

namespace orchard {

class BuildScript;
class Scene;
class UpgradeHandler;

// The coins a run has spent, read from the game's own state: what was paid
// into each build and machine upgrade zone (every machine level bought at its
// own price) and what the upgrade panels took (a quick second press of a
// worker or farm button is charged the old price, so the panels' own count is
// read rather than their ladder). Coins the scene starts with already paid in
// are not counted.
class SpendingLedger {
public:
    // Call once after loading: the baseline.
    void Begin(const Scene& _scene);
    // Finds zones that appeared since (a walk over the scene: call it now and
    // then, such as every half second of game time).
    void Refresh(const Scene& _scene);
    // Re-reads the known zones and levels; cheap, every frame.
    void Update();

    int64_t Zones() const { return zoneSpent; }
    int64_t Panels() const { return panelSpent; }
    int64_t Total() const { return zoneSpent + panelSpent; }
    // Coins that a zone already held when Refresh first found it.
    int64_t FoundLate() const { return foundLate; }

private:
    struct Zone {
        Ref<BuildScript> ref;
        int32_t firstLevel = 0;   // machine level when first seen
        int32_t firstPrice = 0;   // price of that level
        int64_t paid = 0;         // coins last seen paid into it
    };
    static int64_t Paid(Zone& _zone);

    Ref<UpgradeHandler> handler;
    std::vector<Zone> zones;
    int64_t zoneBase = 0, panelBase = 0;
    int64_t zoneSpent = 0, panelSpent = 0, foundLate = 0;
};

}  // namespace orchard
