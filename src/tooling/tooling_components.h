#pragma once

namespace orchard {

class ComponentRegistry;

// Registers the tools that play or watch the game (the autopilot) under their scene-file names.
void RegisterToolingComponents(ComponentRegistry& _registry);

}  // namespace orchard
