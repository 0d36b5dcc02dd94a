#include "platform/window/page_leave.h"

namespace orchard {

void PageLeave::Listen(std::function<void()> /*_onLeave*/) {}

}  // namespace orchard
