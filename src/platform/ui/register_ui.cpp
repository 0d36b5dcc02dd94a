/*
 * Enters the screen UI's component types into the given registry, each under a string equal to its
 * class name, and attaches Button's binding check once Button itself is in. A component type added
 * to this UI needs its own line here as well.
 */
#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/fit_to_text.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/virtual_joystick.h"

namespace orchard {

void RegisterScreenUiComponents(ComponentRegistry& _registry) {
    _registry.Add<Canvas>("Canvas");
    _registry.Add<RectTransform>("RectTransform");
    _registry.Add<Text>("Text");
    _registry.Add<UiImage>("UiImage");
    _registry.Add<CanvasGroup>("CanvasGroup");
    _registry.Add<FitToText>("FitToText");
    _registry.Add<Button>("Button");
    _registry.AddCheck<Button>(&Button::CheckBinding);
    _registry.Add<VirtualJoystick>("VirtualJoystick");
}

}  // namespace orchard
