#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/text.h"

namespace orchard {

// Widens a screen element to a label inside it (a counter's pill to its
// number): the element is at least as wide as the label's painted text, its
// outline included, plus `margin`. The RectTransform's width stays the least
// width; the height is untouched. Applies wherever the screen UI is laid out
// with a font; without one the element keeps its RectTransform width.
class FitToText : public Component {
public:
    void Fields(FieldVisitor& _v) override {
        _v.Data("label", label);
        _v.Data("margin", margin, AtLeast(0));
    }
    Ref<Text> label;      // usually a child's label, placed to span the room that the fit makes
    float margin = 0.0f;  // canvas units beside the text: padding, icon, gaps
};

}  // namespace orchard
