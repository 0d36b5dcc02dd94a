/*
 * Measures on the ground plane how far the player's box reaches into solid colliders. The player's
 * box becomes a turned rectangle once, then each eligible collider is flattened to a rectangle or
 * circle and compared with it, and the largest depth wins. Height is ignored, so a solid above or
 * below the vehicle counts too.
 */
#include "support/solid_overlap.h"

#include <cmath>

#include "game/player/stickman_controller.h"
#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "support/footprint.h"

namespace orchard::test {

namespace {
double Heading(const Transform& _t) {
    // Zero degrees faces +z and 90 faces +x, hence x before z in atan2.
    const Vec3 f = _t.Forward();
    return std::atan2(f.x, f.z) * 180.0 / 3.14159265358979;
}
Point2 Flat(const Vec3& _v) { return {_v.x, _v.z}; }
}  // namespace

double DeepestSolidOverlap(const Scene& _scene, std::string* _which) {
    const StickmanController* player = _scene.FindObjectOfType<StickmanController>();
    const int layer = _scene.LayerIndex("Solid");
    // A missing player, layer or box gives -1e9, the same value as a scene without solids.
    if (!player || layer < 0) return -1e9;
    const BoxCollider* own = player->Owner().GetComponent<BoxCollider>();
    if (!own) return -1e9;
    const Transform& pt = player->GetTransform();
    const Vec3 ps = pt.LossyScale();
    const Rect2 vehicle{Flat(pt.TransformPoint(own->Center())), 0.5 * own->size.x * ps.x, 0.5 * own->size.z * ps.z,
                        Heading(pt)};
    double deepest = -1e9;
    for (GameObject* o : _scene.Objects()) {
        if (!o->IsAlive() || !o->ActiveInHierarchy() || o->Layer() != layer) continue;
        const Transform& t = o->GetTransform();
        const Vec3 s = t.LossyScale();
        for (const Collider* c : o->GetComponents<Collider>()) {
            if (!c->Enabled() || c->IsTrigger()) continue;
            // Other collider shapes keep this value and so can never become the deepest.
            double d = -1e9;
            if (const auto* b = dynamic_cast<const BoxCollider*>(c))
                d = OverlapDepth(vehicle, Rect2{Flat(t.TransformPoint(c->Center())), 0.5 * b->size.x * s.x,
                                                0.5 * b->size.z * s.z, Heading(t)});
            else if (const auto* y = dynamic_cast<const CylinderCollider*>(c))
                d = OverlapDepth(vehicle, Circle2{Flat(t.TransformPoint(c->Center())), y->radius * std::max(s.x, s.z)});
            // The comparison is strict, so the first of equally deep solids keeps its name. A
            // solid that is merely nearest, with a negative depth, is named as well.
            if (d > deepest) {
                deepest = d;
                if (_which) *_which = o->Path();
            }
        }
    }
    return deepest;
}

}  // namespace orchard::test
