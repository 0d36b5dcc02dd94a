/*
 * Finishes a loaded scene by linking the queued references and checking the names that components
 * use. Resolve needs every object to be built, since a path may name one that comes later in the
 * file, and CheckNames needs the material, mesh and animation libraries to have been read. Copies
 * of a template share the JSON pointers of its description, so one mistake can turn up once per
 * copy; that is why faults go through FaultOnce.
 */
#include "platform/data/json/scene_reference_resolver.h"

#include <algorithm>
#include <typeindex>

#include "platform/animation/animator.h"
#include "platform/data/json/load_messages.h"
#include "platform/data/json/scene_asset_reader.h"
#include "platform/data/json/scene_value_reader.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard::data {

namespace {

// A component type's load check reports at the component's fields.
class FieldReport final : public ComponentRegistry::CheckReport {
public:
    // Keeps references to both arguments, so a report must not outlive the component entry it was
    // made for.
    FieldReport(FieldReader& _reader, const std::string& _pointer) : reader(_reader), pointer(_pointer) {}
    void Fault(std::string_view _field, std::string _message) override {
        reader.FaultOnce(PointerAppend(pointer, _field), std::move(_message));
    }
    std::string Expected(std::string_view _what, const std::vector<std::string>& _names, std::string_view _given) const override {
        // The qualifier is needed: the member hides the free function of the same name, and a
        // plain call would recurse.
        return data::Expected(_what, _names, _given);
    }

private:
    FieldReader& reader;
    const std::string& pointer;
};

}  // namespace

// A reference that fails is reported and left unset with a null target, which SceneCopyCycles then
// passes over.
void SceneReferenceResolver::Resolve(std::vector<PendingRef>& _pending) {
    for (PendingRef& r : _pending) {
        std::string why;
        GameObject* target = ResolveScenePath(scene, r.path, r.context.holder, r.context.aliases.get(), why);
        if (!target) {
            reader.FaultOnce(r.pointer,
                             r.label + " " + Quote(r.path) + " names no object (" + why +
                                 "; expected a path such as \"Root/Child\", \"./Child\", \"../Sibling\" or \"@Template/Child\")");
            continue;
        }
        // The path leads to a game object, but the reference may want something of a certain type
        // on it; null means the target has none.
        Object* object = r.info->resolve(*target);
        if (!object) {
            std::string type = TypeLabel(*r.info->type);
            reader.FaultOnce(r.pointer, r.label + " " + Quote(r.path) + " names " + Quote(target->Path()) + ", which has no " + type +
                                            " (expected an object with a " + type + ")");
            continue;
        }
        r.ref->SetObject(object);
        // Kept beside the linked object because the check for copy cycles walks the hierarchy and
        // needs the game object itself.
        r.target = target;
    }
}

void SceneReferenceResolver::CheckNames(const std::vector<BuiltComponent>& _built) {
    const ComponentRegistry& registry = ComponentRegistry::Global();
    for (const BuiltComponent& b : _built) {
        Component* c = b.component;
        if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
            // An empty name means nothing was chosen and is no fault; this holds for the material,
            // controller and default state as well.
            if (!r->mesh.empty() && !assets.IsMesh(r->mesh))
                reader.FaultOnce(PointerAppend(b.pointer, "mesh"),
                                 "MeshRenderer.mesh " + Quote(r->mesh) + " names no mesh (" +
                                     Expected("a name from \"meshes\" or a primitive", assets.MeshAndPrimitiveNames(), r->mesh) + ")");
            if (!r->material.empty() && !assets.IsMaterial(r->material))
                reader.FaultOnce(PointerAppend(b.pointer, "material"),
                                 "MeshRenderer.material " + Quote(r->material) + " names no material (" +
                                     Expected("a name from \"materials\"", assets.MaterialNames(), r->material) + ")");
        } else if (auto* a = dynamic_cast<Animator*>(c); a && !a->controller.empty()) {
            const auto& clips = assets.AnimationClips();
            auto it = clips.find(a->controller);
            // The default state is compared only once its controller is found, as there is no clip
            // list to search otherwise. One wrong controller thus gives one fault, not two.
            if (it == clips.end()) {
                std::vector<std::string> names;
                for (auto& [n, set] : clips) names.push_back(n);
                reader.FaultOnce(PointerAppend(b.pointer, "controller"),
                                 "Animator.controller " + Quote(a->controller) + " names no animation controller (" +
                                     Expected("a name from \"animations\"", names, a->controller) + ")");
            } else if (!a->defaultState.empty() && std::find(it->second.begin(), it->second.end(), a->defaultState) == it->second.end()) {
                reader.FaultOnce(PointerAppend(b.pointer, "defaultState"),
                                 "Animator.defaultState " + Quote(a->defaultState) + " is not a clip of " + Quote(a->controller) + " (" +
                                     Expected("one of its clips", it->second, a->defaultState) + ")");
            }
        }
        // typeid on the dereferenced pointer gives the component's actual class, so the check
        // belongs to that type and not to the Component base. It runs for mesh renderers and
        // animators too, after the checks above.
        const ComponentRegistry::Entry* entry = registry.Find(std::type_index(typeid(*c)));
        if (entry && entry->check) {
            FieldReport report(reader, b.pointer);
            entry->check(*c, registry, report);
        }
    }
}

}  // namespace orchard::data
