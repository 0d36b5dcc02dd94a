#pragma once

#include "platform/scene/component.h"

namespace orchard {

// Fades a screen element and everything under it; panels fade through it.
class CanvasGroup : public Component {
public:
    void Fields(FieldVisitor& _v) override { _v.Data("alpha", alpha); }
    float alpha = 1.0f;
};

}  // namespace orchard
