#include "platform/data/scene_loader.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "platform/animation/animation_library.h"
#include "platform/animation/animator.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/json/field_reader.h"
#include "platform/data/json/line_json.h"
#include "platform/data/json/load_messages.h"
#include "platform/data/scene_paths.h"
#include "platform/data/text_file.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive_meshes.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/button.h"

namespace orchard {

namespace {

using data::Expected;
using data::FormatNumber;
using data::JoinNames;
using data::Json;
using data::LineJson;
using data::PointerAppend;
using data::Quote;
using data::TypeLabel;
using data::ValueText;
using data::EnumLabel;

// A copy of a template that copies itself again and again could fill the memory.
constexpr size_t kMaxObjects = 200000;
// Objects are built recursively, through children and through copies of templates that copy
// others; a bound on that nesting keeps a chain of templates from exhausting the stack.
constexpr int kMaxNesting = 100;
// The primitives that the renderer generates (see MeshPart::primitive).
using data::FieldEntry;
using data::FieldList;

using Aliases = TemplateAliases;
using AliasesPtr = std::shared_ptr<const Aliases>;

// Where references read from a component's fields are resolved from.
struct RefContext {
    GameObject* holder = nullptr;
    AliasesPtr aliases;
};

struct PendingRef {
    RefBase* ref;
    const RefInfo* info;
    std::string path;
    RefContext context;
    std::string pointer;
    std::string label;
};

struct BuiltComponent {
    Component* component;
    std::string pointer;
};

class Loader : private data::FieldReader {
public:
    Loader(std::string_view _text, std::string_view _file, const SceneLoadOptions& _options)
        : FieldReader(_file), text(_text), options(_options) {}

    SceneLoadResult Run() {
        SceneLoadResult result;
        try {
            Build();
        } catch (const std::exception& _e) {
            // Every value is checked before it is read; this is a last guard.
            faults.push_back({file, 0, std::string("cannot read the scene: ") + _e.what()});
        }
        if (faults.empty() && scene) {
            scene->DeferCreation(false);
            scene->Rand().Seed(options.seed);
            if (options.beforeStart) options.beforeStart(*scene);
            scene->RunPendingStartups();
            result.scene = std::move(scene);
        }
        scene.reset();  // a faulty scene is discarded before any of its hooks ran
        std::stable_sort(faults.begin(), faults.end(),
                         [](const SceneFault& _a, const SceneFault& _b) { return _a.line < _b.line; });
        std::set<std::string> seen;
        for (SceneFault& f : faults)
            if (seen.insert(f.Text()).second) result.faults.push_back(std::move(f));
        return result;
    }

private:
    // A reference read from a field: resolved from _ctx once every object is built.
    RefHandler PendingRefs(RefContext _ctx) {
        return [this, _ctx](RefBase& _ref, const RefInfo& _info, std::string _path, const std::string& _p,
                            const std::string& _label) { pending.push_back({&_ref, &_info, std::move(_path), _ctx, _p, _label}); };
    }

    // ---- the document ----------------------------------------------------

    void Build() {
        std::vector<data::JsonFault> jsonFaults;
        bool parsed = data::ParseWithLines(text, doc, jsonFaults);
        for (data::JsonFault& f : jsonFaults) faults.push_back({file, f.line, std::move(f.message)});
        if (!parsed) return;
        const Json& root = doc.root;
        if (!root.is_object()) {
            TypeFault("", "the scene", root, "an object with settings, materials, meshes, animations, templates and objects");
            return;
        }
        static const std::vector<std::string> kSections{"settings", "materials", "meshes", "animations", "templates", "objects"};
        for (auto& [key, value] : root.items())
            if (std::find(kSections.begin(), kSections.end(), key) == kSections.end())
                Fault(PointerAppend("", key), "unknown section " + Quote(key) + " (" + Expected("one of", kSections, key) + ")");

        SceneSettings settings;
        if (root.contains("settings")) ReadSettings(root["settings"], "/settings", settings);
        scene = std::make_unique<Scene>(settings);
        scene->DeferCreation(true);

        if (root.contains("materials")) ReadMaterials(root["materials"], "/materials");
        if (root.contains("meshes")) ReadMeshes(root["meshes"], "/meshes");
        if (root.contains("animations")) ReadAnimations(root["animations"], "/animations");
        if (root.contains("templates")) IndexTemplates(root["templates"], "/templates");
        BuildTemplates();
        if (root.contains("objects")) BuildObjects(root["objects"], "/objects");
        ResolveReferences();
        CheckNames();
    }

    // ---- settings --------------------------------------------------------

    void ReadSettings(const Json& _s, const std::string& _p, SceneSettings& _out) {
        if (!_s.is_object()) {
            TypeFault(_p, "settings", _s, "an object");
            return;
        }
        // Layers first: the layer pairs name them.
        if (_s.contains("layers")) ReadLayers(_s["layers"], PointerAppend(_p, "layers"), _out);
        static const std::vector<std::string> kKeys{"name", "maxFrameTime", "fixedStep", "maxStepsPerFrame", "ease",
                                                    "layers", "ignoredLayerPairs", "fontPath", "maxObjects"};
        for (auto& [key, v] : _s.items()) {
            std::string p = PointerAppend(_p, key);
            std::string label = "settings." + key;
            if (key == "name") {
                if (ReadString(v, p, label, _out.name) && _out.name.empty()) Fault(p, "settings.name is empty (expected the scene's name)");
            } else if (key == "maxFrameTime") {
                ReadFloat(v, p, label, _out.maxFrameTime, 0.001, 10.0, "seconds from 0.001 to 10");
            } else if (key == "fixedStep") {
                ReadFloat(v, p, label, _out.fixedStep, 0.001, 1.0, "seconds from 0.001 to 1");
            } else if (key == "maxStepsPerFrame") {
                ReadInt(v, p, label, _out.maxStepsPerFrame, 1, 1000);
            } else if (key == "maxObjects") {
                ReadInt(v, p, label, _out.maxObjects, 100, int64_t(kMaxObjects));
            } else if (key == "ease") {
                int32_t e = static_cast<int32_t>(_out.defaultEase);
                if (ReadEnum(v, p, label, detail::EnumInfoFor<Ease>::kInfo, e)) _out.defaultEase = static_cast<Ease>(e);
            } else if (key == "ignoredLayerPairs") {
                ReadLayerPairs(v, p, _out);
            } else if (key == "fontPath") {
                ReadString(v, p, label, _out.fontPath);
            } else if (key != "layers") {
                Fault(p, "unknown setting " + Quote(key) + " (" + Expected("one of", kKeys, key) + ")");
            }
        }
    }

    void ReadLayers(const Json& _v, const std::string& _p, SceneSettings& _out) {
        if (!_v.is_array() || _v.empty()) {
            TypeFault(_p, "settings.layers", _v, "an array of layer names that starts with \"Default\"");
            return;
        }
        std::vector<std::string> layers;
        for (size_t i = 0; i < _v.size(); ++i) {
            std::string p = PointerAppend(_p, i);
            std::string name;
            if (!ReadString(_v[i], p, "settings.layers[" + std::to_string(i) + "]", name)) continue;
            if (name.empty()) {
                Fault(p, "settings.layers[" + std::to_string(i) + "] is empty (expected a layer name)");
            } else if (std::find(layers.begin(), layers.end(), name) != layers.end()) {
                Fault(p, "layer " + Quote(name) + " is listed twice (expected each layer once)");
            } else {
                layers.push_back(name);
            }
        }
        if (_v.size() > 32) Fault(_p, "settings.layers has " + std::to_string(_v.size()) + " layers (expected at most 32)");
        if (!layers.empty() && layers[0] != "Default")
            Fault(PointerAppend(_p, 0), "the first layer is " + Quote(layers[0]) + " (expected \"Default\": objects without a layer are on layer 0)");
        if (!layers.empty()) _out.layers = layers;
    }

    void ReadLayerPairs(const Json& _v, const std::string& _p, SceneSettings& _out) {
        if (!_v.is_array()) {
            TypeFault(_p, "settings.ignoredLayerPairs", _v, "an array of layer name pairs, such as [[\"Player\", \"Slice\"]]");
            return;
        }
        for (size_t i = 0; i < _v.size(); ++i) {
            std::string p = PointerAppend(_p, i);
            std::string label = "settings.ignoredLayerPairs[" + std::to_string(i) + "]";
            const Json& pair = _v[i];
            if (!pair.is_array() || pair.size() != 2) {
                TypeFault(p, label, pair, "a pair of layer names, such as [\"Player\", \"Slice\"]");
                continue;
            }
            std::array<std::string, 2> names;
            bool ok = true;
            for (size_t j = 0; j < 2; ++j) {
                std::string pj = PointerAppend(p, j);
                if (!ReadString(pair[j], pj, label + "[" + std::to_string(j) + "]", names[j])) {
                    ok = false;
                } else if (std::find(_out.layers.begin(), _out.layers.end(), names[j]) == _out.layers.end()) {
                    Fault(pj, "unknown layer " + Quote(names[j]) + " (" + Expected("one of settings.layers", _out.layers, names[j]) + ")");
                    ok = false;
                }
            }
            if (ok) _out.ignoredLayerPairs.push_back(names);
        }
    }

    // ---- libraries -------------------------------------------------------

    void ReadMaterials(const Json& _v, const std::string& _p) {
        if (!_v.is_object()) {
            TypeFault(_p, "materials", _v, "an object of materials by name");
            return;
        }
        MaterialLibrary& library = scene->System<MaterialLibrary>();
        for (auto& [name, desc] : _v.items()) {
            std::string p = PointerAppend(_p, name);
            std::string label = "material " + Quote(name);
            if (name.empty()) Fault(p, "a material has an empty name (expected a name)");
            if (!desc.is_object()) {
                TypeFault(p, label, desc, "an object of Material fields");
                continue;
            }
            materialNames.push_back(name);
            Material& m = library.Add(name, Color::White());
            FieldList list;
            m.Fields(list);
            ReadFields(list, desc, p, label, "Material", PendingRefs({}), {});
            if (m.gloss < 0.0f || m.gloss > 1.0f)
                Fault(PointerAppend(p, "gloss"), label + ".gloss " + FormatNumber(m.gloss) + " is out of range (expected 0 for matte to 1 for shiny)");
        }
    }

    bool IsPrimitive(std::string_view _name) const { return PrimitiveMeshes::IsPrimitive(_name); }
    bool IsMaterial(std::string_view _name) const {
        return std::find(materialNames.begin(), materialNames.end(), _name) != materialNames.end();
    }
    static std::vector<std::string> PrimitiveNames() {
        auto names = PrimitiveMeshes::Names();
        return {names.begin(), names.end()};
    }

    void ReadMeshes(const Json& _v, const std::string& _p) {
        if (!_v.is_object()) {
            TypeFault(_p, "meshes", _v, "an object of meshes by name");
            return;
        }
        MeshLibrary& library = scene->System<MeshLibrary>();
        for (auto& [name, desc] : _v.items()) {
            std::string p = PointerAppend(_p, name);
            std::string label = "mesh " + Quote(name);
            if (name.empty()) Fault(p, "a mesh has an empty name (expected a name)");
            if (IsPrimitive(name)) Fault(p, label + " has the name of a generated primitive (expected another name)");
            if (!desc.is_object()) {
                TypeFault(p, label, desc, "an object with \"parts\"");
                continue;
            }
            MeshDescription mesh;
            FieldList list;
            mesh.Fields(list);
            ReadFields(list, desc, p, label, "MeshDescription", PendingRefs({}), {});
            if (mesh.parts.empty()) Fault(p, label + " has no parts (expected \"parts\": a list of at least one primitive)");
            for (size_t i = 0; i < mesh.parts.size(); ++i) {
                const MeshPart& part = mesh.parts[i];
                std::string pp = PointerAppend(PointerAppend(p, "parts"), i);
                std::string pl = label + ".parts[" + std::to_string(i) + "]";
                if (!IsPrimitive(part.primitive))
                    Fault(PointerAppend(pp, "primitive"), pl + ".primitive " + Quote(part.primitive) + " is not a primitive (" +
                                                              Expected("one of", PrimitiveNames(), part.primitive) + ")");
                if (!part.material.empty() && !IsMaterial(part.material))
                    Fault(PointerAppend(pp, "material"), pl + ".material " + Quote(part.material) + " names no material (" +
                                                             Expected("a name from \"materials\"", materialNames, part.material) + ")");
                if (part.scale.x < 0 || part.scale.y < 0 || part.scale.z < 0)
                    Fault(PointerAppend(pp, "scale"), pl + ".scale is negative (expected sizes of 0 or more)");
                if (part.segments < 0 || part.segments > 256)
                    Fault(PointerAppend(pp, "segments"), pl + ".segments " + std::to_string(part.segments) +
                                                             " is out of range (expected 0 for the default, or up to 256)");
                if (part.rounding < 0 || part.rounding > 0.5f)
                    Fault(PointerAppend(pp, "rounding"), pl + ".rounding " + FormatNumber(part.rounding) +
                                                             " is out of range (expected a fraction from 0 to 0.5)");
            }
            meshNames.push_back(name);
            library.Add(name, std::move(mesh));
        }
    }

    void ReadAnimations(const Json& _v, const std::string& _p) {
        if (!_v.is_object()) {
            TypeFault(_p, "animations", _v, "an object of animation controllers by name");
            return;
        }
        AnimationLibrary& library = scene->System<AnimationLibrary>();
        for (auto& [name, desc] : _v.items()) {
            std::string p = PointerAppend(_p, name);
            std::string label = "animations " + Quote(name);
            if (!desc.is_object()) {
                TypeFault(p, label, desc, "an object with \"clips\"");
                continue;
            }
            AnimationController controller;
            FieldList list;
            controller.Fields(list);
            ReadFields(list, desc, p, label, "AnimationController", PendingRefs({}), {});
            std::vector<std::string> clipNames;
            for (size_t i = 0; i < controller.clips.size(); ++i) {
                const AnimationClip& clip = controller.clips[i];
                std::string cp = PointerAppend(PointerAppend(p, "clips"), i);
                std::string cl = label + ".clips[" + std::to_string(i) + "]";
                if (clip.name.empty()) Fault(cp, cl + " has no name (expected \"name\": the state it plays)");
                if (std::find(clipNames.begin(), clipNames.end(), clip.name) != clipNames.end())
                    Fault(PointerAppend(cp, "name"), "clip " + Quote(clip.name) + " is defined twice in " + label + " (expected each state once)");
                clipNames.push_back(clip.name);
                if (clip.duration <= 0)
                    Fault(PointerAppend(cp, "duration"), cl + ".duration " + FormatNumber(clip.duration) + " is out of range (expected seconds above 0)");
                for (size_t t = 0; t < clip.tracks.size(); ++t) {
                    const auto& keys = clip.tracks[t].keys;
                    for (size_t k = 0; k < keys.size(); ++k) {
                        std::string kp = PointerAppend(PointerAppend(PointerAppend(PointerAppend(cp, "tracks"), t), "keys"), k);
                        if (keys[k].t < 0 || keys[k].t > clip.duration + 1e-6f)
                            Fault(PointerAppend(kp, "t"), cl + " key time " + FormatNumber(keys[k].t) +
                                                              " is out of range (expected 0 to the clip's duration " + FormatNumber(clip.duration) + ")");
                        else if (k > 0 && keys[k].t < keys[k - 1].t)
                            Fault(PointerAppend(kp, "t"), cl + " key time " + FormatNumber(keys[k].t) +
                                                              " comes before the previous key's (expected keys in time order)");
                    }
                }
            }
            animationClips[name] = clipNames;
            library.Add(name, std::move(controller));
        }
    }

    // ---- objects and templates -------------------------------------------

    struct TemplateSource {
        const Json* desc;
        std::string pointer;
    };

    void IndexTemplates(const Json& _v, const std::string& _p) {
        if (!_v.is_array()) {
            TypeFault(_p, "templates", _v, "an array of objects");
            return;
        }
        for (size_t i = 0; i < _v.size(); ++i) {
            std::string p = PointerAppend(_p, i);
            const Json& t = _v[i];
            if (!t.is_object()) {
                TypeFault(p, "templates[" + std::to_string(i) + "]", t, "an object");
                continue;
            }
            if (!t.contains("name") || !t["name"].is_string()) {
                Fault(p, "templates[" + std::to_string(i) + "] has no name (expected \"name\": the template's name)");
                continue;
            }
            std::string name = t["name"].get<std::string>();
            if (auto it = templateIndex.find(name); it != templateIndex.end()) {
                Fault(PointerAppend(p, "name"), "template " + Quote(name) + " is defined twice (expected one template of a name; the first is at line " +
                                                    std::to_string(doc.Line(it->second.pointer)) + ")");
                continue;
            }
            templateIndex[name] = {&t, p};
            templateOrder.push_back(name);
        }
    }

    void BuildTemplates() {
        for (const std::string& name : templateOrder) {
            const TemplateSource& source = templateIndex[name];
            std::vector<std::string> stack{name};
            BuildObject(*source.desc, source.pointer, nullptr, true, std::make_shared<Aliases>(), {}, stack);
        }
    }

    void BuildObjects(const Json& _v, const std::string& _p) {
        if (!_v.is_array()) {
            TypeFault(_p, "objects", _v, "an array of objects");
            return;
        }
        for (size_t i = 0; i < _v.size(); ++i) {
            std::vector<std::string> stack;
            BuildObject(_v[i], PointerAppend(_p, i), nullptr, false, std::make_shared<Aliases>(), {}, stack);
        }
    }

    bool CheckName(const Json& _v, const std::string& _p, std::string& _out) {
        if (!ReadString(_v, _p, "the object's name", _out)) return false;
        std::string_view why;
        if (_out.empty()) {
            why = "is empty";
        } else if (_out.find('/') != std::string::npos) {
            why = "contains '/'";
        } else if (_out == "." || _out == ".." || _out[0] == '@') {
            why = "is a path step";
        }
        if (why.empty()) return true;
        Fault(_p, "object name " + Quote(_out) + " " + std::string(why) + " (expected a name without '/' that is not \".\", \"..\" or starts with '@')");
        return false;
    }

    // Builds one object description (or a copy of a template) under _parent;
    // _aliasNames are the templates that this very object is a copy of.
    GameObject* BuildObject(const Json& _d, const std::string& _p, GameObject* _parent, bool _templateRoot,
                            const AliasesPtr& _aliases, const std::vector<std::string>& _aliasNames,
                            std::vector<std::string>& _stack) {
        if (!_d.is_object()) {
            TypeFault(_p, "an object description", _d, "an object with a name");
            return nullptr;
        }
        if (tooManyObjects) return nullptr;
        if (objectCount >= kMaxObjects) {
            tooManyObjects = true;
            Fault(_p, "the scene holds more than " + std::to_string(kMaxObjects) +
                          " objects (expected fewer; does a template copy others too often?)");
            return nullptr;
        }
        if (nesting >= kMaxNesting) {
            // Once: a long chain of templates would otherwise be reported from each of its links.
            if (!tooDeep)
                Fault(_p, "objects nested more than " + std::to_string(kMaxNesting) +
                              " levels deep through children and template copies (expected at most " +
                              std::to_string(kMaxNesting) + ")");
            tooDeep = true;
            return nullptr;
        }
        ++nesting;
        GameObject* built = BuildNested(_d, _p, _parent, _templateRoot, _aliases, _aliasNames, _stack);
        --nesting;
        return built;
    }

    GameObject* BuildNested(const Json& _d, const std::string& _p, GameObject* _parent, bool _templateRoot,
                            const AliasesPtr& _aliases, const std::vector<std::string>& _aliasNames,
                            std::vector<std::string>& _stack) {
        if (_d.contains("template")) return BuildCopy(_d, _p, _parent, _templateRoot, _aliases, _aliasNames, _stack);

        static const std::vector<std::string> kKeys{"name", "tag", "layer", "active", "position", "rotation",
                                                    "scale", "components", "children", "template"};
        for (auto& [key, value] : _d.items())
            if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end())
                Fault(PointerAppend(_p, key), "unknown object key " + Quote(key) + " (" + Expected("one of", kKeys, key) + ")");
        std::string name = "?";
        if (!_d.contains("name")) {
            Fault(_p, "an object has no name (expected \"name\")");
        } else {
            CheckName(_d["name"], PointerAppend(_p, "name"), name);
        }
        GameObject& o = _templateRoot && !_parent ? scene->CreateTemplate(name) : scene->CreateObject(name, _parent);
        ++objectCount;
        AliasesPtr inner = WithAliases(_aliases, _aliasNames, o);
        ReadPlacement(o, _d, _p);
        if (_d.contains("components")) ReadComponents(o, _d["components"], PointerAppend(_p, "components"), inner);
        if (_d.contains("children")) BuildChildren(o, _d["children"], PointerAppend(_p, "children"), inner, _stack);
        return &o;
    }

    // An object that copies a template: {"template": "Tree", "name": "Tree1", "position": [...]}
    GameObject* BuildCopy(const Json& _d, const std::string& _p, GameObject* _parent, bool _templateRoot,
                          const AliasesPtr& _aliases, const std::vector<std::string>& _aliasNames,
                          std::vector<std::string>& _stack) {
        static const std::vector<std::string> kKeys{"template", "name", "tag", "layer", "active", "position",
                                                    "rotation", "scale", "components", "children"};
        for (auto& [key, value] : _d.items())
            if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end())
                Fault(PointerAppend(_p, key), "unknown key " + Quote(key) + " of a template copy (" + Expected("one of", kKeys, key) + ")");
        std::string tp = PointerAppend(_p, "template");
        std::string templateName;
        if (!ReadString(_d["template"], tp, "template", templateName)) return nullptr;
        auto it = templateIndex.find(templateName);
        if (it == templateIndex.end()) {
            Fault(tp, "no template named " + Quote(templateName) + " (" + Expected("one of the templates", templateOrder, templateName) + ")");
            return nullptr;
        }
        if (auto at = std::find(_stack.begin(), _stack.end(), templateName); at != _stack.end()) {
            std::vector<std::string> cycle(at, _stack.end());
            std::set<std::string> members(cycle.begin(), cycle.end());
            if (reportedCycles.insert(members).second) {
                std::string chain;
                for (const std::string& n : cycle) chain += Quote(n) + " -> ";
                Fault(tp, "template cycle: " + chain + Quote(templateName) +
                              " (expected templates that never contain a copy of themselves)");
            }
            return nullptr;
        }
        std::vector<std::string> names = _aliasNames;
        names.push_back(templateName);
        _stack.push_back(templateName);
        GameObject* o = BuildObject(*it->second.desc, it->second.pointer, _parent, _templateRoot, _aliases, names, _stack);
        _stack.pop_back();
        if (!o) return nullptr;
        // The copy's own values; "@Name" in them still means what it means where the copy is written.
        AliasesPtr outer = WithAliases(_aliases, _aliasNames, *o);
        if (_d.contains("name")) {
            std::string name;
            if (CheckName(_d["name"], PointerAppend(_p, "name"), name)) o->SetName(name);
        }
        ReadPlacement(*o, _d, _p);
        if (_d.contains("components")) ReadComponents(*o, _d["components"], PointerAppend(_p, "components"), outer);
        if (_d.contains("children")) BuildChildren(*o, _d["children"], PointerAppend(_p, "children"), outer, _stack);
        return o;
    }

    static AliasesPtr WithAliases(const AliasesPtr& _aliases, const std::vector<std::string>& _names, GameObject& _o) {
        if (_names.empty()) return _aliases;
        auto a = std::make_shared<Aliases>(*_aliases);
        for (const std::string& n : _names) a->emplace_back(n, &_o);
        return a;
    }

    void BuildChildren(GameObject& _o, const Json& _v, const std::string& _p, const AliasesPtr& _aliases,
                       std::vector<std::string>& _stack) {
        if (!_v.is_array()) {
            TypeFault(_p, "children of " + Quote(_o.Name()), _v, "an array of objects");
            return;
        }
        for (size_t i = 0; i < _v.size(); ++i) BuildObject(_v[i], PointerAppend(_p, i), &_o, false, _aliases, {}, _stack);
    }

    void ReadPlacement(GameObject& _o, const Json& _d, const std::string& _p) {
        std::string who = Quote(_o.Name());
        if (_d.contains("tag")) {
            std::string tag;
            if (ReadString(_d["tag"], PointerAppend(_p, "tag"), "the tag of " + who, tag)) _o.SetTag(tag);
        }
        if (_d.contains("layer")) {
            std::string p = PointerAppend(_p, "layer");
            std::string layer;
            if (ReadString(_d["layer"], p, "the layer of " + who, layer)) {
                int index = scene->LayerIndex(layer);
                if (index < 0) {
                    Fault(p, "unknown layer " + Quote(layer) + " (" + Expected("one of settings.layers", scene->Settings().layers, layer) + ")");
                } else {
                    _o.SetLayer(index);
                }
            }
        }
        if (_d.contains("active")) {
            bool active = true;
            if (ReadBool(_d["active"], PointerAppend(_p, "active"), "the active flag of " + who, active)) _o.SetActive(active);
        }
        if (_d.contains("position")) {
            Vec3 v;
            if (ReadVec3(_d["position"], PointerAppend(_p, "position"), "the position of " + who, v))
                _o.GetTransform().SetLocalPosition(v);
        }
        if (_d.contains("rotation")) {
            Vec3 v;
            if (ReadVec3(_d["rotation"], PointerAppend(_p, "rotation"), "the rotation (Euler degrees) of " + who, v))
                _o.GetTransform().SetLocalEuler(v);
        }
        if (_d.contains("scale")) {
            std::string p = PointerAppend(_p, "scale");
            const Json& s = _d["scale"];
            std::string label = "the scale of " + who;
            Vec3 v;
            bool ok = false;
            if (s.is_number()) {
                float f;
                if ((ok = ReadFloat(s, p, label, f, 0.0, FLT_MAX, "a scale of 0 or more"))) v = {f, f, f};
            } else if (s.is_array()) {
                float f[3];
                if ((ok = ReadFloats(s, p, label, f, 3, 0.0, FLT_MAX))) v = {f[0], f[1], f[2]};
            } else {
                TypeFault(p, label, s, "a number or [x, y, z], each 0 or more");
            }
            if (ok) _o.GetTransform().SetLocalScale(v);
        }
    }

    void ReadComponents(GameObject& _o, const Json& _v, const std::string& _p, const AliasesPtr& _aliases) {
        if (!_v.is_array()) {
            TypeFault(_p, "the components of " + Quote(_o.Name()), _v, "an array of components, each with a \"type\"");
            return;
        }
        const ComponentRegistry& registry = ComponentRegistry::Global();
        for (size_t i = 0; i < _v.size(); ++i) {
            std::string p = PointerAppend(_p, i);
            const Json& c = _v[i];
            if (!c.is_object()) {
                TypeFault(p, "a component of " + Quote(_o.Name()), c, "an object with a \"type\"");
                continue;
            }
            if (!c.contains("type")) {
                Fault(p, "a component of " + Quote(_o.Name()) + " has no type (expected \"type\": a registered component name)");
                continue;
            }
            std::string type;
            if (!ReadString(c["type"], PointerAppend(p, "type"), "the component type", type)) continue;
            const ComponentRegistry::Entry* entry = registry.Find(type);
            if (!entry) {
                Fault(PointerAppend(p, "type"), "unknown component type " + Quote(type) + " (" +
                                                    Expected("a registered component type", registry.Names(), type) + ")");
                continue;
            }
            Component& component = _o.AttachComponent(entry->create(), entry->hooks);
            FieldList list;
            component.Fields(list);
            if (c.contains("enabled") && !list.Find("enabled")) {
                bool enabled = true;
                if (ReadBool(c["enabled"], PointerAppend(p, "enabled"), type + ".enabled", enabled)) component.SetEnabled(enabled);
            }
            std::initializer_list<std::string_view> skipWithEnabled{"type", "enabled"};
            std::initializer_list<std::string_view> skipType{"type"};
            ReadFields(list, c, p, type, type, PendingRefs(RefContext{&_o, _aliases}), list.Find("enabled") ? skipType : skipWithEnabled);
            built.push_back({&component, p});
        }
    }

    // ---- references ------------------------------------------------------

    GameObject* ResolvePath(const std::string& _path, const RefContext& _ctx, std::string& _why) const {
        return ResolveScenePath(*scene, _path, _ctx.holder, _ctx.aliases.get(), _why);
    }

    void ResolveReferences() {
        for (PendingRef& r : pending) {
            std::string why;
            GameObject* target = ResolvePath(r.path, r.context, why);
            if (!target) {
                FaultOnce(r.pointer, r.label + " " + Quote(r.path) + " names no object (" + why +
                                     "; expected a path such as \"Root/Child\", \"./Child\", \"../Sibling\" or \"@Template/Child\")");
                continue;
            }
            Object* object = r.info->resolve(*target);
            if (!object) {
                std::string type = TypeLabel(*r.info->type);
                FaultOnce(r.pointer, r.label + " " + Quote(r.path) + " names " + Quote(target->Path()) + ", which has no " + type +
                                     " (expected an object with a " + type + ")");
                continue;
            }
            r.ref->SetObject(object);
        }
    }

    // Names that components give to the scene file's libraries and to game operations.
    void CheckNames() {
        const ComponentRegistry& registry = ComponentRegistry::Global();
        for (const BuiltComponent& b : built) {
            Component* c = b.component;
            if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
                if (!r->mesh.empty() && !IsPrimitive(r->mesh) &&
                    std::find(meshNames.begin(), meshNames.end(), r->mesh) == meshNames.end()) {
                    std::vector<std::string> names = meshNames;
                    for (std::string_view n : PrimitiveMeshes::Names()) names.emplace_back(n);
                    FaultOnce(PointerAppend(b.pointer, "mesh"), "MeshRenderer.mesh " + Quote(r->mesh) + " names no mesh (" +
                                                                Expected("a name from \"meshes\" or a primitive", names, r->mesh) + ")");
                }
                if (!r->material.empty() && !IsMaterial(r->material))
                    FaultOnce(PointerAppend(b.pointer, "material"), "MeshRenderer.material " + Quote(r->material) + " names no material (" +
                                                                    Expected("a name from \"materials\"", materialNames, r->material) + ")");
            } else if (auto* a = dynamic_cast<Animator*>(c)) {
                if (a->controller.empty()) continue;
                auto it = animationClips.find(a->controller);
                if (it == animationClips.end()) {
                    std::vector<std::string> names;
                    for (auto& [n, clips] : animationClips) names.push_back(n);
                    FaultOnce(PointerAppend(b.pointer, "controller"), "Animator.controller " + Quote(a->controller) +
                                                                      " names no animation controller (" +
                                                                      Expected("a name from \"animations\"", names, a->controller) + ")");
                } else if (!a->defaultState.empty() &&
                           std::find(it->second.begin(), it->second.end(), a->defaultState) == it->second.end()) {
                    FaultOnce(PointerAppend(b.pointer, "defaultState"), "Animator.defaultState " + Quote(a->defaultState) + " is not a clip of " +
                                                                        Quote(a->controller) + " (" +
                                                                        Expected("one of its clips", it->second, a->defaultState) + ")");
                }
            } else if (auto* button = dynamic_cast<Button*>(c)) {
                if (button->component.empty() && button->operation.empty()) continue;
                if (!registry.Find(button->component)) {
                    FaultOnce(PointerAppend(b.pointer, "component"), "Button.component " + Quote(button->component) +
                                                                     " is not a registered component type (" +
                                                                     Expected("the type of the component to call", registry.Names(), button->component) + ")");
                    continue;
                }
                if (!registry.FindOperation(button->component, button->operation))
                    FaultOnce(PointerAppend(b.pointer, "operation"), "Button.operation " + Quote(button->operation) + " is not an operation of " +
                                                                     button->component + " (expected an operation that " + button->component + " offers)");
                GameObject* target = button->target.Get();
                if (target) {
                    bool has = false;
                    for (auto& comp : target->Components()) has |= comp->IsAlive() && comp->TypeName() == button->component;
                    if (!has)
                        FaultOnce(PointerAppend(b.pointer, "target"), "Button.target " + Quote(target->Path()) + " has no " + button->component +
                                                                      " (expected the object whose " + button->component + " the button calls)");
                }
            }
        }
    }

    std::string_view text;
    const SceneLoadOptions& options;
    std::unique_ptr<Scene> scene;

    std::vector<std::string> materialNames;
    std::vector<std::string> meshNames;
    std::map<std::string, std::vector<std::string>> animationClips;
    std::map<std::string, TemplateSource> templateIndex;
    std::vector<std::string> templateOrder;
    std::set<std::set<std::string>> reportedCycles;
    std::vector<PendingRef> pending;
    std::vector<BuiltComponent> built;
    size_t objectCount = 0;
    bool tooManyObjects = false;
    int nesting = 0;  // BuildObject calls under way
    bool tooDeep = false;
};

}  // namespace

SceneLoadResult LoadScene(std::string_view _text, std::string_view _fileName, const SceneLoadOptions& _options) {
    return Loader(_text, _fileName, _options).Run();
}

SceneLoadResult LoadSceneFile(const std::string& _path, const SceneLoadOptions& _options) {
    std::string text;
    std::string error;
    if (!ReadTextFile(_path, text, error, data::kMaxJsonBytes)) {
        SceneLoadResult result;
        result.faults.push_back({_path, 0, error});
        return result;
    }
    return LoadScene(text, _path, _options);
}

SceneLoadResult LoadBuiltinScene(const SceneLoadOptions& _options) {
    return LoadScene(BuiltinSceneText(), kBuiltinSceneFileName, _options);
}

}  // namespace orchard
