#pragma once

#include "platform/scene/scene_system.h"
#include "platform/time/random.h"

namespace orchard {

class Scene;

// The draws of people's looks: a stream of its own, split off the scene's
// seeded source when it is first asked for. The same seed dresses the same
// crowd, and dressing a person never moves the draws that the game plays with.
class LookRandom final : public SceneSystem {
public:
    explicit LookRandom(Scene& _scene);
    Random& Stream() { return stream; }

private:
    Random stream;
};

}  // namespace orchard
