/*
 * Loads the scene and judges it by the load result alone, without stepping a frame. The faults are
 * turned into text and go out together through WriteFaults.
 */
#include "app/validate_mode.h"

#include "app/fault_list.h"
#include "app/game_session.h"
#include "platform/data/scene_loader.h"

namespace orchard {

int RunValidate(const AppOptions& _options, std::ostream& _out, std::ostream& _err) {
    RegisterAllComponents();
    SceneLoadResult result = LoadSceneFile(_options.validatePath);
    if (!result.Ok()) {
        std::vector<std::string> faults;
        for (const SceneFault& f : result.faults) faults.push_back(f.Text());
        WriteFaults(_err, faults, _options.validatePath);
        return 1;
    }
    // The scene is read only here, after Ok() has ruled out faults.
    _out << "orchard: " << _options.validatePath << " is sound: " << result.scene->ObjectCount() << " objects, "
         << result.scene->Templates().size() << " templates\n";
    return 0;
}

}  // namespace orchard
