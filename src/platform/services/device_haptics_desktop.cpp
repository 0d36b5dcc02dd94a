/*
 * Supplies the desktop's vibration by handing out a shared SdlHaptics.
 */
#include "platform/services/device_haptics.h"

#include "platform/services/sdl_haptics.h"

namespace orchard {

std::shared_ptr<Haptics> MakeDeviceHaptics() { return std::make_shared<SdlHaptics>(); }

}  // namespace orchard
