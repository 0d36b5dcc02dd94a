/*
 * Joins a game object to its transform, components and scene. The tree itself lives in the
 * transforms, so parent, child and path calls walk those and come back through Owner. An object
 * that turns active is reported to the scene, which then runs the creation steps that were waiting
 * for it.
 */
#include "platform/scene/game_object.h"

#include "platform/scene/handle_table.h"
#include "platform/scene/scene.h"

namespace orchard {

GameObject::GameObject(Scene& _scene, std::string _name) : scene(&_scene), name(std::move(_name)), transform(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    // Active flags and parents change only with the structure stamp.
    if (activeStamp == StructureStamp()) return activeInHierarchy;
    bool active = true;
    // Stops at the first inactive flag, so an active object under an inactive parent counts as
    // inactive.
    for (const Transform* t = &transform; t && active; t = t->Parent()) active = t->Owner().activeSelf;
    activeStamp = StructureStamp();
    activeInHierarchy = active;
    return active;
}

void GameObject::SetActive(bool _active) {
    if (activeSelf == _active) return;
    bool wasActive = ActiveInHierarchy();
    activeSelf = _active;
    // Must come before the next query, which would otherwise return the cached old answer.
    TouchStructure();
    if (!wasActive && ActiveInHierarchy() && !isTemplate && IsAlive()) scene->OnActivated(*this);
}

std::string GameObject::Path() const {
    std::string path = name;
    for (const Transform* t = transform.Parent(); t; t = t->Parent()) path = t->Owner().Name() + "/" + path;
    const GameObject& root = const_cast<Transform&>(transform).Root().Owner();
    // The flag of the root decides, so a child of template Fruit named Skin reads "@Fruit/Skin".
    if (root.isTemplate) path = "@" + path;
    return path;
}

GameObject* GameObject::Parent() const { return transform.Parent() ? &transform.Parent()->Owner() : nullptr; }

GameObject* GameObject::Child(size_t _index) const {
    Transform* c = transform.Child(_index);
    return c ? &c->Owner() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view _path) const {
    Transform* t = transform.Find(_path);
    return t ? &t->Owner() : nullptr;
}

void GameObject::SetParent(GameObject* _parent, bool _keepWorld) {
    if (_parent && !_parent->IsAlive()) return;
    bool wasActive = ActiveInHierarchy();
    transform.SetParent(_parent ? &_parent->transform : nullptr, _keepWorld);
    if (!wasActive && ActiveInHierarchy() && !isTemplate && IsAlive()) scene->OnActivated(*this);
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> _component, uint32_t _hooks) {
    // Owner and handle are set before the scene is told, because the scene reads the owner and
    // keeps a Ref, which would be null for an unregistered component. OnCreate may run before this
    // method returns.
    Component& c = *_component;
    c.owner = this;
    c.hooks = _hooks;
    HandleTable::Global().Register(c);
    components.push_back(std::move(_component));
    TouchStructure();
    scene->OnComponentAdded(c);
    return c;
}

void GameObject::RemoveComponent(Component& _component) { scene->RemoveComponent(_component); }

}  // namespace orchard
