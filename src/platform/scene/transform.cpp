/*
 * Keeps a tree of object placements whose world position, rotation and scale are computed from the
 * local values when first asked for. Setters write local values and mark the whole subtree dirty;
 * a world getter then refreshes its ancestors first and caches the result until the next change.
 * World setters convert into the parent's space and go through the local setters. Changes of
 * parent or sibling order also advance the global structure stamp, which scene searches compare
 * against.
 */
#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/core/contract.h"
#include "platform/scene/game_object.h"
#include "platform/scene/structure_stamp.h"

namespace orchard {

namespace {
// One counter serves all transforms, so no two changes share a stamp. The first value handed out
// is 2, above the 1 a fresh transform starts with.
uint64_t NextStamp() {
    static uint64_t stamp = 1;
    return ++stamp;
}
}  // namespace

// Walks the whole subtree even where it is already dirty, because each change must also give every
// descendant a new change stamp. This also keeps the rule UpdateWorld relies on: a clean transform
// has only clean ancestors.
void Transform::MarkDirty() {
    worldDirty = true;
    changeStamp = NextStamp();
    for (Transform* c : children) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!worldDirty) return;
    if (parent) {
        parent->UpdateWorld();
        // With an unrotated parent at (10,0,0) of scale 2, a local position of (1,0,0) gives
        // (12,0,0).
        worldPosition = parent->worldPosition + parent->worldRotation * localPosition.Scaled(parent->worldScale);
        worldRotation = (parent->worldRotation * localRotation).Normalized();
        // Scales multiply axis by axis without regard to rotation, so a rotated child of an
        // unevenly scaled parent gets no skew.
        worldScale = parent->worldScale.Scaled(localScale);
    } else {
        worldPosition = localPosition;
        worldRotation = localRotation;
        worldScale = localScale;
    }
    worldDirty = false;
}

void Transform::SetLocalPosition(const Vec3& _p) {
    localPosition = _p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& _q) {
    localRotation = _q.Normalized();
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& _s) {
    localScale = _s;
    MarkDirty();
}

Vec3 Transform::Position() const {
    UpdateWorld();
    return worldPosition;
}
Quat Transform::Rotation() const {
    UpdateWorld();
    return worldRotation;
}
Vec3 Transform::LossyScale() const {
    UpdateWorld();
    return worldScale;
}

void Transform::SetPosition(const Vec3& _p) {
    if (parent) {
        SetLocalPosition(parent->InverseTransformPoint(_p));
    } else {
        SetLocalPosition(_p);
    }
}

void Transform::SetRotation(const Quat& _q) {
    if (parent) {
        // World rotation is parent times local, so the parent's inverse has to stand on the left.
        SetLocalRotation(parent->Rotation().Inverse() * _q);
    } else {
        SetLocalRotation(_q);
    }
}

Vec3 Transform::TransformPoint(const Vec3& _local) const {
    UpdateWorld();
    return worldPosition + worldRotation * _local.Scaled(worldScale);
}

// Undoes TransformPoint in reverse order: offset, rotation, then scale. An axis scaled to about
// zero yields 0 instead of a division by zero.
Vec3 Transform::InverseTransformPoint(const Vec3& _world) const {
    UpdateWorld();
    Vec3 p = worldRotation.Inverse() * (_world - worldPosition);
    auto safeDiv = [](float _a, float _b) { return std::abs(_b) > 1e-12f ? _a / _b : 0.0f; };
    return {safeDiv(p.x, worldScale.x), safeDiv(p.y, worldScale.y), safeDiv(p.z, worldScale.z)};
}

// Leaves local values and the world cache untouched, so the caller has to mark the transform dirty
// afterwards, as SetParent does.
void Transform::DetachFromParent() {
    if (!parent) return;
    TouchStructure();
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
}

void Transform::SetAsLastSibling() {
    if (!parent || parent->children.back() == this) return;
    TouchStructure();
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.push_back(this);
}

void Transform::SetAsFirstSibling() {
    if (!parent || parent->children.front() == this) return;
    TouchStructure();
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.insert(siblings.begin(), this);
}

void Transform::SetParent(Transform* _parent, bool _keepWorld) {
    if (_parent == parent) return;
    // A removed object (a copy that removed itself at its creation, say) is
    // freed after the frame: hung under a live parent it would be reached then.
    if (!Owner().IsAlive() || (_parent && !_parent->Owner().IsAlive())) return;
    // Each scene frees its own objects: a child of another scene's object would outlive it or be freed under it.
    ORCHARD_CONTRACT(!_parent || &_parent->Owner().GetScene() == &Owner().GetScene(),
                     "an object hung under an object of another scene");
    for (Transform* p = _parent; p; p = p->parent)
        if (p == this) return;  // never parent under itself
    // Read before detaching, since a dirty transform still needs its old parent to work these out.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    DetachFromParent();
    parent = _parent;
    // Needed even after DetachFromParent, which touches nothing when there was no old parent.
    TouchStructure();
    if (parent) parent->children.push_back(this);
    if (_keepWorld) {
        if (parent) {
            Vec3 ps = parent->LossyScale();
            auto safeDiv = [](float _a, float _b) { return std::abs(_b) > 1e-12f ? _a / _b : 0.0f; };
            localPosition = parent->InverseTransformPoint(pos);
            localRotation = (parent->Rotation().Inverse() * rot).Normalized();
            localScale = {safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)};
        } else {
            localPosition = pos;
            localRotation = rot;
            localScale = scale;
        }
    }
    MarkDirty();
}

// For "A/B", takes the first live child named A, then looks for B under it only; a later sibling
// also named A is not tried.
Transform* Transform::Find(std::string_view _path) const {
    const Transform* at = this;
    while (!_path.empty() && at) {
        size_t slash = _path.find('/');
        std::string_view part = _path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children)
            if (c->owner->IsAlive() && c->owner->Name() == part) {
                next = c;
                break;
            }
        at = next;
        _path = slash == std::string_view::npos ? std::string_view{} : _path.substr(slash + 1);
    }
    // Still being at the start means the path was empty, which counts as not found.
    return const_cast<Transform*>(at == this ? nullptr : at);
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& _ancestor) const {
    for (const Transform* p = this; p; p = p->parent)
        if (p == &_ancestor) return true;
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent) t = t->parent;
    return *t;
}

}  // namespace orchard
