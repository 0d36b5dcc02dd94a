/*
 * Sets up an empty scene for each test and advances it in equal frames; Step turns seconds into a
 * frame count and leaves the loop to Frames.
 */
#include "support/scene_fixture.h"

#include <cmath>

#include "game/game_components.h"
#include "platform/platform_components.h"
#include "platform/scene/component_registry.h"
#include "tooling/tooling_components.h"

namespace orchard::test {

SceneFixture::SceneFixture() {
    // A static initialiser runs once per process, so later fixtures do not register the components
    // again.
    static bool registered = [] {
        RegisterPlatformComponents(ComponentRegistry::Global());
        RegisterGameComponents(ComponentRegistry::Global());
        RegisterToolingComponents(ComponentRegistry::Global());
        return true;
    }();
    (void)registered;
    scene = std::make_unique<Scene>();
}

void SceneFixture::Step(float _seconds, float _dt) {
    // Rounding absorbs float error: a quotient of 59.9999 still gives 60 frames.
    int frames = static_cast<int>(std::lround(_seconds / _dt));
    Frames(frames, _dt);
}

void SceneFixture::Frames(int _count, float _dt) {
    for (int i = 0; i < _count; ++i) scene->Frame(_dt);
}

}  // namespace orchard::test
