/*
 * Reads the document's materials, meshes and animation controllers into the scene's libraries.
 * Each section is an object keyed by name: an entry's fields are listed, filled by the shared
 * reader and then checked for what the field types alone can't express. A fault does not stop the
 * section, so one pass can report several, and an entry with bad fields is still registered.
 * Materials have to be read before meshes, because mesh parts are checked against the material
 * names gathered so far.
 */
#include "platform/data/json/scene_asset_reader.h"

#include <algorithm>

#include "platform/animation/animation_library.h"
#include "platform/data/json/load_messages.h"
#include "platform/data/json/scene_value_reader.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_library.h"
#include "platform/render/primitive_meshes.h"
#include "platform/scene/scene.h"

namespace orchard::data {

namespace {

// Copies the names into strings, the form that Expected takes.
std::vector<std::string> PrimitiveNames() {
    auto names = PrimitiveMeshes::Names();
    return {names.begin(), names.end()};
}

}  // namespace

void SceneAssetReader::ReadMaterials(const Json& _v, const std::string& _p) {
    if (!_v.is_object()) {
        reader.TypeFault(_p, "materials", _v, "an object of materials by name");
        return;
    }
    MaterialLibrary& library = scene.System<MaterialLibrary>();
    for (auto& [name, desc] : _v.items()) {
        std::string p = PointerAppend(_p, name);
        std::string label = "material " + Quote(name);
        if (name.empty()) reader.Fault(p, "a material has an empty name (expected a name)");
        if (!desc.is_object()) {
            reader.TypeFault(p, label, desc, "an object of Material fields");
            // Skipped before its name is recorded, so a mesh part that uses this material is
            // reported as well.
            continue;
        }
        // Recorded before the fields are read: a fault inside the material doesn't make each mesh
        // part that names it a fault too.
        materialNames.push_back(name);
        // The material is added first and its fields are then read through the returned reference,
        // so nothing may be added to the library until this entry is done.
        Material& m = library.Add(name, Color::White());
        FieldList list;
        m.Fields(list);
        reader.ReadFields(list, desc, p, label, "Material", CollectRefs(pending, {}), {});
        if (m.gloss < 0.0f || m.gloss > 1.0f)
            reader.Fault(PointerAppend(p, "gloss"),
                         label + ".gloss " + FormatNumber(m.gloss) + " is out of range (expected 0 for matte to 1 for shiny)");
    }
}

void SceneAssetReader::ReadMeshes(const Json& _v, const std::string& _p) {
    if (!_v.is_object()) {
        reader.TypeFault(_p, "meshes", _v, "an object of meshes by name");
        return;
    }
    MeshLibrary& library = scene.System<MeshLibrary>();
    for (auto& [name, desc] : _v.items()) {
        std::string p = PointerAppend(_p, name);
        std::string label = "mesh " + Quote(name);
        if (name.empty()) reader.Fault(p, "a mesh has an empty name (expected a name)");
        // Generated primitives and the file's own meshes share one set of names: IsMesh looks in
        // both, so a mesh called like a primitive could not be told from it.
        if (PrimitiveMeshes::IsPrimitive(name)) reader.Fault(p, label + " has the name of a generated primitive (expected another name)");
        if (!desc.is_object()) {
            reader.TypeFault(p, label, desc, "an object with \"parts\"");
            continue;
        }
        // Built in a local and moved into the library after the checks; the references to its
        // parts hold only until that move.
        MeshDescription mesh;
        FieldList list;
        mesh.Fields(list);
        reader.ReadFields(list, desc, p, label, "MeshDescription", CollectRefs(pending, {}), {});
        if (mesh.parts.empty()) reader.Fault(p, label + " has no parts (expected \"parts\": a list of at least one primitive)");
        for (size_t i = 0; i < mesh.parts.size(); ++i) {
            const MeshPart& part = mesh.parts[i];
            // With _p "/meshes", part 2 of "barn" has the pointer "/meshes/barn/parts/2". If the
            // faulty member was left out of the file, the line look-up falls back to the nearest
            // ancestor listed, here the part itself.
            std::string pp = PointerAppend(PointerAppend(p, "parts"), i);
            std::string pl = label + ".parts[" + std::to_string(i) + "]";
            if (!PrimitiveMeshes::IsPrimitive(part.primitive))
                reader.Fault(PointerAppend(pp, "primitive"), pl + ".primitive " + Quote(part.primitive) + " is not a primitive (" +
                                                                 Expected("one of", PrimitiveNames(), part.primitive) + ")");
            // An empty material name passes: a part need not name one. Any other name has to match
            // a material already read.
            if (!part.material.empty() && !IsMaterial(part.material))
                reader.Fault(PointerAppend(pp, "material"), pl + ".material " + Quote(part.material) + " names no material (" +
                                                                Expected("a name from \"materials\"", materialNames, part.material) + ")");
            // Zero is allowed on each axis, so a flat part passes.
            if (part.scale.x < 0 || part.scale.y < 0 || part.scale.z < 0)
                reader.Fault(PointerAppend(pp, "scale"), pl + ".scale is negative (expected sizes of 0 or more)");
            if (part.segments < 0 || part.segments > 256)
                reader.Fault(PointerAppend(pp, "segments"), pl + ".segments " + std::to_string(part.segments) +
                                                                " is out of range (expected 0 for the default, or up to 256)");
            if (part.rounding < 0 || part.rounding > 0.5f)
                reader.Fault(PointerAppend(pp, "rounding"),
                             pl + ".rounding " + FormatNumber(part.rounding) + " is out of range (expected a fraction from 0 to 0.5)");
        }
        meshNames.push_back(name);
        library.Add(name, std::move(mesh));
    }
}

void SceneAssetReader::ReadAnimations(const Json& _v, const std::string& _p) {
    if (!_v.is_object()) {
        reader.TypeFault(_p, "animations", _v, "an object of animation controllers by name");
        return;
    }
    AnimationLibrary& library = scene.System<AnimationLibrary>();
    for (auto& [name, desc] : _v.items()) {
        std::string p = PointerAppend(_p, name);
        std::string label = "animations " + Quote(name);
        if (!desc.is_object()) {
            reader.TypeFault(p, label, desc, "an object with \"clips\"");
            continue;
        }
        AnimationController controller;
        FieldList list;
        controller.Fields(list);
        reader.ReadFields(list, desc, p, label, "AnimationController", CollectRefs(pending, {}), {});
        // Starts afresh for each controller: two controllers may both have a clip "walk", but one
        // controller may not have it twice.
        std::vector<std::string> clipNames;
        for (size_t i = 0; i < controller.clips.size(); ++i) {
            const AnimationClip& clip = controller.clips[i];
            std::string cp = PointerAppend(PointerAppend(p, "clips"), i);
            std::string cl = label + ".clips[" + std::to_string(i) + "]";
            if (clip.name.empty()) reader.Fault(cp, cl + " has no name (expected \"name\": the state it plays)");
            // Compared with the earlier clips only, so the second of two equal names is the one
            // reported.
            if (std::find(clipNames.begin(), clipNames.end(), clip.name) != clipNames.end())
                reader.Fault(PointerAppend(cp, "name"),
                             "clip " + Quote(clip.name) + " is defined twice in " + label + " (expected each state once)");
            clipNames.push_back(clip.name);
            if (clip.duration <= 0)
                reader.Fault(PointerAppend(cp, "duration"),
                             cl + ".duration " + FormatNumber(clip.duration) + " is out of range (expected seconds above 0)");
            for (size_t t = 0; t < clip.tracks.size(); ++t) {
                const auto& keys = clip.tracks[t].keys;
                for (size_t k = 0; k < keys.size(); ++k) {
                    std::string kp = PointerAppend(PointerAppend(PointerAppend(PointerAppend(cp, "tracks"), t), "keys"), k);
                    // The small slack lets a key meant for the very end pass when rounding puts it
                    // just above the duration. The order is tested only for a key within range, so
                    // a key gets at most one message. With duration 1 and keys at 0, 0.8, 0.5 and
                    // 0.6, only 0.5 is reported, as each key is compared with the one just before
                    // it; equal times pass.
                    if (keys[k].t < 0 || keys[k].t > clip.duration + 1e-6f)
                        reader.Fault(PointerAppend(kp, "t"), cl + " key time " + FormatNumber(keys[k].t) +
                                                                 " is out of range (expected 0 to the clip's duration " +
                                                                 FormatNumber(clip.duration) + ")");
                    else if (k > 0 && keys[k].t < keys[k - 1].t)
                        reader.Fault(PointerAppend(kp, "t"), cl + " key time " + FormatNumber(keys[k].t) +
                                                                 " comes before the previous key's (expected keys in time order)");
                }
            }
        }
        // Keeps the clip names under the controller's name, apart from the controller itself,
        // which the next line moves away.
        animationClips[name] = clipNames;
        library.Add(name, std::move(controller));
    }
}

// Exact match, case included, against the names ReadMaterials has recorded so far; before it runs,
// every name is unknown.
bool SceneAssetReader::IsMaterial(std::string_view _name) const {
    return std::find(materialNames.begin(), materialNames.end(), _name) != materialNames.end();
}

// Primitives are known without any reading, while the file's own meshes count only once ReadMeshes
// has recorded them.
bool SceneAssetReader::IsMesh(std::string_view _name) const {
    return PrimitiveMeshes::IsPrimitive(_name) || std::find(meshNames.begin(), meshNames.end(), _name) != meshNames.end();
}

// Covers the same names that IsMesh accepts, the file's own first. Works on a copy, so meshNames
// stays free of primitives.
std::vector<std::string> SceneAssetReader::MeshAndPrimitiveNames() const {
    std::vector<std::string> names = meshNames;
    for (std::string_view n : PrimitiveMeshes::Names()) names.emplace_back(n);
    return names;
}

}  // namespace orchard::data
