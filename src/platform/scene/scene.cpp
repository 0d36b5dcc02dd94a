/*
 * Owns a scene's objects and takes their components from creation through the frames to removal. A
 * new component queues for OnCreate, then for OnStart, and gets updates only once started. Removal
 * makes handles stale and runs OnRemove at once, but memory is kept until ApplyRemovals, so
 * pointers used within the frame do not dangle. Queues and update lists hold Refs, so entries of
 * removed components resolve to null and are skipped. While creationDeferral is above zero, new
 * components only queue, which lets Instantiate finish a whole copy before its first OnCreate.
 */
#include "platform/scene/scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/contract.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_copy.h"
#include "platform/scene/handle_table.h"
#include "platform/services/service_set.h"

namespace orchard {

Scene::Scene(SceneSettings _settings)
    : settings(std::move(_settings)),
      scheduler(time),
      tweens(settings.defaultEase, random),
      services(std::make_unique<ServiceSet>()) {
    // Frame sets this again; hooks that run before the first frame need it already.
    time.fixedStep = settings.fixedStep;
}

Scene::~Scene() {
    for (GameObject* o : Roots()) Remove(*o);
    ApplyRemovals();
    tweens.KillAll();
    // Templates and their components never ran a creation step; just free them.
    storage.clear();
    // These are raw pointers into systems, so they go first.
    systemOrder.clear();
    systems.clear();
}

GameObject& Scene::CreateObject(std::string _name, GameObject* _parent) {
    TouchStructure();
    storage.push_back(std::make_unique<GameObject>(*this, std::move(_name)));
    GameObject& o = *storage.back();
    o.id = ++lastObjectId;
    // Until this call the object counts as removed and the finds would skip it.
    HandleTable::Global().Register(o);
    // A child made under a template becomes a template too. It enters neither list and is reached
    // through its root.
    if (_parent && _parent->isTemplate) {
        o.isTemplate = true;
    } else {
        objects.push_back(&o);
    }
    if (_parent) o.transform.SetParent(&_parent->transform, false);
    return o;
}

GameObject& Scene::CreateTemplate(std::string _name) {
    storage.push_back(std::make_unique<GameObject>(*this, std::move(_name)));
    GameObject& o = *storage.back();
    o.id = ++lastObjectId;
    HandleTable::Global().Register(o);
    o.isTemplate = true;
    templates.push_back(&o);
    return o;
}

void Scene::OnComponentAdded(Component& _component) {
    // Components of templates never queue; their copies do.
    if (_component.owner->isTemplate) return;
    pendingCreate.emplace_back(&_component);
    if (creationDeferral == 0) RunPendingCreates();
}

void Scene::OnActivated(GameObject& _object) {
    std::vector<GameObject*> stack{&_object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // An inactive object cuts off its whole subtree, which waits for its own activation.
        if (!o->activeSelf) continue;
        for (auto& c : o->components)
            if (c->IsAlive() && !c->created) pendingCreate.emplace_back(c.get());
        // The last child is popped first, so with children A and B the components under B queue
        // before those under A.
        for (Transform* t : o->transform.children) stack.push_back(&t->Owner());
    }
    if (creationDeferral == 0) RunPendingCreates();
}

// OnCreate may add components, which calls this function again from inside the loop. The inner run
// handles the entries that are left and clears the list, so the outer loop finds its index past
// the end and stops. Indexes are used because the list can grow or move meanwhile.
void Scene::RunPendingCreates() {
    // Components of inactive objects wait until their object becomes active.
    for (size_t i = 0; i < pendingCreate.size(); ++i) {
        Component* c = pendingCreate[i].Get();
        // An entry skipped for an inactive owner is lost when the list is cleared; OnActivated
        // queues it again.
        if (!c || c->created || !c->owner->ActiveInHierarchy()) continue;
        // Set before OnCreate, so that an inner run does not create the component twice.
        c->created = true;
        if (c->hooks & Component::HOOK_UPDATE) updateList.emplace_back(c);
        if (c->hooks & Component::HOOK_LATE_UPDATE) lateUpdateList.emplace_back(c);
        pendingStart.emplace_back(c);
        c->OnCreate();
    }
    pendingCreate.clear();
}

// Components created by an OnStart join the end of the list and are started in the same pass.
void Scene::RunPendingStarts() {
    for (size_t i = 0; i < pendingStart.size(); ++i) {
        Component* c = pendingStart[i].Get();
        if (!c || c->started) continue;
        if (!c->IsActiveAndEnabled()) {
            // Kept in a second list, since putting it back into the one being walked would keep
            // the loop from ending.
            deferredStart.emplace_back(c);
            continue;
        }
        c->started = true;
        c->OnStart();
    }
    // Emptied before the swap, so deferredStart is empty again for the next pass.
    pendingStart.clear();
    // Those that were inactive or disabled try again next time.
    pendingStart.swap(deferredStart);
}

void Scene::RunPendingStartups() {
    RunPendingCreates();
    RunPendingStarts();
}

// Copies one object, then its living children below it, and records each original with its copy in
// _map. References are left for the caller to remap.
GameObject& Scene::CopyHierarchy(const GameObject& _source, GameObject* _parent,
                                 std::unordered_map<const Object*, Object*>& _map) {
    // Created without a parent and without copying the template flag, so the copy of a template is
    // a running object.
    GameObject& copy = CreateObject(_source.name, nullptr);
    copy.tag = _source.tag;
    copy.layer = _source.layer;
    copy.activeSelf = _source.activeSelf;
    TouchStructure();
    copy.transform.localPosition = _source.transform.localPosition;
    copy.transform.localRotation = _source.transform.localRotation;
    copy.transform.localScale = _source.transform.localScale;
    // The placement was written directly into the transform's fields, so anything derived from it
    // has to be marked stale.
    copy.transform.MarkDirty();
    if (_parent) copy.transform.SetParent(&_parent->transform, false);
    // Objects and components both go into the map, because a Ref can name either.
    _map[&_source] = &copy;
    for (auto& c : _source.components) {
        if (!c->IsAlive()) continue;
        // The run-time type finds the factory, as only a Component pointer is at hand. A type
        // without an entry ends the program.
        const ComponentRegistry::Entry* entry = ComponentRegistry::Global().Find(std::type_index(typeid(*c)));
        if (!entry) {
            std::fprintf(stderr, "orchard: cannot copy a component of unregistered type %s on %s\n",
                         typeid(*c).name(), _source.Path().c_str());
            std::abort();
        }
        std::unique_ptr<Component> fresh = entry->create();
        CopyFields(*fresh, *c);
        fresh->enabled = c->enabled;
        Component& added = copy.AttachComponent(std::move(fresh), entry->hooks);
        _map[c.get()] = &added;
    }
    for (Transform* child : _source.transform.children)
        if (child->Owner().IsAlive()) CopyHierarchy(child->Owner(), &copy, _map);
    return copy;
}

// Returns null when the copy may go ahead, and counts it under the source's name. At the limit it
// returns an empty, already removed object instead. The limit is tested before copying: with 1000
// allowed and 999 present, a tree of ten objects is still copied whole. A setting below 1 counts
// as 1.
GameObject* Scene::RefuseCopy(const GameObject& _source) {
    if (objects.size() < size_t(std::max(settings.maxObjects, 1))) {
        ++copiesMade[_source.Name()];
        return nullptr;
    }
    // The text is built at the first refusal and then kept.
    if (runaway.empty()) {
        std::vector<std::pair<uint64_t, std::string>> most;
        for (const auto& [name, count] : copiesMade) most.emplace_back(count, name);
        // Highest count first, and equal counts by name, so the text does not depend on the map's
        // order. Counts of 900 for Bullet and 40 for Coin give "Bullet" 900 times, "Coin" 40
        // times.
        std::sort(most.begin(), most.end(), [](const auto& _a, const auto& _b) {
            return _a.first != _b.first ? _a.first > _b.first : _a.second < _b.second;
        });
        for (size_t i = 0; i < most.size() && i < 3; ++i)
            runaway += (i ? ", \"" : "\"") + most[i].second + "\" " + std::to_string(most[i].first) + " times";
        // Nothing has been copied yet, so the refused source is named alone.
        if (runaway.empty()) runaway = "\"" + _source.Name() + "\"";
    }
    // Its callers may place it and look for its components: an empty object, removed at once.
    GameObject& none = CreateObject(_source.Name());
    // Its handles are stale at once, but the returned reference can be used until ApplyRemovals.
    Remove(none);
    return &none;
}

GameObject& Scene::Instantiate(const GameObject& _source, GameObject* _parent) {
    if (GameObject* none = RefuseCopy(_source)) return *none;
    // A counter rather than a flag, so deferral begun by an outer caller outlasts this call.
    ++creationDeferral;
    std::unordered_map<const Object*, Object*> map;
    GameObject& root = CopyHierarchy(_source, nullptr, map);
    // Done once the whole tree is copied, because a component on the root may refer to a child
    // that is copied after it. Only components are remapped.
    for (auto& [from, to] : map)
        if (auto* comp = dynamic_cast<Component*>(to)) RemapReferences(*comp, map);
    if (_parent) root.transform.SetParent(&_parent->transform, false);
    --creationDeferral;
    TouchStructure();  // the copies' active flags were set directly
    // Relies on the new stamp, since it asks ActiveInHierarchy, which answers from a cache.
    if (creationDeferral == 0) RunPendingCreates();
    return root;
}

GameObject& Scene::Instantiate(const GameObject& _source, const Vec3& _position, const Quat& _rotation,
                               GameObject* _parent) {
    if (GameObject* none = RefuseCopy(_source)) return *none;
    ++creationDeferral;
    std::unordered_map<const Object*, Object*> map;
    GameObject& root = CopyHierarchy(_source, nullptr, map);
    for (auto& [from, to] : map)
        if (auto* comp = dynamic_cast<Component*>(to)) RemapReferences(*comp, map);
    if (_parent) root.transform.SetParent(&_parent->transform, false);
    // Placed after parenting and before the creation steps, so OnCreate already finds the object
    // where it belongs.
    root.transform.SetPosition(_position);
    root.transform.SetRotation(_rotation);
    --creationDeferral;
    TouchStructure();
    if (creationDeferral == 0) RunPendingCreates();
    return root;
}

void Scene::Remove(GameObject& _object) {
    if (!_object.IsAlive()) return;
    ORCHARD_CONTRACT(&_object.GetScene() == this, "an object removed through another scene");
    TouchStructure();
    // Without this a living parent would still list the child after its memory is gone. Objects
    // below _object stay attached to it.
    _object.transform.DetachFromParent();
    RemoveRecursive(_object);
    removalsPending = true;
}

void Scene::RemoveRecursive(GameObject& _object) {
    // Every handle of the subtree goes stale first, then the removal hooks run.
    std::vector<GameObject*> subtree{&_object};
    // The vector grows while it is walked, level by level, and the loop ends when no object adds
    // another child.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform.children) subtree.push_back(&c->Owner());
    std::vector<Component*> created;
    for (GameObject* o : subtree) {
        for (auto& c : o->components) {
            if (!c->IsAlive()) continue;
            // OnRemove is owed only to components that had OnCreate. The raw pointers last through
            // the hooks because nothing is freed here.
            if (c->created) created.push_back(c.get());
            HandleTable::Global().Release(*c);
        }
        HandleTable::Global().Release(*o);
    }
    for (Component* c : created) {
        scheduler.Forget(*c);
        c->OnRemove();
    }
}

void Scene::RemoveComponent(Component& _component) {
    if (!_component.IsAlive()) return;
    ORCHARD_CONTRACT(&_component.GetScene() == this, "a component removed through another scene");
    TouchStructure();
    bool wasCreated = _component.created;
    // Released before the hook, so removing the component again from its own OnRemove returns at
    // the first test.
    HandleTable::Global().Release(_component);
    if (wasCreated) {
        scheduler.Forget(_component);
        _component.OnRemove();
    }
    removalsPending = true;
}

void Scene::ApplyRemovals() {
    if (!removalsPending) return;
    // Cleared first, so a removal requested during the work below is kept for the next call.
    removalsPending = false;
    TouchStructure();
    auto dead = [](const Ref<Component>& _r) { return !_r; };
    std::erase_if(updateList, dead);
    std::erase_if(lateUpdateList, dead);
    // These lists hold raw pointers and the test reads the object, so they are swept before
    // storage frees anything.
    std::erase_if(objects, [](GameObject* _o) { return !_o->IsAlive(); });
    std::erase_if(templates, [](GameObject* _o) { return !_o->IsAlive(); });
    // Handles components removed singly from living objects; those of dead objects go with their
    // owner.
    for (auto& o : storage)
        if (o->IsAlive())
            std::erase_if(o->components, [](const std::unique_ptr<Component>& _c) { return !_c->IsAlive(); });
    // Dead objects go last-created first, so children are freed with or before parents.
    std::vector<std::unique_ptr<GameObject>> freed;
    // The test also moves each dead object out. Storage is in creation order and freed keeps it,
    // so taking from the back frees the newest first.
    std::erase_if(storage, [&](std::unique_ptr<GameObject>& _o) {
        if (_o->IsAlive()) return false;
        freed.push_back(std::move(_o));
        return true;
    });
    // Leaves no child pointer to follow while objects are freed one by one.
    for (auto& o : freed) o->transform.children.clear();
    while (!freed.empty()) freed.pop_back();
}

GameObject* Scene::FindByName(std::string_view _name, bool _includeInactive) const {
    for (GameObject* o : objects)
        if (o->IsAlive() && o->name == _name && (_includeInactive || o->ActiveInHierarchy())) return o;
    return nullptr;
}

// Splits off the first name and leaves the rest to FindChild: "Player/Vehicle" looks for root
// "Player", then "Vehicle" below it. Without a slash the whole path is the root's name. Inactive
// objects are found too.
GameObject* Scene::FindByPath(std::string_view _path) const {
    if (!_path.empty() && _path[0] == '@') {
        _path.remove_prefix(1);
        size_t slash = _path.find('/');
        GameObject* root = FindTemplate(_path.substr(0, slash));
        if (!root || slash == std::string_view::npos) return root;
        return root->FindChild(_path.substr(slash + 1));
    }
    size_t slash = _path.find('/');
    std::string_view first = _path.substr(0, slash);
    for (GameObject* o : objects) {
        if (!o->IsAlive() || o->transform.Parent() || o->name != first) continue;
        if (slash == std::string_view::npos) return o;
        // Roots may share a name, so a miss below one goes on to the next.
        if (GameObject* found = o->FindChild(_path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* Scene::FindTemplate(std::string_view _name) const {
    for (GameObject* t : templates)
        if (t->IsAlive() && t->name == _name) return t;
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view _tag) const {
    for (GameObject* o : objects)
        if (o->IsAlive() && o->tag == _tag && o->ActiveInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view _tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects)
        if (o->IsAlive() && o->tag == _tag && o->ActiveInHierarchy()) out.push_back(o);
    return out;
}

// Returns a new vector, so a caller may remove objects while walking it, as the destructor does.
std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects)
        if (o->IsAlive() && !o->transform.Parent()) out.push_back(o);
    return out;
}

std::vector<GameObject*> Scene::Templates() const {
    std::vector<GameObject*> out;
    for (GameObject* t : templates)
        if (t->IsAlive()) out.push_back(t);
    return out;
}

// A layer's number is its position in the settings; an unknown name gives -1.
int Scene::LayerIndex(std::string_view _name) const {
    for (size_t i = 0; i < settings.layers.size(); ++i)
        if (settings.layers[i] == _name) return static_cast<int>(i);
    return -1;
}

std::string_view Scene::LayerName(int _layer) const {
    if (_layer < 0 || static_cast<size_t>(_layer) >= settings.layers.size()) return {};
    return settings.layers[_layer];
}

void Scene::AddSystem(std::unique_ptr<SceneSystem> _system, std::type_index _type) {
    // Taken before the move empties _system. Frame calls the systems in this order of adding.
    systemOrder.push_back(_system.get());
    systems[_type] = std::move(_system);
}

void Scene::Frame(float _dt) {
    // A frame of no duration when _dt is negative or not a number (a clock gone
    // wrong), so game time never goes back or turns into NaN.
    float dt = _dt > 0.0f ? std::min(_dt, settings.maxFrameTime) : 0.0f;
    time.deltaTime = dt;
    time.time += dt;
    time.fixedStep = settings.fixedStep;
    ++time.frameCount;

    // 1. creation and start-up steps
    RunPendingCreates();
    RunPendingStarts();

    // 2. fixed physics steps from the accumulator
    physicsAccumulator += dt;
    int steps = 0;
    const double step = settings.fixedStep;
    // The small tolerance lets a sum that rounding left just short of a step still count. With a
    // step of 0.02 and 0.05 gathered, two steps run and about 0.01 stays for the next frame.
    while (physicsAccumulator + 1e-9 >= step && steps < settings.maxStepsPerFrame) {
        for (size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->FixedStep(settings.fixedStep);
        physicsAccumulator -= step;
        ++steps;
    }
    // With a step of 0.02, a cap of 5 and 0.2 gathered, five steps leave about 0.1, which is cut
    // to 0.02.
    if (physicsAccumulator > step) physicsAccumulator = step;  // a stall never snowballs

    // 3. per-frame steps, then navigation agents
    for (size_t i = 0, n = updateList.size(); i < n; ++i) {
        // The count was fixed before the loop, so components added by an Update are not visited in
        // this pass. The list may grow and move, hence the index; only ApplyRemovals shrinks it.
        Component* c = updateList[i].Get();
        if (c && c->started && c->IsActiveAndEnabled()) c->Update(dt);
    }
    for (size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->AfterUpdate(dt);

    // 4. due delayed calls and routine steps; tweens
    scheduler.RunDue();
    tweens.Update(dt);

    // 5. late-frame steps
    for (size_t i = 0, n = lateUpdateList.size(); i < n; ++i) {
        Component* c = lateUpdateList[i].Get();
        // A component created during this frame may be listed here already, but it is skipped
        // until it has started.
        if (c && c->started && c->IsActiveAndEnabled()) c->LateUpdate(dt);
    }

    // 6. removals; systems finish the frame
    ApplyRemovals();
    for (size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->EndFrame();
}

}  // namespace orchard
