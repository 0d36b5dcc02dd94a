#include "platform/ui/button.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

namespace orchard {

bool Button::Press() {
    if (!interactable || !IsActiveAndEnabled()) return false;
    GameObject* t = target.Get();
    if (!t) return false;
    const ComponentRegistry::Operation* op = ComponentRegistry::Global().FindOperation(component, operation);
    if (!op) return false;
    for (auto& c : t->Components()) {
        if (c->IsAlive() && c->TypeName() == component) {
            (*op)(*c, &Owner(), argument);
            return true;
        }
    }
    return false;
}

}  // namespace orchard
