/*
 * Turns a collider's fields into a Bullet shape and places it in the world. CurrentParams takes a
 * snapshot of the fields, which can be compared with the stored params to see whether a rebuild is
 * due; BuildShape makes the shape from such a snapshot and stores it. WorldPose and PoseRelativeTo
 * then rely on the shift that BuildShape left, so they follow it.
 */
#include "platform/physics/shape_state.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_tuning.h"
#include "platform/scene/game_object.h"

namespace orchard {

using physics::ToBt;

namespace {

Vec3 Abs(const Vec3& _v) { return {std::abs(_v.x), std::abs(_v.y), std::abs(_v.z)}; }
// NaN and infinity also become _min, so a broken size or scale cannot reach Bullet.
float AtLeast(float _v, float _min) { return std::isfinite(_v) ? std::max(_v, _min) : _min; }
// Bullet keeps a box's or cylinder's margin inside its half extents, so the margin has to shrink
// with the thinnest side.
float Margin(float _smallestHalf) {
    return std::min(physics::kDefaultMargin, physics::kMarginFractionOfSize * _smallestHalf);
}

}  // namespace

Collider::ShapeState::ShapeState(Collider& _collider) : collider(&_collider) {}

// Defined here because the header only forward-declares the Bullet types that the unique_ptrs
// delete.
Collider::ShapeState::~ShapeState() = default;

ShapeParams Collider::ShapeState::CurrentParams(const Vec3& _scale, bool _onBody) const {
    ShapeParams p;
    p.kind = collider->Shape();
    p.scale = _scale;
    // A default ShapeParams has valid false, so it equals no snapshot and the first comparison
    // asks for a build.
    p.valid = true;
    switch (p.kind) {
        case ColliderShape::BOX: p.dims = static_cast<const BoxCollider&>(*collider).size; break;
        case ColliderShape::SPHERE: p.dims = {static_cast<const SphereCollider&>(*collider).radius, 0, 0}; break;
        case ColliderShape::CAPSULE: {
            auto& c = static_cast<const CapsuleCollider&>(*collider);
            p.dims = {c.radius, c.height, 0};
            break;
        }
        case ColliderShape::CYLINDER: {
            auto& c = static_cast<const CylinderCollider&>(*collider);
            p.dims = {c.radius, c.height, 0};
            break;
        }
        case ColliderShape::PLANE: p.dims = static_cast<const PlaneCollider&>(*collider).size; break;
        case ColliderShape::MESH: {
            auto& m = static_cast<const MeshCollider&>(*collider);
            // Recorded for meshes alone: the other kinds build the same shape on a body or off it,
            // so a change of attachment does not rebuild them.
            p.onBody = _onBody;
            p.meshData = m.vertices.data();
            p.meshVertices = m.vertices.size();
            p.meshIndices = m.triangles.size();
            // An edit in place can leave the pointer and both counts as they were; the revision is
            // there to tell such meshes apart.
            p.meshRevision = m.Revision();
            break;
        }
    }
    return p;
}

// Bullet holds plain pointers, so the old object and shape must be out of the world and out of any
// body's compound before this call. The collider's own object is dropped and not made again here.
// The shape stays null when a mesh gives nothing to build.
void Collider::ShapeState::BuildShape(const ShapeParams& _p) {
    // The object refers to the shape and the shape to the mesh, so they go in that order.
    object.reset();
    shape.reset();
    mesh.reset();
    shift = Vec3{};
    params = _p;
    const float minSize = physics::kMinShapeSize;
    Vec3 s = Abs(_p.scale);
    switch (_p.kind) {
        case ColliderShape::BOX: {
            // Bullet takes half extents, and mirrored scales count as positive: size (2, 2, 2) at
            // scale (-1, 1, 3) gives (1, 1, 3).
            Vec3 half = Abs(_p.dims).Scaled(s) * 0.5f;
            half = {AtLeast(half.x, minSize), AtLeast(half.y, minSize), AtLeast(half.z, minSize)};
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(Margin(std::min({half.x, half.y, half.z})));
            shape = std::move(box);
            break;
        }
        case ColliderShape::SPHERE: {
            // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
            // becomes 1.5.
            float r = AtLeast(std::abs(_p.dims.x) * std::max({s.x, s.y, s.z}), minSize);
            shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ColliderShape::CAPSULE: {
            float r = AtLeast(std::abs(_p.dims.x) * std::max(s.x, s.z), minSize);
            float h = std::abs(_p.dims.y) * s.y;
            // Our height includes both caps, while Bullet wants the distance between the cap
            // centres. Radius 0.5 and height 2 give 1; height 0.8 would give -0.2 and is held at
            // 0, which leaves a sphere.
            shape = std::make_unique<btCapsuleShape>(r, std::max(h - 2.0f * r, 0.0f));
            break;
        }
        case ColliderShape::CYLINDER: {
            Vec3 half{std::abs(_p.dims.x) * s.x, std::abs(_p.dims.y) * 0.5f * s.y, std::abs(_p.dims.x) * s.z};
            half = {AtLeast(half.x, minSize), AtLeast(half.y, minSize), AtLeast(half.z, minSize)};
            auto cylinder = std::make_unique<btCylinderShape>(ToBt(half));
            cylinder->setMargin(Margin(std::min({half.x, half.y, half.z})));
            shape = std::move(cylinder);
            break;
        }
        case ColliderShape::PLANE: {
            // A slab under the surface, so that fast bodies cannot pass through it.
            Vec3 half{AtLeast(std::abs(_p.dims.x) * s.x * 0.5f, minSize), physics::kPlaneThickness * 0.5f,
                      AtLeast(std::abs(_p.dims.z) * s.z * 0.5f, minSize)};
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(Margin(std::min({half.x, half.y, half.z})));
            shape = std::move(box);
            // Lowers the slab by half its thickness, so that its top face lies on the collider's
            // centre.
            shift = {0, -physics::kPlaneThickness * 0.5f, 0};
            break;
        }
        case ColliderShape::MESH: {
            auto& m = static_cast<const MeshCollider&>(*collider);
            int32_t count = static_cast<int32_t>(m.vertices.size());
            // The scale keeps its sign here, so a mirrored object gets a mirrored mesh.
            auto point = [&](int32_t _i) { return ToBt(m.vertices[_i].Scaled(_p.scale)); };
            if (_p.onBody) {
                // Fewer than four points enclose no volume, so there is no hull.
                if (count < 4) break;
                auto hull = std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounds update, which is then done once for all
                // points.
                for (int32_t i = 0; i < count; ++i) hull->addPoint(point(i), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.01f);
                shape = std::move(hull);
                break;
            }
            auto triangles = std::make_unique<btTriangleMesh>();
            size_t bad = 0;
            // Stops before an incomplete triple: 8 indices give triangles at 0 and 3 and leave 2
            // over.
            for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
                int32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
                if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
                    ++bad;
                    continue;
                }
                triangles->addTriangle(point(a), point(b), point(c));
            }
            if (bad || m.triangles.size() % 3 != 0)
                std::fprintf(stderr, "physics: MeshCollider on %s: %zu triangles name missing vertices and %zu indices are left over; they are ignored\n",
                             Describe().c_str(), bad, m.triangles.size() % 3);
            if (triangles->getNumTriangles() == 0) {
                std::fprintf(stderr, "physics: MeshCollider on %s has no triangles; it collides with nothing\n",
                             Describe().c_str());
                break;
            }
            auto bvh = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
            bvh->setMargin(0.01f);
            // The tree shape reads the triangles through a pointer, so they must be kept for as
            // long as it lives.
            mesh = std::move(triangles);
            shape = std::move(bvh);
            break;
        }
    }
    // Leads from a Bullet shape back to this state, which therefore must stay at its address.
    if (shape) shape->setUserPointer(this);
}

physics::Pose Collider::ShapeState::WorldPose() const {
    const Transform& t = collider->Owner().GetTransform();
    Quat r = t.Rotation();
    // The centre goes through the full transform, but shift is only rotated: the slab's thickness
    // is in world units and does not scale.
    return {t.TransformPoint(center) + r * shift, r};
}

physics::Pose Collider::ShapeState::PoseRelativeTo(const physics::Pose& _objectPose) const {
    // Chosen so that _objectPose * result gives WorldPose again.
    return _objectPose.Inverse() * WorldPose();
}

std::string Collider::ShapeState::Describe() const { return collider->Owner().Path(); }

}  // namespace orchard
