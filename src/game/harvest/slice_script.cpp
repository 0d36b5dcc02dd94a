/*
 * Carries a cut slice into the container and takes it out of play when it is lost. SetTarget
 * starts the rise, Moved then chooses between joining the pile and being discarded, and
 * GlideIntoPile ends by making the slice a physical body again; ArriveAtOnce skips the rise. The
 * picked flag separates a slice still rising from one that has arrived, and the tween callbacks
 * hold a Ref to detect that the slice is gone.
 */
#include "game/harvest/slice_script.h"

#include "game/core/scene_names.h"
#include "game/harvest/container_script.h"
#include "game/harvest/roller_script.h"
#include "game/player/stickman_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/service_set.h"

namespace orchard {

void SliceScript::Fields(FieldVisitor& _v) {
    _v.Data("picked", picked);
    _v.State("container", container);
    _v.Data("color", color);
    _v.Data("sprite", sprite);
    _v.State("RB", RB);
    _v.State("BC", BC);
}

void SliceScript::OnCreate() {
    RB = Owner().GetComponent<Rigidbody>();
    BC = Owner().GetComponent<Collider>();
}

void SliceScript::SetTarget(RollerScript& _roller) {
    if (picked) return;
    Transform& t = GetTransform();
    t.SetParent(nullptr, true);
    container = _roller.GetContainer();
    float height = Rand().Range(2.5f, 4.0f);
    float duration = Rand().Range(0.2f, 0.25f);
    Ref<SliceScript> self(this);
    Tweens().MoveY(t, t.Position().y + height, duration).OnComplete([self] {
        if (self) self->Moved();
    });
}

void SliceScript::Moved() {
    picked = true;
    ContainerScript* box = container.Get();
    Transform& t = GetTransform();
    if (box && box->GetTarget()) t.SetParent(&box->GetTarget()->GetTransform(), true);
    if (BC) BC->SetEnabled(false);

    // Room is tested again because slices rise together, and earlier arrivals may have taken the
    // last places.
    if (box && StickmanController::Instance(GetScene()).EnoughSpace()) {
        GlideIntoPile(box->SliceCount());
        // Counted from the start of the glide, not its end.
        box->AddSlice(*this);
    } else {
        if (box) box->RemoveSlice(*this);
        Discard();
    }
}

void SliceScript::GlideIntoPile(int32_t _held) {
    if (BC) BC->SetEnabled(false);
    float x = Rand().Range(-0.5f, 0.5f);
    // Integer division raises the pile in steps: with 27 slices held, 27 / 10 is 2, so y falls
    // between 0.6 and 3.6.
    float y = Rand().Range(0.0f, 3.0f) + 0.3f * float(_held / 10);
    float z = Rand().Range(-0.5f, 0.5f);
    Ref<SliceScript> self(this);
    Tweens().MoveLocal(GetTransform(), Vec3(x, y, z), 0.25f).OnComplete([self] {
        if (!self) return;
        if (self->RB) {
            self->RB->SetVelocity(Vec3::Zero());
            self->RB->SetMass(1000.0f);
        }
        if (self->BC) self->BC->SetEnabled(true);
        self->GetScene().Services().GetSound().Play("slice_land");
    });
}

void SliceScript::ArriveAtOnce(ContainerScript& _box) {
    picked = true;
    container = _box;
    if (GameObject* anchor = _box.GetTarget()) GetTransform().SetParent(&anchor->GetTransform(), false);
    GlideIntoPile(_box.SliceCount());
    _box.AddSlice(*this);
}

// A glide shows as a disabled collider and a freeze also as a kinematic body; a missing Rigidbody
// does not fail the test.
bool SliceScript::Lying() const { return picked && BC && BC->Enabled() && !(RB && RB->IsKinematic()); }

void SliceScript::Removed() {
    if (RB && !RB->IsKinematic()) RB->SetKinematic(true);
    if (BC) BC->SetEnabled(false);
}

void SliceScript::Unfreeze() {
    if (RB) {
        RB->SetKinematic(false);
        RB->SetVelocity(Vec3::Zero());
    }
    if (BC) BC->SetEnabled(true);
}

void SliceScript::OnCollisionEnter(const Collision& _collision) {
    std::string_view layer = GetScene().LayerName(_collision.otherLayer);
    if (layer != names::LOCATION_LAYER && layer != names::WATER_LAYER) return;
    if (container) container->RemoveSlice(*this);
    // Until picked is set, touching the ground does not discard the slice, so freshly cut pieces
    // can start out on it.
    if (picked) Discard();
}

void SliceScript::Discard() {
    Transform& t = GetTransform();
    t.SetParent(nullptr, true);
    Ref<GameObject> object(Owner());
    Tweens().Scale(t, 0.0f, 0.25f).OnComplete([object] {
        if (object) object->GetScene().Remove(*object);
    });
}

}  // namespace orchard
