/*
 * Connects a button to a game operation through type and operation names looked up in the
 * component registry. Press resolves the names anew on every call and returns false at the first
 * step that fails. CheckBinding tests the same names without calling anything and reports each
 * mismatch under the field concerned.
 */
#include "platform/ui/button.h"

#include "platform/data/quote.h"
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
        // Only the first live component of this type is called; returning right after the call
        // also means the list is not walked further if the operation changed it.
        if (c->IsAlive() && c->TypeName() == component) {
            (*op)(*c, &Owner(), argument);
            return true;
        }
    }
    return false;
}

void Button::CheckBinding(const Button& _button, const ComponentRegistry& _registry, ComponentRegistry::CheckReport& _report) {
    const std::string& type = _button.component;
    if (type.empty() && _button.operation.empty()) return;  // a button bound to nothing
    if (!_registry.Find(type)) {
        _report.Fault("component", "Button.component " + Quote(type) + " is not a registered component type (" +
                                       _report.Expected("the type of the component to call", _registry.Names(), type) + ")");
        return;
    }
    // Does not return after this fault, so a wrong operation and a target lacking the component
    // are both reported.
    if (!_registry.FindOperation(type, _button.operation))
        _report.Fault("operation", "Button.operation " + Quote(_button.operation) + " is not an operation of " + type +
                                       " (expected an operation that " + type + " offers)");
    GameObject* t = _button.target.Get();
    if (!t) return;
    bool has = false;
    for (auto& c : t->Components()) has |= c->IsAlive() && c->TypeName() == type;
    if (!has)
        _report.Fault("target", "Button.target " + Quote(t->Path()) + " has no " + type + " (expected the object whose " + type +
                                    " the button calls)");
}

}  // namespace orchard
