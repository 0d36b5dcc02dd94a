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
        // The stored instance serves only its own scene: another scene may be
        // alive at the same time (a new one loads before the old one goes).
        if (T* t = instance.Get(); t && &t->GetScene() == &_scene) return *t;
        if (T* found = _scene.FindObjectOfType<T>()) {
            instance = found;
            return *found;
        }
        const ComponentRegistry::Entry* entry = ComponentRegistry::Global().Find(std::type_index(typeid(T)));
        GameObject& object = _scene.CreateObject(entry ? entry->name : std::string("Singleton"));
        T& created = object.template AddComponent<T>();
        // Its creation step is deferred while a scene loads.
        if (T* held = instance.Get(); !held || &held->GetScene() != &_scene) instance = &created;
        return *instance.Get();
    }
    // The stored instance if it is still in the scene; never searches or creates.
    static T* Current() { return instance.Get(); }

    void OnCreate() final {
        // A class whose Instance was read before its own creation step already
        // holds itself; only a different object makes this one a duplicate.
        if (T* held = instance.Get(); held && held != static_cast<T*>(this) && &held->GetScene() == &GetScene()) {
            GetScene().Remove(Owner());
            return;
        }
        instance = static_cast<T*>(this);
    }

private:
    static inline Ref<T> instance;
};

}  // namespace orchard
