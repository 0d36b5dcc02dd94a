/*
 * Runs a processing machine in batches. AddSlice and HoldAtOnce queue slices; TurnOn turns their
 * number into a jar level and starts SmoothieEffect, which after a delay animates the jar and
 * starts RemoveFruits to use up the queue. RemoveFruits ends by asking the ProductionScript on the
 * same object for products, and that script calls RemoveSmoothie back for each one until the jar
 * is empty and on drops. The fields on, started, filling, jarTarget and drawn carry the batch
 * between these steps, and OwedProducts and ResumeBatch use them to report what is left and pick
 * it up again.
 */
#include "game/processing/blender_script.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/production_script.h"
#include "platform/animation/animator.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/blend_shapes.h"
#include "platform/render/material.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"
#include "platform/services/service_set.h"

namespace orchard {

namespace {
// E, the jar's empty space; a machine without a jar counts as empty.
float EmptySpace(const BlendShapes* _shapes) { return _shapes ? _shapes->Weight(0) : 100.0f; }
}  // namespace

void BlenderScript::Fields(FieldVisitor& _v) {
    _v.Data("level", level, Between(0, 1000));
    _v.Data("blenders", blenders);
    _v.Data("minValues", minValues, Between(0, 100));
    _v.Data("maxAmount", maxAmount, Between(1, 1000));
    _v.Data("on", on);
    _v.Data("target", target);
    _v.Data("sliceText", sliceText);
    _v.Data("blenderAnim", blenderAnim);
    _v.Data("blendEffect", blendEffect);
    _v.Data("blended", blended);
    _v.Data("smoothieMat", smoothieMat);
    _v.State("slices", slices);
    _v.State("filling", filling);
    _v.State("started", started);
    _v.State("jarTarget", jarTarget);
    _v.State("drawn", drawn);
}

void BlenderScript::OnStart() { slices.clear(); }

// LeftSpace(2) is above 0 from E = 2 upwards, so a jar that is all but full refuses slices too.
// During a batch on stays true until the last draw has ended.
bool BlenderScript::HasSpace() { return SliceCount() < maxAmount && LeftSpace(2) > 0 && !on; }

int32_t BlenderScript::LeftSpace(int32_t _divider) {
    // A divider of 0 or less gives 0 instead of a division by zero. E is floored before the
    // integer division: E = 37.8 with _divider 5 gives 37 / 5 = 7.
    if (_divider <= 0) return 0;
    return static_cast<int32_t>(std::floor(EmptySpace(JarShapes()))) / _divider;
}

int32_t BlenderScript::LeftSmoothies() { return LeftSpace(5); }

void BlenderScript::Update(float _dt) {
    if (!on) return;
    if (GameObject* jar = blended.Get()) {
        Transform& t = jar->GetTransform();
        t.SetLocalRotation(t.LocalRotation() * Quat::AngleAxis(300.0f * _dt, Vec3::Forward()));
    }
    if (GameObject* fx = blendEffect.Get()) {
        // Turns E into a filled share that lifts the effect from 1.5 to 3.0: E = 40 gives 0.6 and
        // a height of 2.4.
        float full = (100.0f - EmptySpace(JarShapes())) / 100.0f;
        fx->GetTransform().SetLocalPosition(Vec3(0.0f, 1.5f + (3.0f - 1.5f) * full, 0.0f));
    }
}

void BlenderScript::Tint(const SliceScript& _slice, bool _tween) {
    MeshRenderer* jarRenderer = JarRenderer();
    Material* jar = jarRenderer ? jarRenderer->SharedMaterial() : nullptr;
    Material* product = GetScene().System<MaterialLibrary>().Find(smoothieMat);
    // Callers run Tint before they list the slice, because an empty list with an empty jar is what
    // marks the first slice, whose colour is taken whole. Later slices are mixed half and half
    // with the colour the jar shows at that moment.
    if (slices.empty() && EmptySpace(JarShapes()) >= 100.0f) {
        if (jar) jar->color = _slice.color;
        if (product) product->color = _slice.color;
    } else {
        Color before = jar ? jar->color : _slice.color;
        Color mixed = Lerp(before, _slice.color, 0.5f);
        if (jar && _tween) {
            Tweens().To(
                *this, [jar] { return jar->color; }, [jar](Color _c) { jar->color = _c; }, mixed, 0.05f);
        } else if (jar) {
            jar->color = mixed;
        }
        // The products trail the jar by one slice.
        if (product) product->color = before;
    }
}

void BlenderScript::AddSlice(SliceScript& _slice) {
    Tint(_slice, true);
    slices.push_back(Ref<SliceScript>(_slice));
    GetScene().Services().GetSound().Play("machine_feed");
    UpdateSliceText();
    // The slice is already counted here, so the one that reaches maxAmount starts the batch
    // itself; an empty container starts it with fewer.
    if (SliceCount() >= maxAmount || StickmanController::Instance(GetScene()).ContainerEmpty()) TurnOn();
}

void BlenderScript::TurnOn() {
    if (on || slices.empty()) return;
    if (blenderAnim) blenderAnim->SetEnabled(true);
    float e = EmptySpace(JarShapes());
    // Held slices as a whole percentage of capacity: 20 of 50 give 40, so an empty jar (e = 100)
    // is to fill down to E = 60, enough for 8 products. Capping a at e keeps fill from going below
    // 0.
    float a = static_cast<float>((SliceCount() * 100) / std::max(1, maxAmount));
    if (e < a) a = e;
    float fill = e - a;
    float lowest = level >= 0 && size_t(level) < minValues.size() ? float(minValues[size_t(level)]) : 0.0f;
    if (fill < lowest) fill = lowest;
    // Stopping has to come before starting, or the new routine would be stopped with the old ones.
    StopAllRoutines();
    StartRoutine(SmoothieEffect(1.5f, fill));
    on = true;
    started = false;
    GetScene().Services().GetSound().StartHum("blender_hum", this);
}

Routine BlenderScript::SmoothieEffect(float _delay, float _weight) {
    co_await Wait(_delay);
    started = true;
    drawn = 0;
    jarTarget = _weight;
    if (blendEffect) blendEffect->SetActive(true);
    if (blended) blended->SetActive(true);
    // Slices hung under the jar contents turn with them, since Update spins that object.
    for (const Ref<SliceScript>& s : slices)
        if (s && blended) s->GetTransform().SetParent(&blended->GetTransform(), true);
    BlendShapes* shapes = JarShapes();
    // An older animation still writing these weights would fight the two started below.
    if (shapes) Tweens().Kill(shapes->Owner());
    // Started before the jar test, so that a machine without a jar still uses up its slices and
    // asks for products.
    StartRoutine(RemoveFruits());
    if (!shapes) co_return;
    filling = true;
    Ref<BlenderScript> self(this);
    Tweens()
        .To(
            *shapes, [shapes] { return shapes->Weight(0); }, [shapes](float _w) { shapes->SetWeight(0, _w); },
            _weight, 1.5f)
        .OnComplete([self] {
            // The machine may be gone by the time the fill ends, hence the Ref instead of a bare
            // this.
            if (!self) return;
            self->filling = false;
            if (self->blendEffect) self->blendEffect->SetActive(false);
        });
    Tweens().To(
        *shapes, [shapes] { return shapes->Weight(1); }, [shapes](float _w) { shapes->SetWeight(1, _w); }, _weight,
        1.5f);
}

// The list must not be empty; the loops in RemoveFruits check that. A present slice stays listed,
// and counted by SliceCount, until EndConsume.
bool BlenderScript::BeginConsume(Ref<SliceScript>& _slice) {
    _slice = slices.front();
    if (!_slice) {
        slices.erase(slices.begin());
        UpdateSliceText();
        return false;
    }
    // Without its body the slice stays where it is while it shrinks away.
    if (Rigidbody* body = _slice->Owner().GetComponent<Rigidbody>()) GetScene().RemoveComponent(*body);
    Tweens().Scale(_slice->GetTransform(), 0.0f, 0.1f);
    return true;
}

void BlenderScript::EndConsume(const Ref<SliceScript>& _slice) {
    // Looked up by value, not taken from the front, so the right entry goes even if the list
    // changed during the wait.
    slices.erase(std::remove(slices.begin(), slices.end(), _slice), slices.end());
    if (_slice) Remove(_slice->Owner());
    UpdateSliceText();
}

Routine BlenderScript::RemoveFruits() {
    // One slice every 0.1 s; the wait stands for the shrink, so a slice that
    // vanishes while shrinking cannot stall the batch.
    while (!slices.empty()) {
        Ref<SliceScript> s;
        // An absent slice has already left the list here, so EndConsume is skipped for it, but the
        // wait is not: 50 entries take about 5 s either way.
        bool present = BeginConsume(s);
        co_await Wait(0.1f);
        if (present) EndConsume(s);
    }
    // A full jar holds 100 / 5 = 20 products, so 20 is enough for any batch; a smaller one is
    // ended earlier by RemoveSmoothie.
    if (ProductionScript* line = Production()) line->Spawn(20);
}

void BlenderScript::RemoveSmoothie(int32_t _amount) {
    BlendShapes* shapes = JarShapes();
    ProductionScript* line = Production();
    if (!shapes) {
        if (line) line->Stop();
        on = false;
        GetScene().Services().GetSound().StopHum("blender_hum", this);
        return;
    }
    // Counts from the weight shown now, not from jarTarget, so a draw that interrupts the fill
    // goes on from the level reached. With E = 98 the sum of 103 is cut to 100.
    float c = std::min(shapes->Weight(0) + float(_amount), 100.0f);
    float c1 = std::min(shapes->Weight(1) + float(_amount), 80.0f);
    jarTarget = c;
    ++drawn;
    Tweens().Kill(shapes->Owner());
    // The fill was cut short, so its completion will never hide the effect.
    if (filling) {
        filling = false;
        if (blendEffect) blendEffect->SetActive(false);
    }
    Ref<BlenderScript> self(this);
    Tweens()
        .To(
            *shapes, [shapes] { return shapes->Weight(0); }, [shapes](float _w) { shapes->SetWeight(0, _w); }, c,
            0.25f)
        .OnComplete([self, c] {
            // The exact comparison works because std::min returns the 100.0f itself. Only the draw
            // that empties the jar shuts the machine down, and it does so after its 0.25 s, before
            // the line's next product is due at 0.5 s.
            if (!self || c != 100.0f) return;
            if (self->blended) self->blended->SetActive(false);
            if (ProductionScript* p = self->Production()) p->Stop();
            self->on = false;
            self->GetScene().Services().GetSound().StopHum("blender_hum", self.Get());
        });
    Tweens().To(
        *shapes, [shapes] { return shapes->Weight(1); }, [shapes](float _w) { shapes->SetWeight(1, _w); }, c1,
        0.25f);
}

int32_t BlenderScript::OwedProducts() const {
    if (!on || !started) return 0;
    // Without a jar the first product ends the batch.
    if (!JarShapes()) return 1;
    // Each product draws 5 of E; the one that reaches 100 still counts, and a
    // batch makes at least one.
    int32_t owed = static_cast<int32_t>(std::ceil((100.0f - std::min(jarTarget, 100.0f)) / 5.0f));
    return drawn == 0 ? std::max(owed, 1) : owed;
}

Color BlenderScript::ProductColor() const {
    const Material* product = GetScene().System<MaterialLibrary>().Find(smoothieMat);
    return product ? product->color : Color::White();
}

void BlenderScript::HoldAtOnce(SliceScript& _slice) {
    Tint(_slice, false);
    // Dropped where a handed-over slice lands, 0.3 higher for every 10 slices
    // before it, so that they settle apart.
    float rise = Rand().Range(0.0f, 1.0f) + 0.3f * float(SliceCount() / 10);
    slices.push_back(Ref<SliceScript>(_slice));
    UpdateSliceText();
    _slice.picked = true;
    _slice.GetTransform().SetParent(nullptr, true);
    _slice.GetTransform().SetPosition(LandingPoint() + Vec3(0.0f, rise, 0.0f));
    _slice.Unfreeze();
}

Vec3 BlenderScript::LandingPoint() {
    GameObject* aim = target.Get();
    Vec3 base = aim ? aim->GetTransform().Position() : GetTransform().Position();
    // Separate statements fix the order of the two draws; as arguments of one call their order
    // would be unspecified.
    float dx = Rand().Range(-1.5f, 1.5f);
    float dz = Rand().Range(-1.5f, 1.5f);
    return base + Vec3(dx, 0.0f, dz);
}

bool BlenderScript::ResumeBatch(int32_t _owed, const Color& _color) {
    if (_owed > 20) return false;
    if (_owed <= 0 || on) return true;
    BlendShapes* shapes = JarShapes();
    // Inverse of OwedProducts: 8 owed give E = 60, from which it computes 8 again. More than 20
    // would need an E below 0.
    float e = 100.0f - 5.0f * float(_owed);
    if (shapes) {
        shapes->SetWeight(0, e);
        shapes->SetWeight(1, std::min(e, 80.0f));
    }
    if (MeshRenderer* jar = JarRenderer())
        if (Material* m = jar->SharedMaterial()) m->color = _color;
    if (Material* product = GetScene().System<MaterialLibrary>().Find(smoothieMat)) product->color = _color;
    if (blended) blended->SetActive(true);
    if (blenderAnim) blenderAnim->SetEnabled(true);
    on = true;
    started = true;
    filling = false;
    jarTarget = e;
    drawn = 1;  // the count runs from the jar alone
    GetScene().Services().GetSound().StartHum("blender_hum", this);
    if (ProductionScript* line = Production()) line->Spawn(20);
    return true;
}

void BlenderScript::Upgrade() {
    ++level;
    // All models are hidden first, so that at most the new level's one shows.
    for (const Ref<GameObject>& model : blenders)
        if (model) model->SetActive(false);
    if (level >= 0 && size_t(level) < blenders.size() && blenders[size_t(level)])
        blenders[size_t(level)]->SetActive(true);
    maxAmount = 50 * level + 50;
    UpdateSliceText();
}

void BlenderScript::UpdateSliceText() {
    if (sliceText) sliceText->SetText(std::to_string(SliceCount()) + "/" + std::to_string(maxAmount));
}

ProductionScript* BlenderScript::Production() const { return Owner().GetComponent<ProductionScript>(); }

BlendShapes* BlenderScript::JarShapes() const {
    return blended ? blended->GetComponentInChildren<BlendShapes>() : nullptr;
}

MeshRenderer* BlenderScript::JarRenderer() const {
    return blended ? blended->GetComponentInChildren<MeshRenderer>() : nullptr;
}

}  // namespace orchard
