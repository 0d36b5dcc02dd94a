#include "game/harvest/container_script.h"

#include <algorithm>

#include "game/harvest/slice_script.h"
#include "game/player/stickman_controller.h"
#include "game/processing/blender_script.h"

namespace orchard {

void ContainerScript::Fields(FieldVisitor& _v) {
    _v.Data("sliceTarget", sliceTarget);
    _v.Data("catchMin", catchMin);
    _v.Data("catchMax", catchMax);
    _v.State("slices", slices);
}

void ContainerScript::Update(float) {
    if (!(catchMax.x > catchMin.x && catchMax.y > catchMin.y && catchMax.z > catchMin.z)) return;
    GameObject* anchor = sliceTarget.Get();
    if (!anchor) return;
    const Transform& self = GetTransform();
    for (size_t i = 0; i < slices.size(); ++i) {
        SliceScript* s = slices[i].Get();
        // Gliding slices, and those frozen for a flight, are where the game puts them.
        if (!s || !s->Lying() || s->GetTransform().Parent() != &anchor->GetTransform()) continue;
        const Vec3 p = self.InverseTransformPoint(s->GetTransform().Position());
        if (p.x >= catchMin.x && p.x <= catchMax.x && p.y >= catchMin.y && p.y <= catchMax.y && p.z >= catchMin.z &&
            p.z <= catchMax.z)
            continue;
        // Back to the height it first arrived at: its place in the order of arrival.
        s->GlideIntoPile(int32_t(i));
    }
}

GameObject* ContainerScript::GetTarget() const { return sliceTarget.Get(); }

bool ContainerScript::HasSlices() const { return !slices.empty(); }

int32_t ContainerScript::SliceCount() const { return static_cast<int32_t>(slices.size()); }

SliceScript* ContainerScript::Newest() const {
    for (auto it = slices.rbegin(); it != slices.rend(); ++it)
        if (SliceScript* s = it->Get()) return s;
    return nullptr;
}

void ContainerScript::AddSlice(SliceScript& _slice) {
    Ref<SliceScript> ref(_slice);
    if (std::find(slices.begin(), slices.end(), ref) != slices.end()) return;
    slices.push_back(ref);
    UpdateSliceCount();
}

void ContainerScript::RemoveSlice(BlenderScript& _blender) {
    // A held slice that has gone from the scene without leaving the list
    // cannot be handed over; drop such entries so the newest real one goes.
    while (!slices.empty() && !slices.back()) slices.pop_back();
    if (slices.empty()) {
        UpdateSliceCount();
        return;
    }
    Ref<SliceScript> s = slices.back();
    // A slice still gliding into the pile would get its collider back when the
    // glide ends, in the middle of its flight to the machine.
    Tweens().Kill(s->Owner());
    s->Removed();
    slices.pop_back();
    _blender.AddSlice(*s);
    UpdateSliceCount();

    Tweens().Move(s->GetTransform(), _blender.LandingPoint(), 0.25f).OnComplete([s] {
        if (!s) return;
        s->GetTransform().SetParent(nullptr, true);
        s->Unfreeze();
    });
}

void ContainerScript::RemoveSlice(SliceScript& _slice) {
    Ref<SliceScript> ref(_slice);
    slices.erase(std::remove(slices.begin(), slices.end(), ref), slices.end());
    UpdateSliceCount();
}

void ContainerScript::UpdateSliceCount() {
    StickmanController::Instance(GetScene()).UpdateSliceCount(SliceCount());
}

}  // namespace orchard
