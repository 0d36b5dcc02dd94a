#pragma once

#include "game/save/farm_save.h"

namespace orchard {

class Scene;

// The farm of _scene as a save keeps it. Coins not yet in the wallet (cash on
// the piles and on its way, coins arriving) are counted into it; purchases
// paid whose effect is still to come count as made. Between frames.
FarmSave CaptureFarm(Scene& _scene);

}  // namespace orchard
