#include "game/ui/counter_icon.h"

#include "platform/ui/ui_image.h"

namespace orchard {

namespace {
constexpr float kRiseShare = 0.4f;  // of popTime spent growing; the rest settles back
}  // namespace

void CounterIcon::Fields(FieldVisitor& _v) {
    _v.Data("popScale", popScale, AtLeast(0));
    _v.Data("popTime", popTime, AtLeast(0));
    _v.State("restScale", restScale);
}

void CounterIcon::OnCreate() { restScale = GetTransform().LocalScale(); }

void CounterIcon::Show(const std::string& _sprite) {
    UiImage* image = Owner().GetComponent<UiImage>();
    if (!image || _sprite.empty() || image->sprite == _sprite) return;
    image->sprite = _sprite;
    // A pop still running starts again from the rest scale, so pops never stack up.
    Tweens().Kill(Owner());
    Transform& t = GetTransform();
    t.SetLocalScale(restScale);
    const Vec3 rest = restScale;
    Ref<CounterIcon> self(*this);
    Tweens().Scale(t, rest * popScale, popTime * kRiseShare).OnComplete([self, rest] {
        if (self) self->Tweens().Scale(self->GetTransform(), rest, self->popTime * (1.0f - kRiseShare));
    });
}

}  // namespace orchard
