#include "game/ui/panel_row.h"

#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"

namespace orchard {

namespace {
// Rec. 601 luma weights: the grey a colour fades to.
constexpr float kLumaR = 0.299f;
constexpr float kLumaG = 0.587f;
constexpr float kLumaB = 0.114f;
}  // namespace

void PanelRow::Fields(FieldVisitor& _v) {
    _v.Data("levelLabel", levelLabel);
    _v.Data("disabledTint", disabledTint);
    _v.Data("desaturate", desaturate, Between(0, 1));
}

std::string PanelRow::LevelLabel(int32_t _level, int32_t _top) {
    std::string label = std::to_string(_level);
    label += '/';
    label += std::to_string(_top);
    return label;
}

Color PanelRow::Grey(const Color& _color, const Color& _tint, float _desaturate) {
    const float luma = kLumaR * _color.r + kLumaG * _color.g + kLumaB * _color.b;
    const Color drained = Lerp(_color, Color{luma, luma, luma, _color.a}, _desaturate);
    return {drained.r * _tint.r, drained.g * _tint.g, drained.b * _tint.b, drained.a * _tint.a};
}

void PanelRow::Show(int32_t _level, int32_t _top, bool _affordable) {
    if (levelLabel) {
        std::string label = LevelLabel(_level, _top);
        if (levelLabel->GetText() != label) levelLabel->SetText(std::move(label));
    }
    const bool wantGreyed = _level < _top && !_affordable;
    if (wantGreyed != greyed) Apply(wantGreyed);
}

void PanelRow::Apply(bool _greyed) {
    greyed = _greyed;
    // The scene colours are taken at the first change of look, after the
    // scene (or a test) has built the row; the row's pictures and labels stay
    // in place for the row's life.
    if (sceneColors.empty()) {
        for (UiImage* image : Owner().GetComponentsInChildren<UiImage>()) sceneColors.push_back({&image->color, image->color});
        for (Text* text : Owner().GetComponentsInChildren<Text>()) {
            sceneColors.push_back({&text->color, text->color});
            sceneColors.push_back({&text->outlineColor, text->outlineColor});
        }
    }
    for (const auto& [color, scene] : sceneColors) *color = greyed ? Grey(scene, disabledTint, desaturate) : scene;
}

}  // namespace orchard
