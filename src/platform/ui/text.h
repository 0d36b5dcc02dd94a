#pragma once

#include <string>

#include "platform/core/color.h"
#include "platform/scene/component.h"

namespace orchard {

enum class TextAlign : int32_t { LEFT, CENTER, RIGHT };

// A text label with an outline: on the screen under a Canvas (size in canvas
// units), or in the world facing the camera (size in world units per line).
class Text : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("text", text);
        _v.Data("fontSize", fontSize);
        _v.Data("color", color);
        _v.Data("outlineColor", outlineColor);
        _v.Data("outlineWidth", outlineWidth);
        _v.Data("align", align);
        _v.Data("bold", bold);
    }
    const std::string& GetText() const { return text; }
    void SetText(std::string _text) { text = std::move(_text); }
    float Alpha() const { return color.a; }
    void SetAlpha(float _a) { color.a = _a; }

    std::string text;
    float fontSize = 64.0f;
    Color color = Color::White();
    Color outlineColor{0.1f, 0.1f, 0.15f, 1.0f};
    float outlineWidth = 0.08f;  // fraction of the font size
    TextAlign align = TextAlign::CENTER;
    bool bold = true;
};

}  // namespace orchard

ORCHARD_ENUM(orchard::TextAlign, "LEFT", "CENTER", "RIGHT");
