#pragma once

#include <cstdint>

#include "game/core/singleton.h"

namespace orchard {

// What the farm has done since it was planted, carried on by a saved farm:
// the figures of the ending's card, and the purchase count that asks for a save.
class FarmTally : public Singleton<FarmTally> {
public:
    void Fields(FieldVisitor& _v) override;
    // Game time passes into playSeconds.
    void Update(float _dt) override;
    // The tally of _scene, or nullptr in a scene that keeps none (the counts are then not kept).
    static FarmTally* In(Scene& _scene);

    void CountCoins(int32_t _coins) { coinsEarned += _coins; }
    void CountVisitor() { ++visitorsServed; }
    void CountProduct() { ++productsMade; }
    // A build zone built, a machine upgraded or a panel purchase paid.
    void CountPurchase() { ++purchases; }
    // The game time played, whole seconds and the part of a second.
    double PlayTime() const { return double(playSeconds) + double(playFraction); }
    void SetPlayTime(double _seconds);

    // Run-time state, all of it.
    int32_t playSeconds = 0;     // whole seconds of game time played
    int32_t coinsEarned = 0;     // coins that cash brought into the wallet
    int32_t visitorsServed = 0;  // visitors who got what they asked for
    int32_t productsMade = 0;    // products that production lines made
    int32_t purchases = 0;
    bool endingShown = false;    // the farm's completion has been celebrated

private:
    float playFraction = 0.0f;   // seconds, below 1: a float sum of frames would drift over hours
};

}  // namespace orchard
