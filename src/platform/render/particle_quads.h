#pragma once

#include <vector>

#include "platform/render/render_frame.h"

namespace orchard {

class ParticleSystem;

// Turns a particle system's particles into world quads that face the camera,
// each preset with its own look: tumbling paper, stretched droplets,
// twinkling stars, a glowing beam with motes.
class ParticleQuads {
public:
    static void Append(const ParticleSystem& _system, const RenderFrame& _frame, std::vector<WorldQuad>& _out);
};

}  // namespace orchard
