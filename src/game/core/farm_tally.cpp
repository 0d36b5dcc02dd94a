/*
 * Keeps a scene's running figures and its play time, which is split into whole seconds and a
 * fraction that Update carries over.
 */
#include "game/core/farm_tally.h"

#include <cmath>

#include "platform/scene/scene.h"

namespace orchard {

void FarmTally::Fields(FieldVisitor& _v) {
    _v.State("playSeconds", playSeconds);
    _v.State("coinsEarned", coinsEarned);
    _v.State("visitorsServed", visitorsServed);
    _v.State("productsMade", productsMade);
    _v.State("purchases", purchases);
    _v.State("endingShown", endingShown);
}

FarmTally* FarmTally::In(Scene& _scene) {
    // The current instance may belong to another scene, so it counts only if its scene matches;
    // otherwise this one is searched.
    if (FarmTally* t = Current(); t && &t->GetScene() == &_scene) return t;
    return _scene.FindObjectOfType<FarmTally>();
}

void FarmTally::Update(float _dt) {
    playFraction += _dt;
    if (playFraction >= 1.0f) {
        // A long frame can hold several seconds: 0.4 + 2.3 gives 2 whole seconds and leaves about
        // 0.7.
        const float whole = std::floor(playFraction);
        playSeconds += int32_t(whole);
        playFraction -= whole;
    }
}

void FarmTally::SetPlayTime(double _seconds) {
    const double whole = std::floor(_seconds);
    playSeconds = int32_t(whole);
    playFraction = float(_seconds - whole);
}

}  // namespace orchard
