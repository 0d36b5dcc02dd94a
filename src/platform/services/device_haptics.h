#pragma once

#include <memory>

#include "platform/services/haptics.h"

namespace orchard {

// The vibration of the device the game runs on: SDL's rumble on the desktop,
// the browser's vibration call on the web (nothing where it has none).
// Main thread, with the window open.
std::shared_ptr<Haptics> MakeDeviceHaptics();

}  // namespace orchard
