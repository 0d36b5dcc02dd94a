#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/color.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace orchard {

class Text;

// One purchase row of an upgrade panel: shows the level reached ("1/2") and
// greys the whole row (every picture and label under it) while the wallet
// cannot pay the next level. A row at its top level is done and keeps its
// scene colours. Sits on the row's button object; the upgrade panels call
// Show every frame.
class PanelRow : public Behaviour {
public:
    void Fields(FieldVisitor& _v) override;

    // _level of _top reached; _affordable when the wallet holds the next price.
    // Cheap when nothing changed: colours are touched only on a change of look.
    void Show(int32_t _level, int32_t _top, bool _affordable);
    bool Greyed() const { return greyed; }
    // "_level/_top", the text of the level label.
    static std::string LevelLabel(int32_t _level, int32_t _top);
    // _color drained of _desaturate (0 to 1) of its saturation, then times _tint.
    static Color Grey(const Color& _color, const Color& _tint, float _desaturate);

    // Scene data.
    Ref<Text> levelLabel;                          // optional
    Color disabledTint{0.62f, 0.62f, 0.62f, 1.0f};  // multiplies a greyed row's colours
    float desaturate = 0.85f;                      // share of saturation a greyed row loses

private:
    void Apply(bool _greyed);

    bool greyed = false;

    // Each tinted colour of the row and its scene value.
    std::vector<std::pair<Color*, Color>> sceneColors;
};

}  // namespace orchard
