#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/component_cast.h"
#include "platform/scene/ref.h"
#include "platform/scene/transform.h"

namespace orchard {

class Scene;

// A node of the scene: name, tag, layer, active flag, transform, components.
class GameObject final : public Object {
public:
    GameObject(Scene& _scene, std::string _name);
    ~GameObject() override;

    Scene& GetScene() const { return *scene; }
    // Unique in its scene and never reused, also after removal: the scene counts
    // its objects and templates from 1 in creation order, so the same scene, seed
    // and input give every object the same id in every run. A copy gets new ids.
    uint64_t Id() const { return id; }
    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }

    const std::string& Name() const { return name; }
    void SetName(std::string _name) { name = std::move(_name); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string _tag) { tag = std::move(_tag); }
    int Layer() const { return layer; }
    void SetLayer(int _layer) { layer = _layer; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool _active);
    // Templates are kept out of the running scene: no hooks, no finds.
    bool IsTemplate() const { return isTemplate; }

    // Path of names from the root, "Player/Vehicle/ItemPlace"; templates start with "@".
    std::string Path() const;
    GameObject* Parent() const;
    GameObject* Child(size_t _index) const;
    GameObject* FindChild(std::string_view _path) const;
    void SetParent(GameObject* _parent, bool _keepWorld = true);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = ComponentCast<T>(c.get()); t && t->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = ComponentCast<T>(c.get()); t && t->IsAlive()) out.push_back(t);
        return out;
    }
    // Depth first, this object first; includes inactive objects.
    template <class T>
    T* GetComponentInChildren() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... _args) {
        auto owned = std::make_unique<T>(std::forward<Args>(_args)...);
        T& ref = *owned;
        AttachComponent(std::move(owned), HookFlagsOf<T>());
        return ref;
    }
    // Adds an already built component (the scene loader's factories use it).
    Component& AttachComponent(std::unique_ptr<Component> _component, uint32_t _hooks);
    // Removes one component at once; its memory goes after the frame.
    void RemoveComponent(Component& _component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Scene;
    Scene* scene;
    uint64_t id = 0;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    // ActiveInHierarchy as of StructureStamp() == activeStamp (asked for every frame, by everything).
    mutable uint64_t activeStamp = 0;
    mutable bool activeInHierarchy = true;
    bool isTemplate = false;
    Transform transform;
    std::vector<std::unique_ptr<Component>> components;
};

template <class T>
T* GameObject::GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform.children)
        if (T* t = c->Owner().GetComponentInChildren<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren() const {
    std::vector<T*> out = GetComponents<T>();
    for (Transform* c : transform.children) {
        auto sub = c->Owner().GetComponentsInChildren<T>();
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

// Refs to game objects and components know how a scene path resolves to them.
template <class T>
struct RefTypeInfo {
    static Object* Resolve(GameObject& _o) {
        if constexpr (std::is_same_v<T, GameObject>) {
            return &_o;
        } else {
            return _o.GetComponent<T>();
        }
    }
    static GameObject* OwnerOf(Object& _target) {
        if constexpr (std::is_same_v<T, GameObject>) {
            return static_cast<GameObject*>(&_target);
        } else {
            return &static_cast<Component&>(_target).Owner();
        }
    }
    static const RefInfo kInfo;
};

template <class T>
const RefInfo RefTypeInfo<T>::kInfo{&typeid(T), &RefTypeInfo<T>::Resolve, &RefTypeInfo<T>::OwnerOf};

}  // namespace orchard
