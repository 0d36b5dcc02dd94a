#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/vec2.h"

namespace orchard {

// Why a world label shows or not this frame.
enum class LabelVerdict : int32_t {
    SHOWN,
    OCCLUDED,   // something drawn stands between it and the camera
    UNDER_HUD,  // it would fall under a screen element
    CROWDED,    // it would run into a nearer label
    CUT,        // the edge of the screen would cut it
};

// An axis-aligned rectangle in main-canvas units.
struct CanvasBox {
    Vec2 min;
    Vec2 max;
    bool Empty() const { return !(max.x > min.x && max.y > min.y); }
    // Whether the two overlap or come closer than _gap.
    bool Touches(const CanvasBox& _o, float _gap) const {
        return min.x < _o.max.x + _gap && _o.min.x < max.x + _gap && min.y < _o.max.y + _gap &&
               _o.min.y < max.y + _gap;
    }
};

// The rule that keeps the world's labels readable: nearest first (ties in
// the given order), a label that is not already hidden shows when the screen
// holds the whole of it, it touches no screen element (kHudSlack aside, and
// so much of its height may also pass the top or bottom edge) and no label
// already shown; a hidden label blocks nothing.
class LabelDeclutter {
public:
    struct Label {
        CanvasBox box;
        float depth = 0.0f;  // world units in front of the camera
        LabelVerdict verdict = LabelVerdict::SHOWN;  // in: SHOWN or OCCLUDED; out: the decision
    };
    static constexpr float kHudSlack = 0.2f;  // of a label's height, may lie under a screen element
    // _gap: canvas units that must stay clear between two labels.
    // _screen: the canvas's box, null for no edges.
    static void Resolve(std::vector<Label>& _labels, const std::vector<CanvasBox>& _hud, float _gap,
                        const CanvasBox* _screen = nullptr);
};

}  // namespace orchard
