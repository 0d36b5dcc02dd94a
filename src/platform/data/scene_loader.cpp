/*
 * Builds a scene from text in one run: settings, libraries, templates and objects, then the
 * references between them. The parts share one reader that gathers the faults, one scene and one
 * list of pending references, which is resolved after the objects are built. Creation steps are
 * held back until the whole file has been checked, and a fault discards the scene instead of
 * releasing them. The public functions differ only in where the text comes from.
 */
#include "platform/data/scene_loader.h"

#include <exception>
#include <string>
#include <vector>

#include "platform/data/builtin_scene.h"
#include "platform/data/json/scene_asset_reader.h"
#include "platform/data/json/scene_copy_cycles.h"
#include "platform/data/json/scene_load_parts.h"
#include "platform/data/json/scene_object_builder.h"
#include "platform/data/json/scene_reference_resolver.h"
#include "platform/data/json/scene_value_reader.h"
#include "platform/data/text_file.h"

namespace orchard {

namespace {

// One load of one file: the document's values, its libraries, its objects,
// then its references and names, each read by its own part.
class Loader {
public:
    Loader(std::string_view _text, std::string_view _file, const SceneLoadOptions& _options)
        : reader(_text, _file), options(_options) {}

    SceneLoadResult Run() {
        SceneLoadResult result;
        // The guard covers Build alone; an exception from beforeStart or a start-up step passes on
        // to the caller.
        try {
            Build();
        } catch (const std::exception& _e) {
            // Every value is checked before it is read; this is a last guard.
            reader.FaultWithoutLine(std::string("cannot read the scene: ") + _e.what());
        }
        // Build returns without making a scene when the document cannot be read, so the pointer is
        // tested too.
        if (!reader.HasFaults() && scene) {
            scene->DeferCreation(false);
            // The seed and beforeStart come before RunPendingStartups, so start-up steps draw from
            // the seeded generator and find the services set.
            scene->Rand().Seed(options.seed);
            if (options.beforeStart) options.beforeStart(*scene);
            scene->RunPendingStartups();
            result.scene = std::move(scene);
        }
        scene.reset();  // a faulty scene is discarded before any of its hooks ran
        result.faults = reader.TakeFaults();
        return result;
    }

private:
    // The order matters: each stage uses what the earlier ones left in the reader, the scene or
    // the pending list. Value faults do not end it, so later sections are still checked.
    void Build() {
        const data::Json* document = reader.ReadDocument();
        if (!document) return;
        const data::Json& root = *document;

        SceneSettings settings;
        if (root.contains("settings")) reader.ReadSettings(root["settings"], "/settings", settings);
        // The scene is constructed from the settings, so they must be complete by now.
        scene = std::make_unique<Scene>(settings);
        scene->DeferCreation(true);

        // Filled by both the asset reader and the object builder, then resolved once below, when
        // the objects a path may name exist.
        std::vector<data::PendingRef> pending;
        data::SceneAssetReader assets(reader, *scene, pending);
        if (root.contains("materials")) assets.ReadMaterials(root["materials"], "/materials");
        if (root.contains("meshes")) assets.ReadMeshes(root["meshes"], "/meshes");
        if (root.contains("animations")) assets.ReadAnimations(root["animations"], "/animations");

        data::SceneObjectBuilder objects(reader, *scene, pending);
        if (root.contains("templates")) objects.IndexTemplates(root["templates"], "/templates");
        // Runs even without a "templates" section, and before the objects, so templates exist by
        // the time objects are built.
        objects.BuildTemplates();
        if (root.contains("objects")) objects.BuildObjects(root["objects"], "/objects");

        data::SceneReferenceResolver references(reader, *scene, assets);
        references.Resolve(pending);
        references.CheckNames(objects.Built());
        // Comes after Resolve, so the references passed in already carry their targets.
        data::SceneCopyCycles(reader).Check(pending);
        // A cap below what the scene already holds would stop the first run at its first copy.
        if (scene->ObjectCount() > size_t(settings.maxObjects))
            reader.Fault("/settings/maxObjects",
                         "settings.maxObjects " + std::to_string(settings.maxObjects) + " is below the " +
                             std::to_string(scene->ObjectCount()) +
                             " objects and templates the scene holds as it loads (expected at least that many)");
    }

    data::SceneValueReader reader;
    // Held by reference, as the reader holds a view of the text: both must outlive the Loader.
    // LoadScene meets this by running it within one expression.
    const SceneLoadOptions& options;
    std::unique_ptr<Scene> scene;
};

}  // namespace

SceneLoadResult LoadScene(std::string_view _text, std::string_view _fileName, const SceneLoadOptions& _options) {
    return Loader(_text, _fileName, _options).Run();
}

SceneLoadResult LoadSceneFile(const std::string& _path, const SceneLoadOptions& _options) {
    std::string text;
    std::string error;
    // An unreadable or too long file yields a result with no scene, so Ok() is false just as for a
    // faulty one.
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
