#pragma once

#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/component_registry.h"

namespace orchard {

// Gives a behaviour class one scene-wide instance, reached through Instance.
// A second object of the class removes its whole scene object when created.
template <class T>
class Singleton : public Behaviour {
public:
    // The scene's object of class T: the stored one while it is in the scene,
    // else the first active one found, else a new object named after the class.
    static T& Instance(Scene& _scene) {
        if (T* t = instance.Get()) return *t;
        if (T* found = _scene.FindObjectOfType<T>()) {
            instance = found;
            return *found;
        }
        const ComponentRegistry::Entry* entry = ComponentRegistry::Global().Find(std::type_index(typeid(T)));
        GameObject& object = _scene.CreateObject(entry ? entry->name : std::string("Singleton"));
        T& created = object.template AddComponent<T>();
        if (!instance) instance = &created;  // its creation step is deferred while a scene loads
        return *instance.Get();
    }
    // The stored instance if it is still in the scene; never searches or creates.
    static T* Current() { return instance.Get(); }

    void OnCreate() final {
        // A class whose Instance was read before its own creation step already
        // holds itself; only a different object makes this one a duplicate.
        if (T* held = instance.Get(); held && held != static_cast<T*>(this)) {
            GetScene().Remove(Owner());
            return;
        }
        instance = static_cast<T*>(this);
    }

private:
    static inline Ref<T> instance;
};

}  // namespace orchard
