/*
 * Keeps one separately allocated material per name, so a pointer from Find stays good while later
 * Add calls grow the map.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/material.h"
#include "platform/scene/scene_system.h"

namespace orchard {

class Scene;

// The scene's shared materials by name (the scene file's "materials").
class MaterialLibrary final : public SceneSystem {
public:
    explicit MaterialLibrary(Scene&) {}
    Material& Add(const std::string& _name, Color _color) {
        // A reference into the map, so an unknown name inserts a null entry that the next line
        // fills. A known name keeps its object, gloss and unlit flag, and whoever holds the
        // pointer sees the new colour.
        auto& m = materials[_name];
        if (!m) m = std::make_unique<Material>();
        m->name = _name;
        m->color = _color;
        return *m;
    }
    Material* Find(std::string_view _name) const {
        auto it = materials.find(std::string(_name));
        return it == materials.end() ? nullptr : it->second.get();
    }

private:
    std::unordered_map<std::string, std::unique_ptr<Material>> materials;
};

}  // namespace orchard
