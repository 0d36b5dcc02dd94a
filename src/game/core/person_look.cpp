/*
 * Gives a person random colours and a random height when created, drawing from the scene's
 * separate look stream.
 */
#include "game/core/person_look.h"

#include "game/core/look_random.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/time/random.h"

namespace orchard {

void PersonLook::Fields(FieldVisitor& _v) {
    _v.Data("slots", slots);
    _v.Data("heightSpread", heightSpread, Between(0, 0.5));
    _v.State("picks", picks);
    _v.State("height", height);
}

void PersonLook::OnCreate() { Dress(GetScene().System<LookRandom>().Stream()); }

void PersonLook::Dress(Random& _random) {
    // One pick per slot, drawn before the height; changing this order changes the looks that a
    // seed gives.
    picks.assign(slots.size(), 0);
    for (size_t i = 0; i < slots.size(); ++i)
        picks[i] = _random.Range(0, static_cast<int>(slots[i].colors.size()));
    // A copy of a dressed person starts from the template's size again.
    Transform& t = GetTransform();
    // height is the factor already in the scale, so dividing removes it: a copy at scale 1.1 with
    // height 1.1 returns to 1.0, and a new height of 0.95 gives 0.95, not 1.045.
    Vec3 base = height > 0.0f ? t.LocalScale() / height : t.LocalScale();
    height = _random.Range(1.0f - heightSpread, 1.0f + heightSpread);
    t.SetLocalScale(base * height);
    for (MeshRenderer* r : Owner().GetComponentsInChildren<MeshRenderer>())
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].colors.empty()) r->SetMaterialColor(slots[i].material, slots[i].colors[size_t(picks[i])]);
}

}  // namespace orchard
