#pragma once

#include <string>

#include "game/save/farm_save.h"

namespace orchard {

class Scene;

// Puts _save's farm into _scene, a scene just loaded (start-ups run, no frame
// played): buildings raised at once, machines and vehicle at their levels,
// workers hired, products and slices in their places, the tally carried on.
// False with what does not fit in _problem (a zone, machine, line or shelf
// the scene lacks, a price already paid in full): the scene may then hold
// part of the save and must be thrown away.
bool RestoreFarm(Scene& _scene, const FarmSave& _save, std::string& _problem);

}  // namespace orchard
