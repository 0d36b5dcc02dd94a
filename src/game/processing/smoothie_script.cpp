/*
 * Drives one product by its ItemState: INACTIVE offers itself to the player, CARRIED glides to its
 * place on the stack, and PRODUCTION does nothing here. PickUp makes the step to CARRIED and takes
 * the product off its line; other states come in through SetState. The colour tweens read and
 * write through CurrentColor and ApplyColor, and the flash ends on defMat, the colour read at
 * creation.
 */
#include "game/processing/smoothie_script.h"

#include "game/player/stickman_controller.h"
#include "game/processing/production_script.h"
#include "platform/render/mesh_renderer.h"

namespace orchard {

void SmoothieScript::Fields(FieldVisitor& _v) {
    _v.Data("targetPos", targetPos);
    _v.Data("price", price, Between(0, 1000));
    _v.Data("itemType", itemType);
    _v.Data("state", state);
    _v.State("offset", offset);
    _v.Data("defaultAngles", defaultAngles);
    _v.State("parent", parent);
    _v.State("player", player);
    _v.State("MR", MR);
    _v.State("defMat", defMat);
}

void SmoothieScript::OnCreate() {
    MR = Owner().GetComponentInChildren<MeshRenderer>();
    // The colour has to be read before the next line paints the mesh white, or the fade would end
    // on white.
    defMat = MR ? MR->GetColor() : Color::White();
    ApplyColor(Color::White());
    Tweens().To(*this, [this] { return CurrentColor(); }, [this](Color _c) { ApplyColor(_c); }, defMat, 0.4f);
    player = GetScene().FindObjectOfType<StickmanController>();
}

void SmoothieScript::Update(float _dt) {
    switch (state) {
        case ItemState::INACTIVE: {
            StickmanController* p = player.Get();
            if (p && Distance(GetTransform().Position(), p->GetTransform().Position()) <= 3.0f && p->EnoughLimit())
                p->PickItem(*this);
            break;
        }
        case ItemState::CARRIED: {
            Transform& t = GetTransform();
            // The glide runs in local coordinates, so it follows a moving carrier. In a frame of
            // 0.02 s the step is at most 0.6 units.
            t.SetLocalPosition(MoveTowards(t.LocalPosition(), offset, 30.0f * _dt));
            t.SetLocalEuler(defaultAngles);
            break;
        }
        case ItemState::PRODUCTION:
            break;
    }
}

void SmoothieScript::SetParent(ProductionScript* _prod) { parent = _prod; }

void SmoothieScript::PickUp(GameObject& _parent, const Vec3& _offset) {
    offset = _offset;
    if (state == ItemState::CARRIED) return;
    // The line is told while parent still refers to it; the reference is cleared afterwards.
    if (ProductionScript* line = parent.Get()) line->RemoveItem(*this);
    parent = nullptr;

    Transform& t = GetTransform();
    Tweens().Kill(Owner());
    t.SetParent(&_parent.GetTransform(), true);

    ApplyColor(defMat);
    ApplyColor(Color::White());
    Tweens().To(*this, [this] { return CurrentColor(); }, [this](Color _c) { ApplyColor(_c); }, defMat, 0.4f);

    // Read after SetParent, so the pulse is relative to the scale under the new parent: s = 0.5
    // grows to 0.6 and returns to 0.5.
    float s = t.LocalScale().x;
    Ref<GameObject> self(Owner());
    Tweens().Scale(t, 1.2f * s, 0.4f).OnComplete([self, s] {
        if (self) self->GetScene().Tweens().Scale(self->GetTransform(), s, 0.5f);
    });
    state = ItemState::CARRIED;
}

void SmoothieScript::SetWhite() {
    Tweens().To(*this, [this] { return CurrentColor(); }, [this](Color _c) { ApplyColor(_c); }, Color::White(),
                0.2f);
}

Color SmoothieScript::CurrentColor() const { return MR ? MR->GetColor() : defMat; }

void SmoothieScript::ApplyColor(const Color& _c) {
    if (MR) MR->SetColor(_c);
}

}  // namespace orchard
