#include "app/page_bridge.h"

namespace orchard {

void ShareWithPage(Scene&) {}

}  // namespace orchard
