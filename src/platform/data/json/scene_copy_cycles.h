#pragma once

// Copy cycles through references: a template whose copy, through the
// references to templates held in its hierarchy, would copy itself again
// and again. Part of the nlohmann-json backend.

#include <vector>

#include "platform/data/json/scene_load_parts.h"

namespace orchard::data {

class SceneValueReader;

class SceneCopyCycles {
public:
    explicit SceneCopyCycles(SceneValueReader& _reader) : reader(_reader) {}

    // Each cycle among the resolved references of _refs is one fault, at the
    // line of its reference that comes first in the file.
    //
    // Copying an object copies its hierarchy; a reference held there that
    // points inside the copied hierarchy is remapped to the copy, so only a
    // reference to a template object outside it can make a further copy of a
    // template. A reference to a scene object copies no template.
    void Check(const std::vector<PendingRef>& _refs);

private:
    SceneValueReader& reader;
};

}  // namespace orchard::data
