/*
 * Turns the scene's layer names and ignored pairs into one 32-bit touch mask per layer, rebuilt
 * when the settings change and kept otherwise.
 */
#include "platform/physics/layer_table.h"

#include <cstdio>

namespace orchard::physics {

LayerTable::LayerTable() { touches.fill(0xFFFFFFFFu); }

bool LayerTable::Refresh(const SceneSettings& _settings) {
    // Revision 0 means nothing was taken yet, so the first call builds even from empty settings.
    if (revision != 0 && _settings.layers == layers && _settings.ignoredLayerPairs == ignored) return false;
    layers = _settings.layers;
    ignored = _settings.ignoredLayerPairs;
    touches.fill(0xFFFFFFFFu);
    auto index = [&](const std::string& _name) {
        for (size_t i = 0; i < layers.size() && i < 32; ++i)
            if (layers[i] == _name) return static_cast<int>(i);
        return -1;
    };
    for (const auto& pair : ignored) {
        int a = index(pair[0]);
        int b = index(pair[1]);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "physics: ignored layer pair (\"%s\", \"%s\") names an unknown layer; it has no effect\n",
                         pair[0].c_str(), pair[1].c_str());
            continue;
        }
        // Cleared both ways, so Touch answers alike in either order.
        touches[a] &= ~Bit(b);
        touches[b] &= ~Bit(a);
    }
    ++revision;
    return true;
}

}  // namespace orchard::physics
