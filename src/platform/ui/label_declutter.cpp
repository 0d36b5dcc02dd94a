#include "platform/ui/label_declutter.h"

#include <algorithm>
#include <numeric>

namespace orchard {

void LabelDeclutter::Resolve(std::vector<Label>& _labels, const std::vector<CanvasBox>& _hud, float _gap,
                             const CanvasBox* _screen) {
    std::vector<size_t> order(_labels.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t _a, size_t _b) { return _labels[_a].depth < _labels[_b].depth; });
    std::vector<const CanvasBox*> shown;
    for (size_t i : order) {
        Label& l = _labels[i];
        if (l.verdict != LabelVerdict::SHOWN) continue;
        // The box holds the whole line and the outline; its letters may reach
        // a fifth of its height under an element before they are covered.
        float slack = (l.box.max.y - l.box.min.y) * kHudSlack;
        CanvasBox ink{l.box.min + Vec2{slack, slack}, l.box.max - Vec2{slack, slack}};
        // Half a label can read as another one ("100" of "50/100").
        if (_screen && (l.box.min.x < _screen->min.x || l.box.max.x > _screen->max.x || ink.min.y < _screen->min.y ||
                        ink.max.y > _screen->max.y)) {
            l.verdict = LabelVerdict::CUT;
            continue;
        }
        if (std::any_of(_hud.begin(), _hud.end(), [&](const CanvasBox& _h) { return !_h.Empty() && ink.Touches(_h, 0.0f); })) {
            l.verdict = LabelVerdict::UNDER_HUD;
            continue;
        }
        if (std::any_of(shown.begin(), shown.end(), [&](const CanvasBox* _s) { return l.box.Touches(*_s, _gap); })) {
            l.verdict = LabelVerdict::CROWDED;
            continue;
        }
        shown.push_back(&l.box);
    }
}

}  // namespace orchard
