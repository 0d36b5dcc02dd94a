/*
 * Enters the notice, counter, purchase row, ending and pause panel components in the registry
 * under fixed names, and loads the pictures they draw with. Operations tie a component name and an
 * operation name to a member function, which is how events and buttons reach the code.
 */
#include "game/game_components.h"
#include "game/ui/counter_icon.h"
#include "game/ui/farm_ending.h"
#include "game/ui/game_pictures.h"
#include "game/ui/panel_row.h"
#include "game/ui/pause_panel.h"
#include "game/ui/ui_handler.h"
#include "platform/render/sprite_library.h"
#include "platform/scene/component_registry.h"

namespace orchard {

void RegisterNoticeComponents(ComponentRegistry& _registry) {
    // The pictures that the game's screen elements and world pictures name, for every run mode.
    RegisterGamePictures(SpriteLibrary::Global());
    // The compiler checks the type but not the string, so renaming a class does not rename its
    // entry.
    _registry.Add<UIHandler>("UIHandler");
    _registry.Add<CounterIcon>("CounterIcon");
    // Has no operations: the upgrade panels call Show from code.
    _registry.Add<PanelRow>("PanelRow");
    // Fixed notices that scene events may show.
    _registry.AddOperation<UIHandler>("UIHandler", "ShowUpgradeText", &UIHandler::ShowUpgradeText);
    // ShowText and ShowBuildingText are not registered, so they are reached from code only.
    _registry.AddOperation<UIHandler>("UIHandler", "ShowRoomText", &UIHandler::ShowRoomText);
    // The farm's ending and the button of its card.
    _registry.Add<FarmEnding>("FarmEnding");
    _registry.AddOperation<FarmEnding>("FarmEnding", "KeepPlaying", &FarmEnding::KeepPlaying);
    // The pause panel and its buttons.
    _registry.Add<PausePanel>("PausePanel");
    // These are the panel's button operations. Toggle and TakeNewFarm stay out, being meant for
    // the code that runs the panel.
    _registry.AddOperation<PausePanel>("PausePanel", "Open", &PausePanel::Open);
    _registry.AddOperation<PausePanel>("PausePanel", "Resume", &PausePanel::Resume);
    _registry.AddOperation<PausePanel>("PausePanel", "ToggleSound", &PausePanel::ToggleSound);
    _registry.AddOperation<PausePanel>("PausePanel", "ToggleMusic", &PausePanel::ToggleMusic);
    _registry.AddOperation<PausePanel>("PausePanel", "EffectsDown", &PausePanel::EffectsDown);
    _registry.AddOperation<PausePanel>("PausePanel", "EffectsUp", &PausePanel::EffectsUp);
    _registry.AddOperation<PausePanel>("PausePanel", "MusicDown", &PausePanel::MusicDown);
    _registry.AddOperation<PausePanel>("PausePanel", "MusicUp", &PausePanel::MusicUp);
    _registry.AddOperation<PausePanel>("PausePanel", "ToggleHaptics", &PausePanel::ToggleHaptics);
    // AskNewFarm has to come first: ConfirmNewFarm does nothing unless the question is showing.
    _registry.AddOperation<PausePanel>("PausePanel", "AskNewFarm", &PausePanel::AskNewFarm);
    _registry.AddOperation<PausePanel>("PausePanel", "ConfirmNewFarm", &PausePanel::ConfirmNewFarm);
    _registry.AddOperation<PausePanel>("PausePanel", "CancelNewFarm", &PausePanel::CancelNewFarm);
}

}  // namespace orchard
