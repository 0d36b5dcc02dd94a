/*
 * Removes the effect's own object once its delay has passed.
 */
#include "game/core/particles_script.h"

namespace orchard {

void ParticlesScript::OnStart() { Invoke(&ParticlesScript::Destruction, delay); }

void ParticlesScript::Destruction() { Remove(Owner()); }

}  // namespace orchard
