/*
 * Turns the JSON descriptions of templates and objects into game objects, recursing through
 * children and template copies. IndexTemplates has to run first, because a copy is built from its
 * template's description, looked up by name, and not cloned from a finished object. BuildObject
 * applies the limits and hands on to BuildNested, which creates the object or passes to BuildCopy,
 * which calls BuildObject again on the template's description. References are only queued in the
 * pending list, since their targets may not exist yet. A fault is reported and the rest of the
 * scene is still built, so one load can show many mistakes.
 */
#include "platform/data/json/scene_object_builder.h"

#include <algorithm>
#include <cfloat>

#include "platform/data/json/load_messages.h"
#include "platform/data/json/scene_value_reader.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"

namespace orchard::data {

namespace {

// Objects are built recursively, through children and through copies of templates that copy
// others; a bound on that nesting keeps a chain of templates from exhausting the stack.
constexpr int kMaxNesting = 100;

}  // namespace

// The index keeps pointers into _v, so the parsed document must stay alive and unchanged until the
// last object is built. Faulty entries are left out, and a later copy of one is then reported as
// an unknown template.
void SceneObjectBuilder::IndexTemplates(const Json& _v, const std::string& _p) {
    if (!_v.is_array()) {
        reader.TypeFault(_p, "templates", _v, "an array of objects");
        return;
    }
    for (size_t i = 0; i < _v.size(); ++i) {
        std::string p = PointerAppend(_p, i);
        const Json& t = _v[i];
        if (!t.is_object()) {
            reader.TypeFault(p, "templates[" + std::to_string(i) + "]", t, "an object");
            continue;
        }
        // contains() comes first because operator[] on a const Json must not be given a missing
        // key.
        if (!t.contains("name") || !t["name"].is_string()) {
            reader.Fault(p, "templates[" + std::to_string(i) + "] has no name (expected \"name\": the template's name)");
            continue;
        }
        std::string name = t["name"].get<std::string>();
        // The first definition of a name wins; a later one is reported and dropped, so
        // templateOrder holds each name once.
        if (auto it = templateIndex.find(name); it != templateIndex.end()) {
            reader.Fault(PointerAppend(p, "name"), "template " + Quote(name) +
                                                       " is defined twice (expected one template of a name; the first is at line " +
                                                       std::to_string(reader.Line(it->second.pointer)) + ")");
            continue;
        }
        templateIndex[name] = {&t, p};
        // The map sorts by name, so this list is what keeps the file order for building.
        templateOrder.push_back(name);
    }
}

// The stack starts with the template's own name, so a template "A" with a child {"template": "A"}
// is caught at that child as the cycle "A" -> "A".
void SceneObjectBuilder::BuildTemplates() {
    for (const std::string& name : templateOrder) {
        const TemplateSource& source = templateIndex[name];
        std::vector<std::string> stack{name};
        BuildObject(*source.desc, source.pointer, nullptr, true, std::make_shared<TemplateAliases>(), {}, stack);
    }
}

void SceneObjectBuilder::BuildObjects(const Json& _v, const std::string& _p) {
    if (!_v.is_array()) {
        reader.TypeFault(_p, "objects", _v, "an array of objects");
        return;
    }
    // Each top-level object gets a fresh stack and an empty alias list, so nothing carries over
    // from one entry to the next.
    for (size_t i = 0; i < _v.size(); ++i) {
        std::vector<std::string> stack;
        BuildObject(_v[i], PointerAppend(_p, i), nullptr, false, std::make_shared<TemplateAliases>(), {}, stack);
    }
}

// Names serve as steps in reference paths such as "Root/Child" or "@Template/Child", so a name
// that reads as a separator or a special step could not be addressed. A rejected name stays in
// _out: BuildNested goes on with it, while BuildCopy looks at the result and keeps the template's
// name.
bool SceneObjectBuilder::CheckName(const Json& _v, const std::string& _p, std::string& _out) {
    if (!reader.ReadString(_v, _p, "the object's name", _out)) return false;
    std::string_view why;
    if (_out.empty()) {
        why = "is empty";
    } else if (_out.find('/') != std::string::npos) {
        why = "contains '/'";
    } else if (_out == "." || _out == ".." || _out[0] == '@') {
        why = "is a path step";
    }
    if (why.empty()) return true;
    reader.Fault(_p, "object name " + Quote(_out) + " " + std::string(why) +
                         " (expected a name without '/' that is not \".\", \"..\" or starts with '@')");
    return false;
}

// Builds one object description (or a copy of a template) under _parent;
// _aliasNames are the templates that this very object is a copy of.
GameObject* SceneObjectBuilder::BuildObject(const Json& _d, const std::string& _p, GameObject* _parent, bool _templateRoot,
                                            const AliasesPtr& _aliases, const std::vector<std::string>& _aliasNames,
                                            std::vector<std::string>& _stack) {
    if (!_d.is_object()) {
        reader.TypeFault(_p, "an object description", _d, "an object with a name");
        return nullptr;
    }
    // Once the limit is hit every further call ends here, so the fault is reported once and the
    // recursion unwinds quickly.
    if (tooManyObjects) return nullptr;
    // objectCount grows only where BuildNested creates an object, so a copy counts once although
    // it passes through here twice. With 200000 objects made, the next one is refused.
    if (objectCount >= kMaxSceneObjects) {
        tooManyObjects = true;
        reader.Fault(_p, "the scene holds more than " + std::to_string(kMaxSceneObjects) +
                             " objects (expected fewer; does a template copy others too often?)");
        return nullptr;
    }
    // A template copy takes two levels, one for the copy and one for the template's description: a
    // copy under a root object has its description built at level 3. Unlike the object limit, this
    // refuses only the branch that is too deep; shallower objects are still built.
    if (nesting >= kMaxNesting) {
        // Once: a long chain of templates would otherwise be reported from each of its links.
        if (!tooDeep)
            reader.Fault(_p, "objects nested more than " + std::to_string(kMaxNesting) +
                                 " levels deep through children and template copies (expected at most " + std::to_string(kMaxNesting) +
                                 ")");
        tooDeep = true;
        return nullptr;
    }
    // Counted around the call and not inside BuildNested, whose copy path has several early
    // returns that would each have to undo the count.
    ++nesting;
    GameObject* made = BuildNested(_d, _p, _parent, _templateRoot, _aliases, _aliasNames, _stack);
    --nesting;
    return made;
}

GameObject* SceneObjectBuilder::BuildNested(const Json& _d, const std::string& _p, GameObject* _parent, bool _templateRoot,
                                            const AliasesPtr& _aliases, const std::vector<std::string>& _aliasNames,
                                            std::vector<std::string>& _stack) {
    if (_d.contains("template")) return BuildCopy(_d, _p, _parent, _templateRoot, _aliases, _aliasNames, _stack);

    // A description with "template" has already gone to BuildCopy, so that key is listed here only
    // for the message to offer it.
    static const std::vector<std::string> kKeys{"name",     "tag",   "layer",      "active",   "position",
                                                "rotation", "scale", "components", "children", "template"};
    for (auto& [key, value] : _d.items())
        if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end())
            reader.Fault(PointerAppend(_p, key), "unknown object key " + Quote(key) + " (" + Expected("one of", kKeys, key) + ")");
    // An unnamed object is still built under this placeholder, so that faults in its components
    // and children are found in the same load.
    std::string name = "?";
    if (!_d.contains("name")) {
        reader.Fault(_p, "an object has no name (expected \"name\")");
    } else {
        CheckName(_d["name"], PointerAppend(_p, "name"), name);
    }
    // BuildCopy passes _templateRoot on, so a template that is itself a copy of another still ends
    // up in CreateTemplate. Children come with the flag false and are created under their parent.
    GameObject& o = _templateRoot && !_parent ? scene.CreateTemplate(name) : scene.CreateObject(name, _parent);
    ++objectCount;
    // The object must exist before its aliases can point to it, and its components and children
    // need them to resolve "@Name" to this very copy.
    AliasesPtr inner = WithAliases(_aliases, _aliasNames, o);
    ReadPlacement(o, _d, _p);
    if (_d.contains("components")) ReadComponents(o, _d["components"], PointerAppend(_p, "components"), inner);
    if (_d.contains("children")) BuildChildren(o, _d["children"], PointerAppend(_p, "children"), inner, _stack);
    return &o;
}

// An object that copies a template: {"template": "Tree", "name": "Tree1", "position": [...]}
GameObject* SceneObjectBuilder::BuildCopy(const Json& _d, const std::string& _p, GameObject* _parent, bool _templateRoot,
                                          const AliasesPtr& _aliases, const std::vector<std::string>& _aliasNames,
                                          std::vector<std::string>& _stack) {
    // The template's description is built anew as the object, then the copy's own values are laid
    // over it: name and placement replace what the template set, while components and children are
    // read in addition to the template's.
    static const std::vector<std::string> kKeys{"template", "name",     "tag",   "layer",      "active",
                                                "position", "rotation", "scale", "components", "children"};
    for (auto& [key, value] : _d.items())
        if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end())
            reader.Fault(PointerAppend(_p, key),
                         "unknown key " + Quote(key) + " of a template copy (" + Expected("one of", kKeys, key) + ")");
    std::string tp = PointerAppend(_p, "template");
    std::string templateName;
    if (!reader.ReadString(_d["template"], tp, "template", templateName)) return nullptr;
    auto it = templateIndex.find(templateName);
    if (it == templateIndex.end()) {
        reader.Fault(
            tp, "no template named " + Quote(templateName) + " (" + Expected("one of the templates", templateOrder, templateName) + ")");
        return nullptr;
    }
    // _stack holds the templates whose descriptions are being built, outermost first. If A holds a
    // copy of B and B a copy of A, building A gives the stack {A, B}; the copy of A is then found
    // at the front and reported as "A" -> "B" -> "A".
    if (auto at = std::find(_stack.begin(), _stack.end(), templateName); at != _stack.end()) {
        std::vector<std::string> cycle(at, _stack.end());
        // A set ignores where the cycle was entered: starting from B gives {B, A}, the same
        // members, so the cycle is not reported again.
        std::set<std::string> members(cycle.begin(), cycle.end());
        if (reportedCycles.insert(members).second) {
            std::string chain;
            for (const std::string& n : cycle) chain += Quote(n) + " -> ";
            reader.Fault(
                tp, "template cycle: " + chain + Quote(templateName) + " (expected templates that never contain a copy of themselves)");
        }
        return nullptr;
    }
    // Names gather along a chain of copies. If Tree2 is a copy of Tree, an object copying Tree2 is
    // built with {Tree2, Tree}, and both aliases point to the one object.
    std::vector<std::string> names = _aliasNames;
    names.push_back(templateName);
    _stack.push_back(templateName);
    GameObject* o = BuildObject(*it->second.desc, it->second.pointer, _parent, _templateRoot, _aliases, names, _stack);
    // Popped before the copy's own children are built: they belong to the place where the copy is
    // written, so a copy of Tree may have another copy of Tree as its child without counting as a
    // cycle.
    _stack.pop_back();
    if (!o) return nullptr;
    // The copy's own values; "@Name" in them still means what it means where the copy is written.
    AliasesPtr outer = WithAliases(_aliases, _aliasNames, *o);
    // The name is set before the rest so that later faults speak of the copy by its own name.
    // Without a valid name it keeps the template's.
    if (_d.contains("name")) {
        std::string name;
        if (CheckName(_d["name"], PointerAppend(_p, "name"), name)) o->SetName(name);
    }
    // Only keys that are present are applied. A template with scale 2, copied with just a
    // position, keeps scale 2.
    ReadPlacement(*o, _d, _p);
    if (_d.contains("components")) ReadComponents(*o, _d["components"], PointerAppend(_p, "components"), outer);
    if (_d.contains("children")) BuildChildren(*o, _d["children"], PointerAppend(_p, "children"), outer, _stack);
    return o;
}

// Extends a copy of the list, because the original is shared with the surrounding objects and with
// references already queued. With no names to add, the same list is shared on.
AliasesPtr SceneObjectBuilder::WithAliases(const AliasesPtr& _aliases, const std::vector<std::string>& _names, GameObject& _o) {
    if (_names.empty()) return _aliases;
    auto a = std::make_shared<TemplateAliases>(*_aliases);
    for (const std::string& n : _names) a->emplace_back(n, &_o);
    return a;
}

void SceneObjectBuilder::BuildChildren(GameObject& _o, const Json& _v, const std::string& _p, const AliasesPtr& _aliases,
                                       std::vector<std::string>& _stack) {
    if (!_v.is_array()) {
        reader.TypeFault(_p, "children of " + Quote(_o.Name()), _v, "an array of objects");
        return;
    }
    // A child starts without alias names of its own; BuildCopy adds them if the child turns out to
    // be a copy.
    for (size_t i = 0; i < _v.size(); ++i) BuildObject(_v[i], PointerAppend(_p, i), &_o, false, _aliases, {}, _stack);
}

void SceneObjectBuilder::ReadPlacement(GameObject& _o, const Json& _d, const std::string& _p) {
    std::string who = Quote(_o.Name());
    if (_d.contains("tag")) {
        std::string tag;
        if (reader.ReadString(_d["tag"], PointerAppend(_p, "tag"), "the tag of " + who, tag)) _o.SetTag(tag);
    }
    if (_d.contains("layer")) {
        std::string p = PointerAppend(_p, "layer");
        std::string layer;
        if (reader.ReadString(_d["layer"], p, "the layer of " + who, layer)) {
            // The names are looked up in the scene, so its layers must be in place before objects
            // are built.
            int index = scene.LayerIndex(layer);
            if (index < 0) {
                reader.Fault(
                    p, "unknown layer " + Quote(layer) + " (" + Expected("one of settings.layers", scene.Settings().layers, layer) + ")");
            } else {
                _o.SetLayer(index);
            }
        }
    }
    if (_d.contains("active")) {
        bool active = true;
        if (reader.ReadBool(_d["active"], PointerAppend(_p, "active"), "the active flag of " + who, active)) _o.SetActive(active);
    }
    if (_d.contains("position")) {
        Vec3 v;
        if (reader.ReadVec3(_d["position"], PointerAppend(_p, "position"), "the position of " + who, v))
            _o.GetTransform().SetLocalPosition(v);
    }
    if (_d.contains("rotation")) {
        Vec3 v;
        if (reader.ReadVec3(_d["rotation"], PointerAppend(_p, "rotation"), "the rotation (Euler degrees) of " + who, v))
            _o.GetTransform().SetLocalEuler(v);
    }
    if (_d.contains("scale")) {
        std::string p = PointerAppend(_p, "scale");
        const Json& s = _d["scale"];
        std::string label = "the scale of " + who;
        Vec3 v;
        bool ok = false;
        // A single number scales all axes alike: 2 becomes (2, 2, 2). On a fault ok stays false
        // and the object keeps the scale it had.
        if (s.is_number()) {
            float f;
            if ((ok = reader.ReadFloat(s, p, label, f, 0.0, FLT_MAX, "a scale of 0 or more"))) v = {f, f, f};
        } else if (s.is_array()) {
            float f[3];
            if ((ok = reader.ReadFloats(s, p, label, f, 3, 0.0, FLT_MAX))) v = {f[0], f[1], f[2]};
        } else {
            reader.TypeFault(p, label, s, "a number or [x, y, z], each 0 or more");
        }
        if (ok) _o.GetTransform().SetLocalScale(v);
    }
}

// A component without a usable type is reported and skipped, and the ones after it are still read.
void SceneObjectBuilder::ReadComponents(GameObject& _o, const Json& _v, const std::string& _p, const AliasesPtr& _aliases) {
    if (!_v.is_array()) {
        reader.TypeFault(_p, "the components of " + Quote(_o.Name()), _v, "an array of components, each with a \"type\"");
        return;
    }
    const ComponentRegistry& registry = ComponentRegistry::Global();
    for (size_t i = 0; i < _v.size(); ++i) {
        std::string p = PointerAppend(_p, i);
        const Json& c = _v[i];
        if (!c.is_object()) {
            reader.TypeFault(p, "a component of " + Quote(_o.Name()), c, "an object with a \"type\"");
            continue;
        }
        if (!c.contains("type")) {
            reader.Fault(p, "a component of " + Quote(_o.Name()) + " has no type (expected \"type\": a registered component name)");
            continue;
        }
        std::string type;
        if (!reader.ReadString(c["type"], PointerAppend(p, "type"), "the component type", type)) continue;
        const ComponentRegistry::Entry* entry = registry.Find(type);
        if (!entry) {
            reader.Fault(PointerAppend(p, "type"), "unknown component type " + Quote(type) + " (" +
                                                       Expected("a registered component type", registry.Names(), type) + ")");
            continue;
        }
        // Attached before its fields are read, since the queued references point at the
        // component's own members and are filled in later; it must not be moved or destroyed
        // before then.
        Component& component = _o.AttachComponent(entry->create(), entry->hooks);
        FieldList list;
        component.Fields(list);
        // A type may declare a field called "enabled" itself. Then ReadFields reads it like the
        // others; otherwise the key is the component's general switch, handled here and skipped
        // below.
        if (c.contains("enabled") && !list.Find("enabled")) {
            bool enabled = true;
            if (reader.ReadBool(c["enabled"], PointerAppend(p, "enabled"), type + ".enabled", enabled)) component.SetEnabled(enabled);
        }
        std::initializer_list<std::string_view> skipWithEnabled{"type", "enabled"};
        std::initializer_list<std::string_view> skipType{"type"};
        // The holder and aliases are stored with each reference, so its path is later resolved
        // from this object, with "@Name" as it stood here.
        reader.ReadFields(list, c, p, type, type, CollectRefs(pending, RefContext{&_o, _aliases}),
                          list.Find("enabled") ? skipType : skipWithEnabled);
        built.push_back({&component, p});
    }
}

}  // namespace orchard::data
