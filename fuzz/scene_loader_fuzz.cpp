// Loads arbitrary text as a scene file the way --scene does (parse, validate,
// build every registered component, creation and start-up steps) and, when it
// loads, runs a few frames. Any crash, leak, sanitizer report or broken
// promise of the loader (a scene and faults together, a fault without a file)
// stops the fuzzer.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "platform/data/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    using namespace orchard;
    using fuzz::Require;
    std::string_view text(reinterpret_cast<const char*>(_data), _size);
    SceneLoadResult result = LoadScene(text, "fuzz.json");
    // Either a scene or the faults that explain why there is none.
    Require(result.Ok() == result.faults.empty());
    for (const SceneFault& f : result.faults) {
        Require(f.file == "fuzz.json");
        Require(f.line >= 0 && !f.message.empty());
    }
    if (!result.Ok()) return 0;
    // Short frames, then one long one (clamped by maxFrameTime), as a stalled phone would give.
    for (int i = 0; i < 3; ++i) result.scene->Frame(1.0f / 60.0f);
    result.scene->Frame(1.0f);
    return 0;
}
