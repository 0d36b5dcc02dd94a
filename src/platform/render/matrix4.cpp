/*
 * Does the matrix arithmetic through glm: operands are copied into glm types, combined there and
 * copied back. Both sides store columns first, so the sixteen floats pass through without a
 * transpose. Vectors are columns, so in a product the right-hand matrix acts first.
 */
#include "platform/render/matrix4.h"

#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace orchard {
namespace {

glm::mat4 ToGlm(const Matrix4& _m) { return glm::make_mat4(_m.m); }

Matrix4 FromGlm(const glm::mat4& _m) {
    Matrix4 r;
    std::memcpy(r.m, glm::value_ptr(_m), sizeof(r.m));
    return r;
}

glm::vec3 ToGlm(const Vec3& _v) { return {_v.x, _v.y, _v.z}; }

}  // namespace

Matrix4 Matrix4::Compose(const Vec3& _position, const Quat& _rotation, const Vec3& _scale) {
    glm::mat4 t = glm::translate(glm::mat4(1.0f), ToGlm(_position));
    // glm's quaternion constructor takes w first, then x, y and z.
    glm::mat4 r = glm::mat4_cast(glm::quat(_rotation.w, _rotation.x, _rotation.y, _rotation.z));
    glm::mat4 s = glm::scale(glm::mat4(1.0f), ToGlm(_scale));
    // A point is scaled, then rotated, then moved: with scale 2, no rotation and position x 5, a
    // point at x 1 lands at 1 * 2 + 5 = 7.
    return FromGlm(t * r * s);
}

Matrix4 Matrix4::LookAt(const Vec3& _eye, const Vec3& _target, const Vec3& _up) {
    return FromGlm(glm::lookAtLH(ToGlm(_eye), ToGlm(_target), ToGlm(_up)));
}

Matrix4 Matrix4::Perspective(float _fovYDegrees, float _aspect, float _near, float _far) {
    return FromGlm(glm::perspectiveLH_NO(glm::radians(_fovYDegrees), _aspect, _near, _far));
}

Matrix4 Matrix4::Orthographic(float _left, float _right, float _bottom, float _top, float _near, float _far) {
    return FromGlm(glm::orthoLH_NO(_left, _right, _bottom, _top, _near, _far));
}

Matrix4 Matrix4::operator*(const Matrix4& _o) const { return FromGlm(ToGlm(*this) * ToGlm(_o)); }

Vec3 Matrix4::TransformPoint(const Vec3& _p) const {
    glm::vec4 v = ToGlm(*this) * glm::vec4(_p.x, _p.y, _p.z, 1.0f);
    // A w of almost zero is replaced so that the division stays defined. A clearly negative w is
    // kept, so a point behind a perspective camera still gives coordinates, and only ClipW tells
    // it from one in front.
    float w = std::abs(v.w) > 1e-12f ? v.w : 1e-12f;
    return {v.x / w, v.y / w, v.z / w};
}

Vec3 Matrix4::TransformDirection(const Vec3& _d) const {
    // With w = 0 the translation drops out. Scale still applies, so a unit direction need not stay
    // one.
    glm::vec4 v = ToGlm(*this) * glm::vec4(_d.x, _d.y, _d.z, 0.0f);
    return {v.x, v.y, v.z};
}

float Matrix4::ClipW(const Vec3& _p) const {
    return (ToGlm(*this) * glm::vec4(_p.x, _p.y, _p.z, 1.0f)).w;
}

Matrix4 Matrix4::Inverse() const { return FromGlm(glm::inverse(ToGlm(*this))); }

}  // namespace orchard
