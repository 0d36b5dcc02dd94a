#include "game/core/game_components.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterNoticeComponents(ComponentRegistry& /*_registry*/) {}

}  // namespace orchard
