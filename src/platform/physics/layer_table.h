#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/scene_settings.h"

namespace orchard::physics {

// Which layers touch which, from the scene's layer names and its pairs of
// layers that never touch (neither collide nor trigger).
class LayerTable {
public:
    LayerTable();
    // Takes the settings when they differ from the last ones; true when they did.
    bool Refresh(const SceneSettings& _settings);
    // Layers outside 0..31 have no bit: they touch nothing and no mask holds them.
    static uint32_t Bit(int _layer) { return _layer >= 0 && _layer < 32 ? 1u << _layer : 0u; }
    uint32_t TouchMask(int _layer) const { return _layer >= 0 && _layer < 32 ? touches[_layer] : 0u; }
    bool Touch(int _a, int _b) const { return (TouchMask(_a) & Bit(_b)) != 0; }
    uint32_t Revision() const { return revision; }

private:
    std::vector<std::string> layers;
    std::vector<std::array<std::string, 2>> ignored;
    std::array<uint32_t, 32> touches{};
    uint32_t revision = 0;
};

}  // namespace orchard::physics
