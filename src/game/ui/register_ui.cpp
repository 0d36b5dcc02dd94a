#include "game/core/game_components.h"
#include "game/ui/counter_icon.h"
#include "game/ui/panel_row.h"
#include "game/ui/ui_handler.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterNoticeComponents(ComponentRegistry& _registry) {
    _registry.Add<UIHandler>("UIHandler");
    _registry.Add<CounterIcon>("CounterIcon");
    _registry.Add<PanelRow>("PanelRow");
    // Fixed notices that scene events may show.
    _registry.AddOperation<UIHandler>("UIHandler", "ShowUpgradeText", &UIHandler::ShowUpgradeText);
    _registry.AddOperation<UIHandler>("UIHandler", "ShowRoomText", &UIHandler::ShowRoomText);
}

}  // namespace orchard
