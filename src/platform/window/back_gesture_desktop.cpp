/*
 * Stubs that never report a back press on the desktop.
 */
#include "platform/window/back_gesture.h"

namespace orchard {

void BackGesture::Listen() {}

bool BackGesture::Take() { return false; }

}  // namespace orchard
