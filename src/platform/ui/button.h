#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/ref.h"

namespace orchard {

class GameObject;

// A pressable screen element bound by the scene file to a game operation:
// `operation` of the component `component` on `target`; the button's own
// object is passed to operations that take one.
class Button : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("target", target);
        _v.Data("component", component);
        _v.Data("operation", operation);
        _v.Data("argument", argument);
        _v.Data("interactable", interactable);
    }
    // Runs the bound operation; false when the binding cannot be resolved.
    bool Press();
    // The scene file's check of a loaded button: `component` a registered
    // type, `operation` one of its operations, `target` carrying that component.
    static void CheckBinding(const Button& _button, const ComponentRegistry& _registry, ComponentRegistry::CheckReport& _report);

    Ref<GameObject> target;
    std::string component;
    std::string operation;
    int32_t argument = 0;
    bool interactable = true;
};

}  // namespace orchard
