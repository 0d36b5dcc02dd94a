// Reads arbitrary text as a saved farm and, when it reads, resumes it on the
// built-in farm and plays a few frames. Crashes, sanitizer reports and broken
// promises of the reader (a record together with faults, a fault without its
// file or line) stop the fuzzer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "game/save/farm_restore.h"
#include "game/save/farm_save.h"
#include "platform/data/builtin_scene.h"
#include "platform/data/record_file.h"
#include "platform/data/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    using namespace orchard;
    using fuzz::Require;
    std::string_view text(reinterpret_cast<const char*>(_data), _size);
    FarmSave save;
    std::vector<SceneFault> faults;
    const bool read = ReadRecord(text, "save.json", save, faults);
    Require(read == faults.empty());
    for (const SceneFault& f : faults) Require(f.file == "save.json" && f.line >= 0 && !f.message.empty());
    if (!read) return 0;
    SceneLoadResult scene = LoadBuiltinScene({});
    Require(scene.Ok());
    std::string problem;
    const bool restored = RestoreFarm(*scene.scene, save, problem);
    Require(restored == problem.empty());
    for (int i = 0; i < 4; ++i) scene.scene->Frame(0.25f);
    return 0;
}
