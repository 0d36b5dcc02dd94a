#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_system.h"
#include "platform/scene/structure_stamp.h"
#include "platform/scene/scene_settings.h"
#include "platform/time/random.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "platform/tween/tween_service.h"

namespace orchard {

class ServiceSet;

// Owns every game object of one running scene, its templates, its clock,
// scheduler, tweens, random source and systems. Single-threaded.
class Scene {
public:
    explicit Scene(SceneSettings _settings = {});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const SceneSettings& Settings() const { return settings; }
    SceneSettings& MutableSettings() { return settings; }
    const std::string& Name() const { return settings.name; }

    // Creation. A new object is at the root, active, with an identity transform.
    GameObject& CreateObject(std::string _name, GameObject* _parent = nullptr);
    // A template: kept out of the running scene until copied.
    GameObject& CreateTemplate(std::string _name);
    // Copies _source with its whole hierarchy, every component and field;
    // references inside the source point into the copy. The copy's creation
    // steps run before this returns; its start-up steps before its first frame.
    GameObject& Instantiate(const GameObject& _source, const Vec3& _position, const Quat& _rotation,
                            GameObject* _parent = nullptr);
    GameObject& Instantiate(const GameObject& _source, GameObject* _parent = nullptr);
    // A copy that would take the scene past settings.maxObjects live objects
    // is not made (it comes back removed) and the scene notes what ran away:
    // the sources copied most often by then, with their counts
    // ("\"Fx\" 1200 times, \"Plot\" 600 times"); empty while it never was full.
    const std::string& RunawayCopy() const { return runaway; }

    // Removal: the object, its children and their components test absent at once;
    // memory is reclaimed after the frame.
    void Remove(GameObject& _object);
    void RemoveComponent(Component& _component);

    // Finds, in creation order, over live objects that are active in the hierarchy
    // unless _includeInactive.
    GameObject* FindByName(std::string_view _name, bool _includeInactive = false) const;
    GameObject* FindByPath(std::string_view _path) const;
    GameObject* FindTemplate(std::string_view _name) const;
    GameObject* FindWithTag(std::string_view _tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view _tag) const;
    template <class T>
    T* FindObjectOfType(bool _includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool _includeInactive = false) const;
    // Root objects of the running scene, in creation order.
    std::vector<GameObject*> Roots() const;
    std::vector<GameObject*> Templates() const;
    // Every live object in creation order (templates excluded).
    const std::vector<GameObject*>& Objects() const { return objects; }
    size_t ObjectCount() const { return objects.size(); }
    // Objects held in storage: live ones, templates and removed ones not yet reclaimed.
    size_t StoredObjectCount() const { return storage.size(); }

    // Layers by name; 0 is "Default".
    int LayerIndex(std::string_view _name) const;  // -1 when unknown
    std::string_view LayerName(int _layer) const;

    // Clock, scheduler, tweens and random numbers of this scene.
    const Time& GetTime() const { return time; }
    Scheduler& GetScheduler() { return scheduler; }
    TweenService& Tweens() { return tweens; }
    Random& Rand() { return random; }

    // Platform services (haptics, analytics, input); set by the app or tests.
    ServiceSet& Services() { return *services; }

    template <class T>
    T& System();
    template <class T>
    T* FindSystem() const;
    void AddSystem(std::unique_ptr<SceneSystem> _system, std::type_index _type);
    const std::vector<SceneSystem*>& Systems() const { return systemOrder; }

    // One frame of _dt seconds (clamped to the settings' maximum): start-ups,
    // fixed physics steps, per-frame hooks, due calls and routines, tweens,
    // late-frame hooks, removals.
    void Frame(float _dt);
    // Runs every pending creation step, then every pending start-up step
    // (used after loading, so all creation steps precede all start-ups).
    void RunPendingStartups();
    uint64_t FrameCount() const { return time.frameCount; }

    // While deferred, new components wait for RunPendingStartups (the loader
    // builds a whole scene first, so every creation step precedes every start-up).
    void DeferCreation(bool _defer) { creationDeferral += _defer ? 1 : -1; }

    // Internal, for GameObject.
    void OnComponentAdded(Component& _component);
    void OnActivated(GameObject& _object);

private:
    void RunPendingCreates();
    void RunPendingStarts();
    void ApplyRemovals();
    void RemoveRecursive(GameObject& _object);
    void RemoveComponentNow(Component& _component);
    GameObject& CopyHierarchy(const GameObject& _source, GameObject* _parent,
                              std::unordered_map<const Object*, Object*>& _map);

    SceneSettings settings;
    Time time;
    Scheduler scheduler;
    TweenService tweens;
    Random random;
    std::unique_ptr<ServiceSet> services;

    uint64_t lastObjectId = 0;  // the id of the latest object or template made
    std::vector<std::unique_ptr<GameObject>> storage;  // every object, live or template
    std::vector<GameObject*> objects;                   // live objects, creation order
    std::vector<GameObject*> templates;
    std::vector<Ref<Component>> pendingCreate;
    std::vector<Ref<Component>> pendingStart;
    std::vector<Ref<Component>> deferredStart;
    int creationDeferral = 0;
    double physicsAccumulator = 0.0;
    std::vector<Ref<Component>> updateList;
    std::vector<Ref<Component>> lateUpdateList;
    std::vector<std::unique_ptr<GameObject>> removedObjects;
    std::vector<std::unique_ptr<Component>> removedComponents;
    bool removalsPending = false;
    std::string runaway;
    std::unordered_map<std::string, uint64_t> copiesMade;  // by source name
    // A copy that would take the scene past kMaxLiveObjects: a removed stand-in, and the note.
    GameObject* RefuseCopy(const GameObject& _source);

    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems;
    std::vector<SceneSystem*> systemOrder;

    // The last result of FindObjectsOfType per type, active only [0] or all [1],
    // valid while StructureStamp() is unchanged (game code searches every frame).
    struct TypeSearch {
        uint64_t stamp = 0;
        std::vector<Component*> found;
    };
    template <class T>
    const std::vector<Component*>& SearchType(bool _includeInactive) const;
    mutable std::unordered_map<std::type_index, std::array<TypeSearch, 2>> searches;
};

template <class T>
const std::vector<Component*>& Scene::SearchType(bool _includeInactive) const {
    TypeSearch& search = searches[std::type_index(typeid(T))][_includeInactive ? 1 : 0];
    if (search.stamp != StructureStamp()) {
        search.found.clear();
        for (GameObject* o : objects) {
            if (!o->IsAlive() || (!_includeInactive && !o->ActiveInHierarchy())) continue;
            for (const auto& c : o->Components())
                if (T* t = ComponentCast<T>(c.get()); t && t->IsAlive()) search.found.push_back(t);
        }
        search.stamp = StructureStamp();
    }
    return search.found;
}

template <class T>
T* Scene::FindObjectOfType(bool _includeInactive) const {
    const std::vector<Component*>& found = SearchType<T>(_includeInactive);
    return found.empty() ? nullptr : static_cast<T*>(found.front());
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool _includeInactive) const {
    const std::vector<Component*>& found = SearchType<T>(_includeInactive);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(static_cast<T*>(c));
    return out;
}

template <class T>
T& Scene::System() {
    auto it = systems.find(std::type_index(typeid(T)));
    if (it != systems.end()) return static_cast<T&>(*it->second);
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    AddSystem(std::move(owned), std::type_index(typeid(T)));
    return ref;
}

template <class T>
T* Scene::FindSystem() const {
    auto it = systems.find(std::type_index(typeid(T)));
    return it == systems.end() ? nullptr : static_cast<T*>(it->second.get());
}

}  // namespace orchard
